// The GPU device on OpenGL, and how the Direct3D 11 shapes of GpuDevice.h
// map onto it:
// - Clip control upper-left with depth 0 to 1, so that row 0 is the top and
//   the engine's texture, capture and culling conventions hold unchanged.
// - The back buffer is a framebuffer object of our own (resolved first when
//   multisampled); Present blits it flipped into the SDL window and swaps.
// - One program pipeline; vertex and pixel shaders are separate programs
//   put into it as they are bound.
// - An input layout is a vertex array object with one attribute per element
//   code, at the location of the code, which the GLSL declares.
// - Constant buffers are uniform buffers: vertex slot s at binding s, pixel
//   slot s at binding 8 + s. A sampler state is a sampler object; the other
//   state objects keep their description and are applied when bound.
// - The context asks for robustness, so that a lost device reads as a reset
//   at the next Present.
// - A plain texture let go of is kept for the next one made of its shape
//   (GlTexturePool.h).
#include "platform/GlFunctions.h"
#include "platform/GlTexturePool.h"
#include "platform/GpuDevice.h"
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The value serves both the extension's name and the core name of the sampler parameter. It is set
// only where CreateDevice found a usable limit (m_anisotropy).
constexpr GLenum kMaxAnisotropy = 0x84FE; // GL_TEXTURE_MAX_ANISOTROPY(_EXT)
// Texture and sampler units the device manages. SetTexture and SetSampler ignore a stage outside 0
// to 7, and ClearState unbinds exactly these.
constexpr int kStages = 8;
// Also the limit on slots in SetConstantBuffer, which keeps a vertex slot from running into the
// pixel range: vertex slots use bindings 0 to 7 and pixel slots 8 to 15, so pixel slot 3 is
// binding 11.
constexpr int kPixelConstantBase = 8; // pixel constant slot s is binding 8 + s
// Tags each entry of the one object table. Find compares the tag, so an id passed where another
// kind is expected counts as no object instead of its GL name being used in the wrong namespace.
enum class EKind { Buffer, Texture, VertexShader, PixelShader, InputLayout, Blend, Sampler, Depth, Rasterizer };

// One entry of the object table, whatever its kind; the kind decides which of the other members
// mean anything. Blend, depth and rasterizer states have no GL object behind them, so their name
// stays 0.
struct SObject {
    EKind kind = EKind::Buffer;
    GLuint name = 0;
    // Buffers
    int size = 0;
    // Textures
    SGpuTextureDesc texture;
    // State objects keep their description and are applied when bound.
    SGpuBlendDesc blend;
    SGpuDepthDesc depth;
    SGpuRasterizerDesc rasterizer;
};

// How one vertex element is read. The stride is the number of bytes the element takes up in the
// vertex, which can be more than is read: the last code reads one int of 4 bytes but moves on by
// 16. Normalized bytes reach the shader as 0 to 1, integer ones as whole numbers.
struct SAttribute {
    GLint components;
    GLenum type;
    bool normalized;
    bool integer;
    int stride;
};

// One attribute per element code, at the location of the code.
const SAttribute kAttributes[12] = {
    {4, GL_FLOAT, false, false, 16},        {3, GL_FLOAT, false, false, 12}, {3, GL_FLOAT, false, false, 12},
    {3, GL_FLOAT, false, false, 12},        {4, GL_UNSIGNED_BYTE, true, false, 4},
    {4, GL_UNSIGNED_BYTE, true, false, 4},  {2, GL_FLOAT, false, false, 8},  {2, GL_FLOAT, false, false, 8},
    {2, GL_FLOAT, false, false, 8},         {4, GL_UNSIGNED_BYTE, false, true, 4},
    {4, GL_FLOAT, false, false, 16},        {1, GL_INT, false, true, 16},
};

// Gives sized formats, which immutable texture storage demands; an unsized one such as GL_RGBA
// would be refused. GetQualityLevels asks about the same formats, so its answer fits what
// CreateTexture allocates.
GLenum InternalFormat(EGpuFormat format)
{
    switch (format) {
    case EGpuFormat::Rgba8: return GL_RGBA8;
    case EGpuFormat::Rgba16F: return GL_RGBA16F;
    case EGpuFormat::Rg16F: return GL_RG16F;
    case EGpuFormat::R32F: return GL_R32F;
    case EGpuFormat::Depth24Stencil8: return GL_DEPTH24_STENCIL8;
    }
    return GL_RGBA8;
}

GLenum BlendFactor(EGpuBlend factor)
{
    switch (factor) {
    case EGpuBlend::Zero: return GL_ZERO;
    case EGpuBlend::One: return GL_ONE;
    case EGpuBlend::SrcColor: return GL_SRC_COLOR;
    case EGpuBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case EGpuBlend::SrcAlpha: return GL_SRC_ALPHA;
    case EGpuBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case EGpuBlend::DestColor: return GL_DST_COLOR;
    case EGpuBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// EGpuTopology::None also lands in the default, but Draw and DrawElements return before calling
// this when no topology is set.
GLenum Mode(EGpuTopology topology)
{
    switch (topology) {
    case EGpuTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
    case EGpuTopology::LineList: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

// Callers hold numeric ids; the device maps them to GL names and keeps the bindings that GL cannot
// give back in the form needed. CreateDevice comes first, then resources are made, bound and drawn
// with, and Present shows the back buffer and reports a loss. Methods that need the context make
// it current themselves or rely on Find having nothing to return. An id that is 0, stale or of
// another kind acts as "nothing bound" in the setters and as a failure in calls that return a
// result.
class CGlDevice final : public IGpuDevice {
public:
    ~CGlDevice() override { ReleaseDevice(); }

    bool CreateDevice(WindowHandle window, int width, int height, int samples, bool vsync) override;
    void ReleaseDevice() override;
    bool HasDevice() const override { return m_context != nullptr; }
    // Answers 1 or 0, so a caller can use it as a yes or no for the sample count.
    int GetQualityLevels(EGpuFormat format, int samples) override;
    GpuId GetBackBuffer() override { return m_backBuffer; }
    GpuId GetBackBufferDepth() override { return m_backDepth; }
    void GetBackBufferSize(int& width, int& height) override;
    bool Present(int syncInterval) override;

    GpuId CreateBuffer(EGpuBuffer kind, int size, EGpuUsage usage, const void* data) override;
    void* MapDiscard(GpuId buffer) override;
    void Unmap(GpuId buffer) override;
    void UpdateBuffer(GpuId buffer, const void* data) override;
    GpuId CreateTexture(const SGpuTextureDesc& desc, const SGpuLevelData* levels) override;
    bool UpdateTextureRows(GpuId texture, int level, int top, int rows, const SGpuLevelData& data) override;
    bool ReadTexture(GpuId texture, void* pixels, int pitch) override;
    bool ReadTextureFloats(GpuId texture, float* rgba) override;
    bool ResolveTexture(GpuId destination, GpuId source) override;
    GpuId CreateVertexShader(const void* code, int size) override { return CreateProgram(GL_VERTEX_SHADER, code, size); }
    GpuId CreatePixelShader(const void* code, int size) override { return CreateProgram(GL_FRAGMENT_SHADER, code, size); }
    GpuId CreateInputLayout(const int* codes, int count) override;
    GpuId CreateBlendState(const SGpuBlendDesc& desc) override;
    GpuId CreateSamplerState(const SGpuSamplerDesc& desc) override;
    GpuId CreateDepthState(const SGpuDepthDesc& desc) override;
    GpuId CreateRasterizerState(const SGpuRasterizerDesc& desc) override;
    void Destroy(GpuId object) override;

    void SetRenderTargets(GpuId colour, GpuId depth) override;
    void SetViewport(const SGpuViewport& viewport) override;
    SGpuViewport GetViewport() override { return m_viewport; }
    void ClearRenderTarget(GpuId colour, const float rgba[4]) override;
    void ClearDepth(GpuId depth, float value) override;
    void SetBlendState(GpuId state) override;
    void SetDepthState(GpuId state) override;
    void SetRasterizerState(GpuId state) override;
    void SetSampler(int stage, GpuId sampler) override;
    void SetTexture(int stage, GpuId texture) override;
    void SetVertexShader(GpuId shader) override;
    void SetPixelShader(GpuId shader) override;
    void SetInputLayout(GpuId layout) override;
    void SetVertexBuffer(GpuId buffer, int stride) override;
    void SetIndexBuffer(GpuId buffer, bool indices32) override;
    void SetConstantBuffer(EGpuStage stage, int slot, GpuId buffer) override;
    void SetTopology(EGpuTopology topology) override { m_topology = topology; }
    void Draw(int vertexCount, int firstVertex) override;
    void DrawIndexed(int indexCount, int firstIndex, int baseVertex) override;
    void DrawIndexedInstanced(int indexCount, int instanceCount, int firstIndex) override;
    void ClearState() override;
    void SimulateDeviceLoss() override { m_simulatedLoss = true; }

private:
    // Stores a copy of the object under a new id and so takes over its GL name, which from then on
    // is deleted by Destroy or ReleaseDevice.
    GpuId Add(SObject object);
    // The pointer leads into a map node: adding other objects leaves it valid, erasing its own
    // entry does not.
    SObject* Find(GpuId id, EKind kind);
    GLuint NameOf(GpuId id, EKind kind);
    GpuId CreateProgram(GLenum stage, const void* code, int size);
    // The framebuffer that draws into (colour, depth), made on first use.
    GLuint Framebuffer(GpuId colour, GpuId depth);
    // Attaches the remembered buffers to the current layout's vertex array and binds it.
    void ApplyVertexArray();
    // Each level's texels from the data given.
    void UploadLevels(GLuint name, const SGpuTextureDesc& desc, const SGpuLevelData* levels);
    // Deletes the textures the pool let go of.
    void DeletePooled(std::vector<std::uint32_t>& names);
    // The software driver (llvmpipe) keeps the textures the last draws
    // read and drew into until later drawing replaces them: deleted after a
    // frame, they stay in the process's memory until the next frame draws,
    // and a layer's targets remade at another size would hold both sizes
    // at once (a 4096 x 4096 layer switching sizes peaked at 1.4 times the
    // size held still without this step, 1.2 times with it). A texture made
    // after others were deleted, before any draw, first has the driver let
    // go of them by one draw that reads none: one point into a target of
    // one pixel of the device's own, neither waited for nor flushed. It is
    // one draw call on any driver, made only between a deletion and the
    // next texture: about 0.05 ms on llvmpipe at its threads, the first in
    // a context also making its two small programs (about 7 ms). What a
    // driver keeps beyond that, with the batches it finished until it
    // reuses their places, is its own: a few targets at the most, never
    // growing frame after frame; the device does not wait on the driver
    // for it.
    void LetGoOfDeletedTextures();
    // An instance count below 0 draws once with the base vertex.
    void DrawElements(int indexCount, int firstIndex, int baseVertex, int instanceCount);
    void ApplyBlend(const SGpuBlendDesc& desc);
    void ApplyDepth(const SGpuDepthDesc& desc);
    void ApplyRasterizer(const SGpuRasterizerDesc& desc);
    // Every path that issues GL calls depends on this, since GL acts on whatever context the
    // calling thread has current.
    bool MakeCurrent();
    // The largest side of a picture the device draws into and shows.
    int GetMaxTargetSide();

    // Entry points loaded by CreateDevice once a context is current; they must not be called
    // before that.
    gl::SFunctions m_gl;
    WindowHandle m_handle = nullptr;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    // Whether the driver answered the anisotropy query; without it an anisotropic sampler is plain
    // trilinear.
    bool m_anisotropy = false;
    // Makes the next Present that gets as far as its swap report a loss, once.
    bool m_simulatedLoss = false;
    // The interval last handed to SDL, or -1 when there is no device. It spares a driver call in
    // every Present that keeps the same interval.
    int m_swapInterval = -1;

    std::map<GpuId, SObject> m_objects;
    // Starts at 1 because 0 means "no object". ReleaseDevice leaves it running, so an id held over
    // from a released device cannot name an object of the next one.
    GpuId m_nextId = 1;
    // Framebuffers by (colour, depth) pair, with 0 for an absent part. An entry must go when
    // either texture does; Destroy sees to that.
    std::map<std::pair<GpuId, GpuId>, GLuint> m_framebuffers;
    GpuId m_backBuffer = 0;
    GpuId m_backDepth = 0;
    // Single-sample copy of the back buffer, nonzero only when that is multisampled. Present reads
    // from it in that case.
    GpuId m_backResolve = 0;

    // The pipeline normal drawing uses. It stays bound except during the draw in
    // LetGoOfDeletedTextures, and the shader setters swap its stages.
    GLuint m_pipeline = 0;
    // Bound whenever no layout is set: a core profile context refuses to draw with no vertex array
    // bound, even if the shader reads no attributes.
    GLuint m_emptyVertexArray = 0;
    // A texture was deleted since the last draw; the programs and the
    // one-pixel target of the draw that lets go of it, made when first
    // needed.
    bool m_deletedSinceDraw = false;
    GLuint m_nothingPipeline = 0;
    GLuint m_nothingPrograms[2] = {};
    GLuint m_nothingTarget = 0;
    GLuint m_nothingFramebuffer = 0;
    // Textures let go of, kept for the next of their shape.
    CGlTexturePool m_texturePool;
    // Scratch list through which the pool hands over names to be deleted. DeletePooled empties it
    // after use, so no name is deleted twice.
    std::vector<std::uint32_t> m_poolDeleted;
    // The texture each stage shows: one the pool keeps is unbound as a
    // deleted one would be.
    GpuId m_stageTextures[kStages] = {};
    // The layout, vertex buffer and index buffer are remembered as ids because GL keeps buffer
    // attachments inside each vertex array; ApplyVertexArray carries them over when the layout
    // changes.
    GpuId m_layout = 0;
    GpuId m_vertexBuffer = 0;
    int m_stride = 0;
    GpuId m_indexBuffer = 0;
    bool m_indices32 = true;
    EGpuTopology m_topology = EGpuTopology::None;
    // The blend description in force, kept so that ClearRenderTarget can put the colour mask back
    // after overriding it.
    SGpuBlendDesc m_blend;
    // Answers GetViewport, and restores the GL viewport after the one-pixel draw.
    SGpuViewport m_viewport;
};

// Compares before switching, so the usual case costs no context switch. False without a context or
// when SDL cannot switch, which callers treat as "no device".
bool CGlDevice::MakeCurrent()
{
    return m_context && SDL_GL_GetCurrentContext() == m_context ? true
                                                                : m_context && SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

// Builds the context, the permanent pipeline and vertex array, and the back buffer set. Any
// failure after the window check goes through ReleaseDevice, so a false return leaves no half-made
// device behind.
bool CGlDevice::CreateDevice(WindowHandle window, int width, int height, int samples, bool vsync)
{
    // A second call replaces the device: the old context and all its ids are gone even if the new
    // one then fails.
    ReleaseDevice();
    m_handle = window;
    m_window = static_cast<SDL_Window*>(GetNativeWindow(window));
    // The window must have been created with the OpenGL flag; SDL cannot make a context for one
    // without it.
    if (!m_window || width < 1 || height < 1 || !(SDL_GetWindowFlags(m_window) & SDL_WINDOW_OPENGL))
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's own framebuffer needs neither depth nor samples, because it only receives the
    // finished picture from Present. Both belong to the device's back buffer textures.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    // A lost device shows as a reset where the driver offers robustness.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        // Some drivers refuse a robust context outright, so a plain one is tried second. Such a
        // device works the same but may not be able to report a reset.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
        m_context = SDL_GL_CreateContext(m_window);
    }
    // Loading comes after making the context current, as function addresses may depend on the
    // context.
    if (!m_context || !MakeCurrent() || !m_gl.Load()) {
        ReleaseDevice();
        return false;
    }
    // Stays 0 if the driver does not know the query, which together with the error check switches
    // anisotropy off.
    GLint anisotropy = 0;
    m_gl.GetIntegerv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY */, &anisotropy);
    m_anisotropy = m_gl.GetError() == GL_NO_ERROR && anisotropy > 0;

    // Row 0 at the top and depth from 0 to 1, as the engine's conventions are.
    m_gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    m_gl.CreateProgramPipelines(1, &m_pipeline);
    m_gl.BindProgramPipeline(m_pipeline);
    m_gl.CreateVertexArrays(1, &m_emptyVertexArray);
    m_gl.BindVertexArray(m_emptyVertexArray);

    // A size beyond the driver's limit is cut down instead of failing: asked for 20000 x 1000 with
    // a limit of 16384, the back buffer is 16384 x 1000. Present stretches it to the window, and
    // GetBackBufferSize reports the size actually made.
    const int most = GetMaxTargetSide();
    SGpuTextureDesc colour;
    colour.width = std::min(width, most);
    colour.height = std::min(height, most);
    colour.samples = samples < 1 ? 1 : samples;
    colour.renderTarget = true;
    m_backBuffer = CreateTexture(colour, nullptr);
    // Copied from the colour description so that size and sample count agree; attachments with
    // differing sample counts make a framebuffer incomplete.
    SGpuTextureDesc depth = colour;
    depth.format = EGpuFormat::Depth24Stencil8;
    m_backDepth = CreateTexture(depth, nullptr);
    // A multisampled picture cannot be scaled by a blit, so it needs a single-sample stop on its
    // way to the window.
    if (colour.samples > 1) {
        SGpuTextureDesc resolve = colour;
        resolve.samples = 1;
        m_backResolve = CreateTexture(resolve, nullptr);
    }
    if (!m_backBuffer || !m_backDepth || (colour.samples > 1 && !m_backResolve)) {
        ReleaseDevice();
        return false;
    }
    // Recorded before Present runs, so a first Present with the same interval makes no further
    // call.
    m_swapInterval = vsync ? 1 : 0;
    SDL_GL_SetSwapInterval(m_swapInterval);
    // Brings GL and the remembered fields to the same starting point, since a fresh context has
    // defaults of its own, such as a viewport of the window's size.
    ClearState();
    return true;
}

// Takes the smallest of the texture, framebuffer and viewport limits, because a target must
// satisfy all three. With a texture limit of 16384, framebuffer limits of 32768 and viewport
// limits of 16384, the answer is 16384.
int CGlDevice::GetMaxTargetSide()
{
    // Drivers that lack a query leave its value alone: no limit from it.
    GLint texture = INT_MAX;
    GLint framebuffer[2] = {INT_MAX, INT_MAX};
    GLint viewport[2] = {INT_MAX, INT_MAX};
    m_gl.GetIntegerv(0x0D33 /* GL_MAX_TEXTURE_SIZE */, &texture);
    m_gl.GetIntegerv(0x9315 /* GL_MAX_FRAMEBUFFER_WIDTH */, &framebuffer[0]);
    m_gl.GetIntegerv(0x9316 /* GL_MAX_FRAMEBUFFER_HEIGHT */, &framebuffer[1]);
    m_gl.GetIntegerv(0x0D3A /* GL_MAX_VIEWPORT_DIMS */, viewport);
    // An unknown query is an INVALID_ENUM, which goes with it.
    m_gl.GetError();
    const int most = std::min({texture, framebuffer[0], framebuffer[1], viewport[0], viewport[1]});
    // A driver answering 0 or less has given no usable limit, and clamping to it would make the
    // back buffer's size invalid.
    return most > 0 ? most : INT_MAX;
}

void CGlDevice::GetBackBufferSize(int& width, int& height)
{
    const SObject* back = Find(m_backBuffer, EKind::Texture);
    width = back ? back->texture.width : 0;
    height = back ? back->texture.height : 0;
}

// Safe to repeat and to call with no device: the GL part needs a current context, while the fields
// are reset in any case. Every id handed out before is invalid afterwards. The destructor and the
// failure paths of CreateDevice end here too.
void CGlDevice::ReleaseDevice()
{
    if (m_context && MakeCurrent()) {
        // Pooled textures have left the object table, so the loop below would not reach them.
        m_texturePool.Empty(m_poolDeleted);
        DeletePooled(m_poolDeleted);
        for (auto& [key, framebuffer] : m_framebuffers)
            m_gl.DeleteFramebuffers(1, &framebuffer);
        for (auto& [id, object] : m_objects) {
            switch (object.kind) {
            case EKind::Buffer: m_gl.DeleteBuffers(1, &object.name); break;
            case EKind::Texture: m_gl.DeleteTextures(1, &object.name); break;
            case EKind::VertexShader:
            case EKind::PixelShader: m_gl.DeleteProgram(object.name); break;
            case EKind::InputLayout: m_gl.DeleteVertexArrays(1, &object.name); break;
            case EKind::Sampler: m_gl.DeleteSamplers(1, &object.name); break;
            // Blend, depth and rasterizer states are descriptions only and own nothing in GL.
            default: break;
            }
        }
        // Some of the names here may be 0, as the one-pixel draw's objects are made on demand and
        // creation may have stopped early. GL ignores 0 in these delete calls.
        m_gl.DeleteProgramPipelines(1, &m_pipeline);
        m_gl.DeleteProgramPipelines(1, &m_nothingPipeline);
        for (const GLuint program : m_nothingPrograms)
            m_gl.DeleteProgram(program);
        m_gl.DeleteFramebuffers(1, &m_nothingFramebuffer);
        m_gl.DeleteTextures(1, &m_nothingTarget);
        m_gl.DeleteVertexArrays(1, &m_emptyVertexArray);
    }
    if (m_context) {
        // The context is detached from the thread first, so that it is not destroyed while
        // current.
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    m_context = nullptr;
    m_window = nullptr;
    m_handle = nullptr;
    m_objects.clear();
    m_framebuffers.clear();
    m_backBuffer = m_backDepth = m_backResolve = 0;
    m_pipeline = m_emptyVertexArray = m_nothingPipeline = m_nothingPrograms[0] = m_nothingPrograms[1] = 0;
    m_nothingTarget = m_nothingFramebuffer = 0;
    m_deletedSinceDraw = false;
    // A context gone took the pool's textures with it.
    m_texturePool.Empty(m_poolDeleted);
    // When the context could not be made current, names may still be listed here. They are dropped
    // without a GL call because they mean nothing outside their context.
    m_poolDeleted.clear();
    for (GpuId& texture : m_stageTextures)
        texture = 0;
    m_layout = m_vertexBuffer = m_indexBuffer = 0;
    m_simulatedLoss = false;
    m_swapInterval = -1;
}

// Tells whether a texture of this format can have exactly this many samples. If the driver offers
// 8, 4 and 2, then 4 gives 1 and 3 gives 0; no rounding to a neighbour takes place.
int CGlDevice::GetQualityLevels(EGpuFormat format, int samples)
{
    if (!MakeCurrent() || samples < 1)
        return 0;
    // One sample means an ordinary texture, which the multisample list need not mention.
    if (samples == 1)
        return 1;
    GLint count = 0;
    // Two steps: the number of counts first, then the counts themselves into a vector of that
    // size. A driver that gives none leaves it empty and the answer is 0.
    m_gl.GetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, InternalFormat(format), GL_NUM_SAMPLE_COUNTS, 1, &count);
    std::vector<GLint> counts(static_cast<std::size_t>(count > 0 ? count : 0));
    if (count > 0)
        m_gl.GetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, InternalFormat(format), GL_SAMPLES, count, counts.data());
    for (GLint offered : counts) {
        if (offered == samples)
            return 1;
    }
    return 0;
}

// Resolves if needed, flips the picture into the window, swaps, and then looks for a reset. False
// means the device was lost; having nothing to present, or no window size, still gives true, so a
// caller does not rebuild the device for that.
bool CGlDevice::Present(int syncInterval)
{
    if (!MakeCurrent())
        return true;
    const SObject* back = Find(m_backBuffer, EKind::Texture);
    if (!back)
        return true;
    const int width = back->texture.width;
    const int height = back->texture.height;
    GpuId source = m_backBuffer;
    // Resolving is a step of its own because GL allows a blit from a multisampled source only at
    // equal size, and the blit to the window may scale.
    if (m_backResolve) {
        m_gl.BlitNamedFramebuffer(Framebuffer(m_backBuffer, 0), Framebuffer(m_backResolve, 0), 0, 0, width, height, 0,
                                  0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = m_backResolve;
    }
    // The size the window has, which SDL's may not be while a window
    // manager has yet to answer.
    SRect drawable;
    if (!GetWindowRect(m_handle, drawable))
        return true;
    // The target rectangle is given with its y ends swapped, which does the flip: a 640 x 480
    // picture in a 1280 x 960 window goes from y 960 down to 0, so its row 0 lands at the window's
    // top and both sides are doubled with linear filtering.
    const int windowWidth = drawable.Width();
    const int windowHeight = drawable.Height();
    // Our row 0 is the top; the window's is the bottom.
    m_gl.BlitNamedFramebuffer(Framebuffer(source, 0), 0, 0, 0, width, height, 0, windowHeight, windowWidth, 0,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
    if (syncInterval != m_swapInterval) {
        m_swapInterval = syncInterval;
        SDL_GL_SetSwapInterval(syncInterval);
    }
    SDL_GL_SwapWindow(m_window);
    // The pool is told of each finished frame and may let go of textures then. This runs after the
    // swap but while the context is still current, as the deletion needs it.
    m_texturePool.AfterPresent(m_poolDeleted);
    DeletePooled(m_poolDeleted);
    // The flag is cleared on the next line, so a simulated loss is reported by one Present and the
    // following one asks the driver alone.
    const bool lost = m_simulatedLoss || m_gl.GetGraphicsResetStatus() != GL_NO_ERROR;
    m_simulatedLoss = false;
    return !lost;
}

GpuId CGlDevice::Add(SObject object)
{
    const GpuId id = m_nextId++;
    m_objects.emplace(id, object);
    return id;
}

// Checks the kind as well as the id. An id of 0 is never in the table, so it needs no test of its
// own.
SObject* CGlDevice::Find(GpuId id, EKind kind)
{
    const auto found = m_objects.find(id);
    return found != m_objects.end() && found->second.kind == kind ? &found->second : nullptr;
}

// Gives 0 for anything not found. GL reads 0 as "unbind" in the bind calls, which is why the
// setters can pass the result on unchecked.
GLuint CGlDevice::NameOf(GpuId id, EKind kind)
{
    const SObject* object = Find(id, kind);
    return object ? object->name : 0;
}

// The buffer kind is ignored: a GL buffer has no type until it is bound. Storage is immutable in
// size, so growing a buffer means making another.
GpuId CGlDevice::CreateBuffer(EGpuBuffer, int size, EGpuUsage usage, const void* data)
{
    // Immutable storage accepts no later writes, so without data its contents could never be set.
    if (!MakeCurrent() || size < 1 || (usage == EGpuUsage::Immutable && !data))
        return 0;
    SObject object;
    object.kind = EKind::Buffer;
    object.size = size;
    // An error left by an earlier call must not count as this one's.
    m_gl.GetError();
    m_gl.CreateBuffers(1, &object.name);
    // The flags fix for good what may be done later. Dynamic buffers can be mapped and updated,
    // immutable ones neither, and the remaining usage allows UpdateBuffer but not MapDiscard.
    const GLbitfield flags = usage == EGpuUsage::Immutable ? 0
                             : usage == EGpuUsage::Dynamic ? GL_MAP_WRITE_BIT | GL_DYNAMIC_STORAGE_BIT
                                                           : GL_DYNAMIC_STORAGE_BIT;
    // Contents start as zeros, never as whatever the memory held.
    std::vector<std::uint8_t> zeros;
    if (!data) {
        zeros.assign(static_cast<std::size_t>(size), 0);
        data = zeros.data();
    }
    m_gl.NamedBufferStorage(object.name, size, data, flags);
    // Running out of memory shows up here. The name is deleted before returning, since no table
    // entry exists to own it.
    if (m_gl.GetError() != GL_NO_ERROR) {
        m_gl.DeleteBuffers(1, &object.name);
        return 0;
    }
    return Add(object);
}

// Maps the whole buffer for writing and throws its old contents away, so the driver can hand out
// fresh memory instead of waiting for draws still reading the old. The caller must write
// everything later draws will read, not read through the pointer, and call Unmap before drawing.
// The result is null for an unknown id or when GL refuses the mapping.
void* CGlDevice::MapDiscard(GpuId buffer)
{
    const SObject* object = Find(buffer, EKind::Buffer);
    if (!object || !MakeCurrent())
        return nullptr;
    return m_gl.MapNamedBufferRange(object->name, 0, object->size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
}

void CGlDevice::Unmap(GpuId buffer)
{
    if (const SObject* object = Find(buffer, EKind::Buffer))
        m_gl.UnmapNamedBuffer(object->name);
}

// Replaces the whole contents, so data must hold as many bytes as the buffer was created with;
// there is no partial update.
void CGlDevice::UpdateBuffer(GpuId buffer, const void* data)
{
    if (const SObject* object = Find(buffer, EKind::Buffer))
        m_gl.NamedBufferSubData(object->name, 0, object->size, data);
}

// Tries a pooled texture of the same shape first and allocates only when there is none or its
// upload fails. Level data, when given, must have one entry for each level of the description.
GpuId CGlDevice::CreateTexture(const SGpuTextureDesc& desc, const SGpuLevelData* levels)
{
    if (!MakeCurrent() || desc.width < 1 || desc.height < 1 || desc.levels < 1)
        return 0;
    // Has to come before the new storage is allocated, or the deleted textures and the new one
    // could be held in memory together.
    LetGoOfDeletedTextures();
    SObject object;
    object.kind = EKind::Texture;
    object.texture = desc;
    const bool multisampled = desc.samples > 1;
    m_gl.GetError();
    // A pooled texture still holds its former picture, so it is taken only when data is there to
    // overwrite every level.
    if (levels && CGlTexturePool::IsKept(desc)) {
        if (const GLuint kept = m_texturePool.Take(desc)) {
            UploadLevels(kept, desc, levels);
            if (m_gl.GetError() == GL_NO_ERROR) {
                object.name = kept;
                return Add(object);
            }
            // The pooled texture is given up and the code goes on to a fresh allocation. The error
            // is drained so that it is not counted against that attempt.
            m_gl.DeleteTextures(1, &kept);
            m_deletedSinceDraw = true;
            m_gl.GetError();
        }
    }
    // The target is fixed at creation, and multisampled textures need their own, with one level
    // and no upload from memory.
    m_gl.CreateTextures(multisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, 1, &object.name);
    if (multisampled) {
        m_gl.TextureStorage2DMultisample(object.name, desc.samples, InternalFormat(desc.format), desc.width,
                                         desc.height, GL_TRUE);
    } else {
        m_gl.TextureStorage2D(object.name, desc.levels, InternalFormat(desc.format), desc.width, desc.height);
        // Limits sampling to the levels that were allocated: with 4 levels the last index is 3.
        m_gl.TextureParameteri(object.name, GL_TEXTURE_MAX_LEVEL, desc.levels - 1);
    }
    if (levels && !multisampled)
        UploadLevels(object.name, desc, levels);
    if (m_gl.GetError() != GL_NO_ERROR) {
        m_gl.DeleteTextures(1, &object.name);
        return 0;
    }
    return Add(object);
}

// Sends each level, halving both sides and stopping at 1: for 256 x 64, level 3 is 32 x 8 and
// level 7 is 2 x 1, where 64 >> 7 alone would give 0. Source texels are four bytes in RGBA order.
void CGlDevice::UploadLevels(GLuint name, const SGpuTextureDesc& desc, const SGpuLevelData* levels)
{
    m_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int level = 0; level < desc.levels; ++level) {
        const int width = std::max(1, desc.width >> level);
        const int height = std::max(1, desc.height >> level);
        // GL counts the row length in texels while the pitch is in bytes, hence the division by 4.
        // A pitch of 1088 means 272 texels per row, so a 256 wide level skips 16 at each row's
        // end.
        m_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, levels[level].pitch / 4);
        m_gl.TextureSubImage2D(name, level, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].pixels);
    }
    // The unpack state belongs to the context, and a leftover row length would skew the next
    // upload.
    m_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Leaves early on an empty list so that the flag, and with it the extra draw before the next
// texture, is set only for a real deletion.
void CGlDevice::DeletePooled(std::vector<std::uint32_t>& names)
{
    if (names.empty())
        return;
    m_gl.DeleteTextures(GLsizei(names.size()), names.data());
    m_deletedSinceDraw = true;
    names.clear();
}

// Overwrites full-width rows of one level and leaves the others as they were. Data starts at the
// first row to be written, not at the top of the level. Nothing is written if an argument is out
// of range.
bool CGlDevice::UpdateTextureRows(GpuId texture, int level, int top, int rows, const SGpuLevelData& data)
{
    const SObject* object = Find(texture, EKind::Texture);
    if (!object || object->texture.samples > 1 || level < 0 || level >= object->texture.levels || !MakeCurrent())
        return false;
    const int width = std::max(1, object->texture.width >> level);
    const int height = std::max(1, object->texture.height >> level);
    // Written as a comparison with height - top so that no sum can overflow. In a level 16 rows
    // high, top 12 allows 4 rows; 5 are refused.
    if (top < 0 || rows < 1 || rows > height - top || data.pitch < width * 4 || !data.pixels)
        return false;
    m_gl.GetError();
    m_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, data.pitch / 4);
    m_gl.TextureSubImage2D(object->name, level, 0, top, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, data.pixels);
    m_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return m_gl.GetError() == GL_NO_ERROR;
}

// Copies level 0 as RGBA bytes, waiting for the GPU to finish drawing into it. The memory must
// have room for every row at the given pitch, which has to cover at least width * 4 bytes.
// Multisampled textures must be resolved first.
bool CGlDevice::ReadTexture(GpuId texture, void* pixels, int pitch)
{
    const SObject* object = Find(texture, EKind::Texture);
    if (!object || object->texture.samples > 1 || !MakeCurrent() || pitch < object->texture.width * 4)
        return false;
    m_gl.GetError();
    m_gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl.PixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    // The last row counts without its padding, so the caller's memory may end right after its
    // texels. For 10 x 3 texels at pitch 64 that is 64 * 2 + 40 = 168 bytes. GL writes nothing if
    // the image needs more than this size.
    const GLsizei size = pitch * (object->texture.height - 1) + object->texture.width * 4;
    m_gl.GetTextureImage(object->name, 0, GL_RGBA, GL_UNSIGNED_BYTE, size, pixels);
    m_gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    return m_gl.GetError() == GL_NO_ERROR;
}

// Reads level 0 as four floats per texel, rows packed without gaps, whatever the texture's format;
// channels the format lacks are filled in by GL. The caller provides width * height * 4 floats, so
// 2 x 2 texels take 64 bytes.
bool CGlDevice::ReadTextureFloats(GpuId texture, float* rgba)
{
    const SObject* object = Find(texture, EKind::Texture);
    if (!object || object->texture.samples > 1 || !MakeCurrent())
        return false;
    m_gl.GetError();
    m_gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    const GLsizei size = GLsizei(sizeof(float)) * 4 * object->texture.width * object->texture.height;
    m_gl.GetTextureImage(object->name, 0, GL_RGBA, GL_FLOAT, size, rgba);
    return m_gl.GetError() == GL_NO_ERROR;
}

// Averages a multisampled source into a single-sample destination through a blit between their
// framebuffers. Both rectangles have the source's size, as a multisample blit cannot scale, so the
// textures should match in size. True means both were found and the blit was issued.
bool CGlDevice::ResolveTexture(GpuId destination, GpuId source)
{
    const SObject* to = Find(destination, EKind::Texture);
    const SObject* from = Find(source, EKind::Texture);
    if (!to || !from || !MakeCurrent())
        return false;
    const int width = from->texture.width;
    const int height = from->texture.height;
    m_gl.BlitNamedFramebuffer(Framebuffer(source, 0), Framebuffer(destination, 0), 0, 0, width, height, 0, 0, width,
                              height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return true;
}

// The code is GLSL text. It is compiled and linked in one call into a separable program holding a
// single stage, which is what lets vertex and pixel shaders be combined freely in the pipeline.
GpuId CGlDevice::CreateProgram(GLenum stage, const void* code, int size)
{
    if (!MakeCurrent() || !code || size < 1)
        return 0;
    // Copied because GL is given no length and so needs a terminating zero, which the caller's
    // bytes may not have.
    const std::string source(static_cast<const char*>(code), static_cast<std::size_t>(size));
    const char* text = source.c_str();
    SObject object;
    object.kind = stage == GL_VERTEX_SHADER ? EKind::VertexShader : EKind::PixelShader;
    object.name = m_gl.CreateShaderProgramv(stage, 1, &text);
    GLint linked = GL_FALSE;
    if (object.name)
        m_gl.GetProgramiv(object.name, GL_LINK_STATUS, &linked);
    // Compile errors end up here as well: the program then exists but is not linked, and its log
    // carries the compiler's messages.
    if (!linked) {
        if (object.name) {
            char log[1024] = {};
            m_gl.GetProgramInfoLog(object.name, sizeof(log), nullptr, log);
            std::fprintf(stderr, "merel: shader program refused: %s\n", log);
            m_gl.DeleteProgram(object.name);
        }
        return 0;
    }
    return Add(object);
}

// Describes one interleaved vertex, the elements following each other in the order of the codes.
// The vertex array holds the format only; the buffer and the stride come later through
// SetVertexBuffer.
GpuId CGlDevice::CreateInputLayout(const int* codes, int count)
{
    if (!MakeCurrent() || count < 1)
        return 0;
    // All codes are checked before anything is created, since each one indexes the table of 12 and
    // a late failure would leave a vertex array behind.
    for (int i = 0; i < count; ++i) {
        if (codes[i] < 0 || codes[i] > 11)
            return 0;
    }
    SObject object;
    object.kind = EKind::InputLayout;
    m_gl.CreateVertexArrays(1, &object.name);
    // Grows by the size of each element. Codes 1, 4 and 6 sit at offsets 0, 12 and 16 and make a
    // vertex of 24 bytes, which is then the stride SetVertexBuffer needs.
    GLuint offset = 0;
    for (int i = 0; i < count; ++i) {
        const SAttribute& attribute = kAttributes[codes[i]];
        const auto location = static_cast<GLuint>(codes[i]);
        m_gl.EnableVertexArrayAttrib(object.name, location);
        // Integer attributes need their own call. The other one would convert the values to
        // floats, and a shader input declared as an integer would read garbage.
        if (attribute.integer)
            m_gl.VertexArrayAttribIFormat(object.name, location, attribute.components, attribute.type, offset);
        else
            m_gl.VertexArrayAttribFormat(object.name, location, attribute.components, attribute.type,
                                         attribute.normalized ? GL_TRUE : GL_FALSE, offset);
        // All elements read from binding point 0, the one to which ApplyVertexArray attaches the
        // vertex buffer.
        m_gl.VertexArrayAttribBinding(object.name, location, 0);
        offset += static_cast<GLuint>(attribute.stride);
    }
    return Add(object);
}

// Makes no GL call, so the existence of a context is enough. The description is copied and takes
// effect in SetBlendState.
GpuId CGlDevice::CreateBlendState(const SGpuBlendDesc& desc)
{
    if (!m_context)
        return 0;
    SObject object;
    object.kind = EKind::Blend;
    object.blend = desc;
    return Add(object);
}

GpuId CGlDevice::CreateSamplerState(const SGpuSamplerDesc& desc)
{
    if (!MakeCurrent())
        return 0;
    SObject object;
    object.kind = EKind::Sampler;
    m_gl.CreateSamplers(1, &object.name);
    const bool point = desc.filter == EGpuFilter::Point;
    // Only point filtering is told apart here: linear and anisotropic both blend texels and
    // levels, and anisotropy is added further down if the driver has it.
    m_gl.SamplerParameteri(object.name, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    m_gl.SamplerParameteri(object.name, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = desc.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    m_gl.SamplerParameteri(object.name, GL_TEXTURE_WRAP_S, wrap);
    m_gl.SamplerParameteri(object.name, GL_TEXTURE_WRAP_T, wrap);
    m_gl.SamplerParameteri(object.name, GL_TEXTURE_WRAP_R, wrap);
    // The full float range puts no limit on the level chosen; the texture's own levels are the
    // bound.
    m_gl.SamplerParameterf(object.name, GL_TEXTURE_MIN_LOD, -FLT_MAX);
    m_gl.SamplerParameterf(object.name, GL_TEXTURE_MAX_LOD, FLT_MAX);
    const float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_gl.SamplerParameterfv(object.name, GL_TEXTURE_BORDER_COLOR, border);
    if (m_anisotropy && desc.filter == EGpuFilter::Anisotropic)
        m_gl.SamplerParameterf(object.name, kMaxAnisotropy, static_cast<float>(desc.maxAnisotropy));
    return Add(object);
}

GpuId CGlDevice::CreateDepthState(const SGpuDepthDesc& desc)
{
    if (!m_context)
        return 0;
    SObject object;
    object.kind = EKind::Depth;
    object.depth = desc;
    return Add(object);
}

GpuId CGlDevice::CreateRasterizerState(const SGpuRasterizerDesc& desc)
{
    if (!m_context)
        return 0;
    SObject object;
    object.kind = EKind::Rasterizer;
    object.rasterizer = desc;
    return Add(object);
}

// Unknown ids, 0 among them, are ignored. Besides deleting the GL object, this clears each
// remembered binding that would otherwise go on naming it.
void CGlDevice::Destroy(GpuId id)
{
    const auto found = m_objects.find(id);
    if (found == m_objects.end() || !MakeCurrent())
        return;
    SObject& object = found->second;
    switch (object.kind) {
    case EKind::Buffer:
        m_gl.DeleteBuffers(1, &object.name);
        // Without this the next ApplyVertexArray would still look up the dead id; at 0 it plainly
        // attaches no buffer.
        if (m_vertexBuffer == id)
            m_vertexBuffer = 0;
        if (m_indexBuffer == id)
            m_indexBuffer = 0;
        break;
    case EKind::Texture:
        // Cached framebuffers with this texture go first. A pooled texture lives on and may return
        // under another id, so a framebuffer left behind would keep it attached and would never be
        // found again.
        for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();) {
            if (it->first.first == id || it->first.second == id) {
                m_gl.DeleteFramebuffers(1, &it->second);
                it = m_framebuffers.erase(it);
            } else {
                ++it;
            }
        }
        if (CGlTexturePool::IsKept(object.texture)) {
            // GL unbinds a deleted texture by itself, but a pooled one is not deleted. Left bound,
            // it would show the next owner's picture on a stage that should be empty.
            for (int stage = 0; stage < kStages; ++stage) {
                if (m_stageTextures[stage] == id) {
                    m_gl.BindTextureUnit(static_cast<GLuint>(stage), 0);
                    m_stageTextures[stage] = 0;
                }
            }
            // The name now belongs to the pool, which may list others to be deleted in exchange.
            m_texturePool.Keep(object.texture, object.name, m_poolDeleted);
            DeletePooled(m_poolDeleted);
        } else {
            m_gl.DeleteTextures(1, &object.name);
            m_deletedSinceDraw = true;
        }
        break;
    case EKind::VertexShader:
    case EKind::PixelShader: m_gl.DeleteProgram(object.name); break;
    case EKind::InputLayout:
        // The empty vertex array takes over before the bound one is deleted, since GL would
        // otherwise fall back to none at all.
        if (m_layout == id) {
            m_layout = 0;
            m_gl.BindVertexArray(m_emptyVertexArray);
        }
        m_gl.DeleteVertexArrays(1, &object.name);
        break;
    case EKind::Sampler: m_gl.DeleteSamplers(1, &object.name); break;
    default: break;
    }
    // Comes last because object refers to the entry being erased.
    m_objects.erase(found);
}

// Looks up the pair and builds the framebuffer only once, so switching between targets creates
// nothing per frame. A part that is 0 or unknown gets no attachment. Depth textures go to the
// combined depth and stencil point, so their format must have both.
GLuint CGlDevice::Framebuffer(GpuId colour, GpuId depth)
{
    const auto key = std::make_pair(colour, depth);
    const auto found = m_framebuffers.find(key);
    if (found != m_framebuffers.end())
        return found->second;
    GLuint framebuffer = 0;
    m_gl.CreateFramebuffers(1, &framebuffer);
    if (const GLuint name = NameOf(colour, EKind::Texture))
        m_gl.NamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, name, 0);
    if (const GLuint name = NameOf(depth, EKind::Texture))
        m_gl.NamedFramebufferTexture(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, name, 0);
    m_framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

// Changes the draw binding only. Viewport and other state stay, so a target of another size needs
// its own SetViewport.
void CGlDevice::SetRenderTargets(GpuId colour, GpuId depth)
{
    if (MakeCurrent())
        m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer(colour, depth));
}

void CGlDevice::SetViewport(const SGpuViewport& viewport)
{
    if (!MakeCurrent())
        return;
    // Stored only when it is also applied, so GetViewport matches what GL was given.
    m_viewport = viewport;
    m_gl.ViewportIndexedf(0, viewport.x, viewport.y, viewport.width, viewport.height);
    m_gl.DepthRangeIndexed(0, viewport.minDepth, viewport.maxDepth);
}

// Works on the texture named, bound or not, and leaves the current render targets alone.
void CGlDevice::ClearRenderTarget(GpuId colour, const float rgba[4])
{
    if (!MakeCurrent() || !Find(colour, EKind::Texture))
        return;
    // A clear writes every channel whatever the blend state's mask says.
    m_gl.ColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_gl.ClearNamedFramebufferfv(Framebuffer(colour, 0), GL_COLOR, 0, rgba);
    // Puts back the mask the clear had to override. Without it, later draws would write channels
    // their blend state shuts off.
    ApplyBlend(m_blend);
}

void CGlDevice::ClearDepth(GpuId depth, float value)
{
    if (!MakeCurrent() || !Find(depth, EKind::Texture))
        return;
    // GL applies the depth write mask to clears too, so a clear after a state with writes off
    // would do nothing. The mask is read back from GL, as no field holds the current depth state.
    GLint writeMask = 0;
    m_gl.GetIntegerv(GL_DEPTH_WRITEMASK, &writeMask);
    m_gl.DepthMask(GL_TRUE);
    const float depthValue = value;
    // Clears depth alone; the stencil part keeps its values.
    m_gl.ClearNamedFramebufferfv(Framebuffer(0, depth), GL_DEPTH, 0, &depthValue);
    m_gl.DepthMask(writeMask ? GL_TRUE : GL_FALSE);
}

void CGlDevice::ApplyBlend(const SGpuBlendDesc& desc)
{
    if (desc.enable)
        m_gl.Enablei(GL_BLEND, 0);
    else
        m_gl.Disablei(GL_BLEND, 0);
    m_gl.BlendEquation(GL_FUNC_ADD);
    m_gl.BlendFuncSeparatei(0, BlendFactor(desc.source), BlendFactor(desc.destination), BlendFactor(desc.sourceAlpha),
                            BlendFactor(desc.destinationAlpha));
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha. A mask of 7 writes the colour and
    // leaves the target's alpha as it was.
    m_gl.ColorMaski(0, (desc.writeMask & 1) != 0, (desc.writeMask & 2) != 0, (desc.writeMask & 4) != 0,
                    (desc.writeMask & 8) != 0);
}

// In GL, switching the test off also stops depth writes, whatever the mask says, so write has an
// effect only together with test.
void CGlDevice::ApplyDepth(const SGpuDepthDesc& desc)
{
    if (desc.test)
        m_gl.Enable(GL_DEPTH_TEST);
    else
        m_gl.Disable(GL_DEPTH_TEST);
    m_gl.DepthMask(desc.write ? GL_TRUE : GL_FALSE);
    m_gl.DepthFunc(GL_LEQUAL);
}

void CGlDevice::ApplyRasterizer(const SGpuRasterizerDesc& desc)
{
    if (desc.cullBack)
        m_gl.Enable(GL_CULL_FACE);
    else
        m_gl.Disable(GL_CULL_FACE);
    m_gl.CullFace(GL_BACK);
    // Clip control keeps the winding of clip space, as the engine counts it.
    m_gl.FrontFace(desc.frontCounterClockwise ? GL_CCW : GL_CW);
    if (desc.multisample)
        m_gl.Enable(GL_MULTISAMPLE);
    else
        m_gl.Disable(GL_MULTISAMPLE);
}

// State 0 or an unknown id selects a default description instead of leaving the previous state in
// force. The copy in m_blend means the state object may be destroyed while in use.
void CGlDevice::SetBlendState(GpuId state)
{
    if (!MakeCurrent())
        return;
    const SObject* object = Find(state, EKind::Blend);
    m_blend = object ? object->blend : SGpuBlendDesc{};
    ApplyBlend(m_blend);
}

void CGlDevice::SetDepthState(GpuId state)
{
    if (!MakeCurrent())
        return;
    const SObject* object = Find(state, EKind::Depth);
    if (object) {
        ApplyDepth(object->depth);
    } else {
        // The default: test on, write on, less.
        ApplyDepth({true, true});
        // Overrides the less-or-equal comparison that ApplyDepth has just set, so this line has to
        // follow it.
        m_gl.DepthFunc(GL_LESS);
    }
}

void CGlDevice::SetRasterizerState(GpuId state)
{
    if (!MakeCurrent())
        return;
    const SObject* object = Find(state, EKind::Rasterizer);
    ApplyRasterizer(object ? object->rasterizer : SGpuRasterizerDesc{true, false, false});
}

void CGlDevice::SetSampler(int stage, GpuId sampler)
{
    if (stage >= 0 && stage < kStages && MakeCurrent())
        m_gl.BindSampler(static_cast<GLuint>(stage), NameOf(sampler, EKind::Sampler));
}

void CGlDevice::SetTexture(int stage, GpuId texture)
{
    if (stage >= 0 && stage < kStages && MakeCurrent()) {
        m_gl.BindTextureUnit(static_cast<GLuint>(stage), NameOf(texture, EKind::Texture));
        // Noted so that Destroy can find the stages still showing a texture that goes to the pool.
        m_stageTextures[stage] = texture;
    }
}

// An id of 0 empties the stage. The pixel stage of the same pipeline is untouched, so the two
// shaders can be set in either order.
void CGlDevice::SetVertexShader(GpuId shader)
{
    if (MakeCurrent())
        m_gl.UseProgramStages(m_pipeline, GL_VERTEX_SHADER_BIT, NameOf(shader, EKind::VertexShader));
}

void CGlDevice::SetPixelShader(GpuId shader)
{
    if (MakeCurrent())
        m_gl.UseProgramStages(m_pipeline, GL_FRAGMENT_SHADER_BIT, NameOf(shader, EKind::PixelShader));
}

// Called after every change of layout, vertex buffer or index buffer, which makes their order
// irrelevant: a buffer set while no layout is bound is only remembered, and is attached once
// SetInputLayout runs. Missing buffers are attached as 0.
void CGlDevice::ApplyVertexArray()
{
    const GLuint layout = NameOf(m_layout, EKind::InputLayout);
    if (!layout) {
        m_gl.BindVertexArray(m_emptyVertexArray);
        return;
    }
    m_gl.VertexArrayVertexBuffer(layout, 0, NameOf(m_vertexBuffer, EKind::Buffer), 0, m_stride);
    m_gl.VertexArrayElementBuffer(layout, NameOf(m_indexBuffer, EKind::Buffer));
    m_gl.BindVertexArray(layout);
}

void CGlDevice::SetInputLayout(GpuId layout)
{
    if (!MakeCurrent())
        return;
    m_layout = layout;
    ApplyVertexArray();
}

void CGlDevice::SetVertexBuffer(GpuId buffer, int stride)
{
    if (!MakeCurrent())
        return;
    m_vertexBuffer = buffer;
    m_stride = stride;
    ApplyVertexArray();
}

void CGlDevice::SetIndexBuffer(GpuId buffer, bool indices32)
{
    if (!MakeCurrent())
        return;
    m_indexBuffer = buffer;
    // The index width is not part of the vertex array; DrawElements uses it for the type and the
    // byte offset.
    m_indices32 = indices32;
    ApplyVertexArray();
}

// Binds the whole buffer to the point its stage and slot map to. Slots outside 0 to 7 are ignored.
void CGlDevice::SetConstantBuffer(EGpuStage stage, int slot, GpuId buffer)
{
    if (slot < 0 || slot >= kPixelConstantBase || !MakeCurrent())
        return;
    const int binding = stage == EGpuStage::Vertex ? slot : kPixelConstantBase + slot;
    m_gl.BindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), NameOf(buffer, EKind::Buffer));
}

// Does nothing until a topology is set, which ClearState takes away again.
void CGlDevice::Draw(int vertexCount, int firstVertex)
{
    if (!MakeCurrent() || m_topology == EGpuTopology::None || vertexCount < 1)
        return;
    m_gl.DrawArrays(Mode(m_topology), firstVertex, vertexCount);
    // An ordinary draw already makes the driver let go of deleted textures, so the extra one is no
    // longer needed.
    m_deletedSinceDraw = false;
}

void CGlDevice::LetGoOfDeletedTextures()
{
    if (!m_deletedSinceDraw)
        return;
    // Cleared first, so one batch of deletions costs one draw at most.
    m_deletedSinceDraw = false;
    if (!m_nothingPipeline) {
        // The point sits at the centre of the clip volume and needs no vertex data; the pixel
        // shader writes nothing, as only the act of drawing counts.
        const char* vertex = "#version 450 core\n"
                             "out gl_PerVertex { vec4 gl_Position; };\n"
                             "void main() { gl_Position = vec4(0.0, 0.0, 0.5, 1.0); }\n";
        const char* pixel = "#version 450 core\nvoid main() {}\n";
        m_nothingPrograms[0] = m_gl.CreateShaderProgramv(GL_VERTEX_SHADER, 1, &vertex);
        m_nothingPrograms[1] = m_gl.CreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &pixel);
        m_gl.CreateProgramPipelines(1, &m_nothingPipeline);
        m_gl.UseProgramStages(m_nothingPipeline, GL_VERTEX_SHADER_BIT, m_nothingPrograms[0]);
        m_gl.UseProgramStages(m_nothingPipeline, GL_FRAGMENT_SHADER_BIT, m_nothingPrograms[1]);
        m_gl.CreateTextures(GL_TEXTURE_2D, 1, &m_nothingTarget);
        m_gl.TextureStorage2D(m_nothingTarget, 1, GL_RGBA8, 1, 1);
        m_gl.CreateFramebuffers(1, &m_nothingFramebuffer);
        m_gl.NamedFramebufferTexture(m_nothingFramebuffer, GL_COLOR_ATTACHMENT0, m_nothingTarget, 0);
    }
    // Read back from GL because the device keeps no field for the bound target. This method runs
    // inside CreateTexture, so the caller must find its targets, viewport, shaders and vertex
    // array unchanged afterwards.
    GLint framebuffer = 0;
    m_gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_nothingFramebuffer);
    m_gl.ViewportIndexedf(0, 0, 0, 1, 1);
    m_gl.BindProgramPipeline(m_nothingPipeline);
    m_gl.BindVertexArray(m_emptyVertexArray);
    m_gl.DrawArrays(GL_POINTS, 0, 1);
    // From here on the bindings are put back: pipeline and vertex array from the remembered
    // fields, the framebuffer from the value read above. The depth range was not touched and needs
    // no restoring.
    m_gl.BindProgramPipeline(m_pipeline);
    ApplyVertexArray();
    m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    m_gl.ViewportIndexedf(0, m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
}

void CGlDevice::DrawIndexed(int indexCount, int firstIndex, int baseVertex)
{
    // The -1 selects the plain draw. An instance count of 0 would be a real count and draw
    // nothing.
    DrawElements(indexCount, firstIndex, baseVertex, -1);
}

void CGlDevice::DrawIndexedInstanced(int indexCount, int instanceCount, int firstIndex)
{
    DrawElements(indexCount, firstIndex, 0, instanceCount);
}

void CGlDevice::DrawElements(int indexCount, int firstIndex, int baseVertex, int instanceCount)
{
    if (!MakeCurrent() || m_topology == EGpuTopology::None || indexCount < 1)
        return;
    const GLenum type = m_indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // With an element buffer attached, GL takes this pointer as a byte offset into it. First index
    // 6 becomes 24 with 32-bit indices and 12 with 16-bit ones.
    const auto* offset =
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * (m_indices32 ? 4 : 2));
    if (instanceCount < 0)
        m_gl.DrawElementsBaseVertex(Mode(m_topology), indexCount, type, offset, baseVertex);
    else
        m_gl.DrawElementsInstanced(Mode(m_topology), indexCount, type, offset, instanceCount);
    m_deletedSinceDraw = false;
}

// Returns to a state with nothing bound. Before the next draw the caller has to set targets,
// viewport, shaders and topology again.
void CGlDevice::ClearState()
{
    if (!MakeCurrent())
        return;
    for (int stage = 0; stage < kStages; ++stage) {
        m_gl.BindTextureUnit(static_cast<GLuint>(stage), 0);
        m_gl.BindSampler(static_cast<GLuint>(stage), 0);
        m_stageTextures[stage] = 0;
    }
    m_gl.UseProgramStages(m_pipeline, GL_ALL_SHADER_BITS, 0);
    m_layout = m_vertexBuffer = m_indexBuffer = 0;
    m_gl.BindVertexArray(m_emptyVertexArray);
    m_topology = EGpuTopology::None;
    // State 0 applies the defaults of each setter, and also resets m_blend, so a later clear does
    // not bring back an old mask.
    SetBlendState(0);
    SetDepthState(0);
    SetRasterizerState(0);
    // Framebuffer 0 is the window's own, so none of the device's textures remains a target.
    m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    m_viewport = {};
    m_gl.ViewportIndexedf(0, 0, 0, 0, 0);
}

} // namespace

// The object returned has no context yet. Until CreateDevice succeeds, HasDevice is false and the
// creating calls return 0.
std::unique_ptr<IGpuDevice> CreateGlDevice()
{
    return std::make_unique<CGlDevice>();
}

} // namespace platform
