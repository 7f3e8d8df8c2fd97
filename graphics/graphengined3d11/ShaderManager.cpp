/*
 * Chooses, obtains and binds the vertex and pixel shader for a pass, then fills and binds the
 * constant buffers that go with them. A setup call turns its parameters into a CShaderParam,
 * ApplyShaders turns that into keys, and shaders come from the caches, a run-time compilation, the
 * archive or a resource. A cache holds one reference to its shader and the current pointers hold
 * another. Initialize must succeed before a setup call, since it creates the buffers;
 * EndEffectPass drops the current pair and keeps the caches.
 */
#include "graphics/graphengined3d11/ShaderManager.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/GetDLL.h"
#include "foundation/win32only/Resource.h"
#include "graphics/graphengined3d11/GraphEngine.h"
#include "graphics/graphengined3d11/ShaderConstants.h"
#include "graphics/graphengined3d11/ShaderImage.h"
#include "graphics/graphengined3d11/ShaderVariant.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"

#include <cstdio>

namespace graphengined3d11 {

namespace {

// "シェーダの開始に失敗しました"
const char kStartFailed[] = "\x83\x56\x83\x46\x81\x5B\x83\x5F\x82\xCC\x8A\x4A\x8E\x6E\x82\xC9\x8E\xB8\x94\x73\x82\xB5"
                            "\x82\xDC\x82\xB5\x82\xBD";
// "頂点シェーダ【 0x%08x 】の作成に失敗しました"
const char kVertexMissing[] = "\x92\xB8\x93\x5F\x83\x56\x83\x46\x81\x5B\x83\x5F\x81\x79 0x%08x \x81\x7A\x82\xCC\x8D\xEC"
                              "\x90\xAC\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "ピクセルシェーダ【 0x%08x 】の作成に失敗しました"
const char kPixelMissing[] = "\x83\x73\x83\x4E\x83\x5A\x83\x8B\x83\x56\x83\x46\x81\x5B\x83\x5F\x81\x79 0x%08x \x81\x7A"
                             "\x82\xCC\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "ピクセルシェーダの作成に失敗しました"
const char kPixelRejected[] = "\x83\x73\x83\x4E\x83\x5A\x83\x8B\x83\x56\x83\x46\x81\x5B\x83\x5F\x82\xCC\x8D\xEC\x90\xAC"
                              "\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "シェーダファイル【 %s 】\nの読み込みに失敗しました"
const char kReadFailed[] = "\x83\x56\x83\x46\x81\x5B\x83\x5F\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x79 %s \x81\x7A\n"
                           "\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5"
                           "\x82\xBD";
// "頂点シェーダファイル【 %s 】\nのコンパイルに失敗しました\n%s"
const char kVertexCompileFailed[] = "\x92\xB8\x93\x5F\x83\x56\x83\x46\x81\x5B\x83\x5F\x83\x74\x83\x40\x83\x43\x83\x8B"
                                    "\x81\x79 %s \x81\x7A\n\x82\xCC\x83\x52\x83\x93\x83\x70\x83\x43\x83\x8B\x82\xC9"
                                    "\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n%s";
// "ピクセルシェーダファイルのコンパイルに失敗しました\n%s\n%s"
const char kPixelCompileFailed[] = "\x83\x73\x83\x4E\x83\x5A\x83\x8B\x83\x56\x83\x46\x81\x5B\x83\x5F\x83\x74\x83\x40"
                                   "\x83\x43\x83\x8B\x82\xCC\x83\x52\x83\x93\x83\x70\x83\x43\x83\x8B\x82\xC9\x8E\xB8"
                                   "\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n%s\n%s";

const char kShaderFolder[] = "\\DebugData\\01_First\\Shader";
const char kOutputFile[] = "shader_vs_output.fx";

std::string Format(const char* format, const std::string& first, const std::string& second = {})
{
    // The first call only measures, the second writes into a string with one extra place for the
    // terminator, which is then removed. A format with a single %s ignores the second text, and a
    // negative length ends as an empty string.
    const int length = std::snprintf(nullptr, 0, format, first.c_str(), second.c_str());
    std::string text(std::size_t(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, first.c_str(), second.c_str());
    text.pop_back();
    return text;
}

std::string FormatKey(const char* format, std::uint32_t key)
{
    // The formats used here hold one number; a longer text would be cut at 159 characters, not
    // overflow.
    char text[160];
    std::snprintf(text, sizeof(text), format, key);
    return text;
}

std::string ShaderFolder()
{
    return host::GetStartFolder() + kShaderFolder;
}

// The post-effect passes share the filter vertex shader.
bool IsFilterKind(IShaderParam& params)
{
    return params.IsShadeOff() || params.IsDOF() || params.IsSSAO() || params.IsBicubic();
}

// MakeVertexShader passes one of these lists to the shader's Create: the short one for filter
// passes, the long one for model and shadow-map passes.
const std::vector<int> kFilterElements = {0, 4, 6};
const std::vector<int> kModelElements = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

template <class Shader>
void ReleaseCache(std::map<std::uint32_t, Shader*>& cache)
{
    // Gives up only the cache's own reference. A shader that is also current lives on until
    // ReleaseCurrent.
    for (auto& [key, shader] : cache)
        shader->Release();
    cache.clear();
}

} // namespace

CShaderManager::CShaderManager(CGraphEngine& engine, const void* resourceModule, bool compilePermission)
    : m_engine(engine), m_resourceModule(resourceModule)
{
    // Compiling needs the caller's permission, a compiler module that is already loaded, and the
    // source folder, tested in that order. The answer is kept, so a module loaded later does not
    // change the mode.
    m_compileMode = compilePermission && win32only::CGetDLL("ShaderCompiler.dll").IsLoaded() &&
                    filesystem::GetEntryKind(ShaderFolder()) == filesystem::EEntryKind::Folder;
}

CShaderManager::~CShaderManager()
{
    ReleaseAll();
}

void CShaderManager::ReleaseCurrent()
{
    if (m_vertexShader)
        m_vertexShader->Release();
    if (m_pixelShader)
        m_pixelShader->Release();
    // The null pointers tell ApplyVertexShader and ApplyPixelShader to fetch again, and let this
    // be called twice in a row without a second Release.
    m_vertexShader = nullptr;
    m_pixelShader = nullptr;
}

void CShaderManager::ReleaseAll()
{
    ReleaseCurrent();
    // The snapshot describes the pair just released, so it is reset with it.
    m_snapshot.Reset();
    for (CConstantBuffer& buffer : m_buffers)
        buffer.Release();
    ReleaseCache(m_vertexCache);
    ReleaseCache(m_pixelCache);
    m_archive.Close();
}

bool CShaderManager::Initialize()
{
    // Starting from an empty state lets Initialize be called again without leaking the buffers,
    // cached shaders or archive of an earlier call.
    ReleaseAll();
    for (int i = 0; i < kConstantBufferCount; ++i) {
        // Buffer i must have the size its filler writes, which is why both take it from
        // kConstantBufferSizes. On failure the buffers already created stay until the next
        // ReleaseAll.
        if (!m_buffers[std::size_t(i)].Create(kConstantBufferSizes[i], m_engine))
            return false;
    }
    // The program's own archive stands where a game keeps its compiled
    // variants; without it every precompiled look-up fails with its message.
    std::vector<std::uint8_t> bytes;
    // A missing archive is no failure here, because compile mode and the bicubic shaders work
    // without it. An archive that is present but does not open is one.
    if (!LoadResourceBytes(m_resourceModule, kArchiveResource, "SLK", bytes))
        return true;
    return m_archive.OpenMemory(bytes);
}

void CShaderManager::EndEffectPass()
{
    // The cached shaders stay, so the next pass with the same parameters finds them again but
    // binds them anew.
    ReleaseCurrent();
    m_snapshot.Reset();
}

bool CShaderManager::ApplyShaders(const graphengine::CShaderParam& params)
{
    // Skips fetching and binding when the same parameters are asked for again. Both pointers are
    // tested too, since EndEffectPass or a failed attempt may have left one of them null.
    if (m_vertexShader && m_pixelShader && params.Equals(m_snapshot))
        return true;
    ReleaseCurrent();
    // Reset before the attempt, so that a failure halfway does not leave the old parameters
    // recorded as applied.
    m_snapshot.Reset();
    // The fetch functions take a non-const reference, so they work on this copy and the caller's
    // parameters stay untouched.
    m_request = params;
    if (!ApplyVertexShader() || !ApplyPixelShader())
        return false;
    // Recorded only after both shaders are bound; until then the snapshot must not match.
    m_snapshot.CopyFrom(params);
    return true;
}

bool CShaderManager::ApplyVertexShader()
{
    if (m_vertexShader)
        return true;
    // The pointer takes over the reference that GetVertexShader returns, and ReleaseCurrent gives
    // it back.
    m_vertexShader = GetVertexShader(m_request);
    if (!m_vertexShader)
        return false;
    if (!m_vertexShader->Bind())
        return usernotice::Error(kStartFailed);
    return true;
}

bool CShaderManager::ApplyPixelShader()
{
    if (m_pixelShader)
        return true;
    m_pixelShader = GetPixelShader(m_request);
    // A shader whose Bind fails stays in m_pixelShader; the next ReleaseCurrent releases it.
    return m_pixelShader && m_pixelShader->Bind();
}

CVertexShader* CShaderManager::GetVertexShader(graphengine::CShaderParam& params)
{
    // The flag goes into the key and also picks the vertex element list, so both must come from
    // the same test.
    const bool filter = IsFilterKind(params);
    const std::uint32_t key = MakeVertexShaderKey(params, filter);
    if (const auto found = m_vertexCache.find(key); found != m_vertexCache.end()) {
        // This extra reference is the caller's; the cache keeps its own.
        found->second->AddRef();
        return found->second;
    }
    CVertexShader* shader = nullptr;
    // Compile mode comes first and covers the bicubic filter as well. Otherwise the bicubic shader
    // has a resource of its own, and the remaining variants come from the archive.
    if (m_compileMode) {
        shader = CompileVertexShader(key, filter);
    } else if (params.IsBicubic()) {
        std::vector<std::uint8_t> code;
        if (LoadResourceBytes(m_resourceModule, kBicubicVertexResource, "VSO", code))
            shader = MakeVertexShader(code, true);
    } else {
        shader = LoadVertexShader(key, filter);
    }
    // Failures are not cached, so the next request for this key tries again and may show its
    // message again.
    if (!shader)
        return nullptr;
    // The reference from creation passes to the cache and AddRef adds one for the caller. Without
    // it, ReleaseCurrent would destroy a shader the cache still points to.
    m_vertexCache.emplace(key, shader);
    shader->AddRef();
    return shader;
}

CPixelShader* CShaderManager::GetPixelShader(graphengine::CShaderParam& params)
{
    // The alpha test is part of the key, so the same parameters with and without it are two cached
    // shaders.
    const std::uint32_t key = MakePixelShaderKey(params, params.GetAlphaTest());
    if (const auto found = m_pixelCache.find(key); found != m_pixelCache.end()) {
        found->second->AddRef();
        return found->second;
    }
    CPixelShader* shader = nullptr;
    if (m_compileMode) {
        shader = CompilePixelShader(key);
    } else if (params.IsBicubic()) {
        std::vector<std::uint8_t> code;
        if (LoadResourceBytes(m_resourceModule, kBicubicPixelResource, "PSO", code))
            shader = MakePixelShader(code);
    } else {
        shader = LoadPixelShader(key);
    }
    if (!shader)
        return nullptr;
    // Same ownership as in GetVertexShader: one reference for the cache, one for the caller.
    m_pixelCache.emplace(key, shader);
    shader->AddRef();
    return shader;
}

CVertexShader* CShaderManager::MakeVertexShader(const std::vector<std::uint8_t>& code, bool filter)
{
    CVertexShader* shader = m_engine.CreateVertexShader();
    if (!shader->Create(code.data(), int(code.size()), filter ? kFilterElements : kModelElements)) {
        // The new object has only this reference so far, so a failed Create must release it here
        // or it leaks.
        shader->Release();
        return nullptr;
    }
    return shader;
}

CPixelShader* CShaderManager::MakePixelShader(const std::vector<std::uint8_t>& code)
{
    CPixelShader* shader = m_engine.CreatePixelShader();
    if (!shader->Create(code.data(), int(code.size()))) {
        shader->Release();
        return nullptr;
    }
    return shader;
}

CVertexShader* CShaderManager::LoadVertexShader(std::uint32_t key, bool filter)
{
    std::vector<std::uint8_t> code;
    // An archive that is not open, a key it does not hold and an empty entry are reported alike,
    // with the key in the message.
    if (!m_archive.IsOpen() || !m_archive.Read(key, code) || code.empty()) {
        usernotice::Error(FormatKey(kVertexMissing, key));
        return nullptr;
    }
    return MakeVertexShader(code, filter);
}

CPixelShader* CShaderManager::LoadPixelShader(std::uint32_t key)
{
    std::vector<std::uint8_t> code;
    if (!m_archive.IsOpen() || !m_archive.Read(key, code) || code.empty()) {
        usernotice::Error(FormatKey(kPixelMissing, key));
        return nullptr;
    }
    CPixelShader* shader = MakePixelShader(code);
    // This message is for code that was found but could not be made into a shader; a missing entry
    // has already returned above with the other message.
    if (!shader)
        usernotice::Error(kPixelRejected);
    return shader;
}

bool CShaderManager::ReadSource(std::uint32_t key, bool vertex, std::vector<char>& out, std::string& mainPath)
{
    std::string folder;
    std::string file;
    // The two lowest bits of the key select the family, and with it the folder. In the shadow-map
    // family bit 14 (0x4000) also decides between the two vertex files.
    switch (key & 3) {
    case kFilterFamily:
        folder = "Filter";
        file = vertex ? "vs.fx" : GetFilterFileName(key);
        break;
    case kShadowMapFamily:
        folder = "ShadowMap";
        file = !vertex ? "ps_shadowmap.fx" : (key & (1u << 14)) ? "vs_shadowmap_blend.fx" : "vs_shadowmap.fx";
        break;
    case kRendererFamily:
        folder = "Renderer";
        file = vertex ? "shader_vs.fx" : "shader_ps.fx";
        break;
    default: return false;
    }
    // A filter key without a file name ends here with no message, before any file is touched.
    if (file.empty())
        return false;
    const std::string base = ShaderFolder() + "\\" + folder + "\\";
    mainPath = base + file;
    // A shader's source and the compiler's output beside it.
    constexpr std::uint32_t kMaxFileBytes = 16u << 20;
    std::vector<std::uint8_t> main;
    // mainPath is set before the first read, so the compile functions can name the file in their
    // own messages.
    if (::ReadWholeFile(mainPath, kMaxFileBytes, main) != EBoundedRead::Read)
        return usernotice::Error(Format(kReadFailed, mainPath));
    std::vector<std::uint8_t> output;
    const std::string outputPath = base + kOutputFile;
    if (::ReadWholeFile(outputPath, kMaxFileBytes, output) != EBoundedRead::Read)
        return usernotice::Error(Format(kReadFailed, outputPath));
    // The text of shader_vs_output.fx goes first, so the main source can use what it declares. The
    // closing zero comes last because CShaderImage::Compile expects it as the final byte.
    out.assign(output.begin(), output.end());
    out.insert(out.end(), main.begin(), main.end());
    out.push_back('\0');
    return true;
}

CVertexShader* CShaderManager::CompileVertexShader(std::uint32_t key, bool filter)
{
    std::vector<char> sources;
    std::string mainPath;
    if (!ReadSource(key, true, sources, mainPath))
        return nullptr;
    const std::string header = MakeVariantHeader(key);
    // The variant's header must stand before both source texts to affect them. Inserting at the
    // front keeps the zero at the end.
    sources.insert(sources.begin(), header.begin(), header.end());
    CShaderImage image;
    // The entry point is named vs in each vertex source, so only the file and the header differ
    // between variants.
    if (!image.Compile(sources, "vs", "vs_4_0")) {
        usernotice::Error(Format(kVertexCompileFailed, mainPath, image.GetError()));
        return nullptr;
    }
    return MakeVertexShader(image.GetCode(), filter);
}

CPixelShader* CShaderManager::CompilePixelShader(std::uint32_t key)
{
    std::vector<char> sources;
    std::string mainPath;
    if (!ReadSource(key, false, sources, mainPath))
        return nullptr;
    const std::string header = MakeVariantHeader(key);
    sources.insert(sources.begin(), header.begin(), header.end());
    CShaderImage image;
    // Unlike the vertex side, a failure here reports the source text with the error and writes
    // both to the debug log as well.
    if (!image.Compile(sources, "ps", "ps_4_0")) {
        // The whole text up to its first zero, as the compiler saw it.
        const std::string text = Format(kPixelCompileFailed, image.GetError(), std::string(sources.data()));
        usernotice::Error(text);
        WriteDebugLog(text);
        return nullptr;
    }
    return MakePixelShader(image.GetCode());
}

bool CShaderManager::SetupModelPass(IRenderParam& render, IDrawParam& draw, IShaderParam& params, bool alphaTest,
                                    float alphaReference, float specularPower)
{
    // The shaders are applied first, so a variant that cannot be obtained ends the pass before any
    // buffer is touched. alphaTest becomes part of the parameters and so of the pixel key.
    if (!ApplyShaders(graphengine::CShaderParam(params, alphaTest)))
        return false;
    // Shadow-map draws use buffers 5 to 8 and return from this branch; ordinary draws use 0 to 4
    // below.
    if (params.IsShadowMap()) {
        TConstants<5> transform;
        FillShadowTransform(render, draw, transform);
        if (!m_buffers[5].Update(transform.data(), m_engine))
            return false;
        // Bones are written only when the variant blends vertices. Buffer 6 has the size of buffer
        // 2, so the same scratch array in m_large serves both.
        if (params.GetVertexOperation() &&
            (!FillBoneRows(draw, m_large->bones) || !m_buffers[6].Update(m_large->bones.data(), m_engine)))
            return false;
        // With no instances the upload is skipped and buffer 7 keeps its earlier contents.
        if (draw.GetInstanceCount() >= 1 && (!FillShadowInstances(render, draw, m_large->shadowInstances) ||
                                              !m_buffers[7].Update(m_large->shadowInstances.data(), m_engine)))
            return false;
        if (alphaTest) {
            TConstants<8> reference;
            FillAlphaReference(alphaReference, reference);
            if (!m_buffers[8].Update(reference.data(), m_engine))
                return false;
        }
        // The slots are 0, 1 and 3; slot 2 is not touched. Buffers 6 and 7 are bound even when
        // this draw did not update them, the pixel buffer only with the alpha test.
        return m_buffers[5].BindVertex(0, m_engine) && m_buffers[6].BindVertex(1, m_engine) &&
               m_buffers[7].BindVertex(3, m_engine) && (!alphaTest || m_buffers[8].BindPixel(m_engine));
    }
    TConstants<0> scene;
    FillSceneConstants(render, scene);
    TConstants<1> drawValues;
    // The order of the conditions matters: drawValues is uploaded only after FillDrawConstants has
    // succeeded.
    if (!m_buffers[0].Update(scene.data(), m_engine) || !FillDrawConstants(render, draw, params, drawValues) ||
        !m_buffers[1].Update(drawValues.data(), m_engine))
        return false;
    if (params.GetVertexOperation() &&
        (!FillBoneRows(draw, m_large->bones) || !m_buffers[2].Update(m_large->bones.data(), m_engine)))
        return false;
    // As with the bones, the array is uploaded only if the filler accepted the draw; more than 64
    // instances fail the whole pass.
    if (draw.GetInstanceCount() >= 1 && (!FillInstanceBlocks(render, draw, params, m_large->instances) ||
                                          !m_buffers[3].Update(m_large->instances.data(), m_engine)))
        return false;
    TConstants<4> pixel;
    FillPixelConstants(render, draw, alphaReference, specularPower, pixel);
    if (!m_buffers[4].Update(pixel.data(), m_engine))
        return false;
    // Buffers 0 to 3 go to the vertex slots of the same number, whether or not this draw updated
    // the bone and instance buffers.
    for (int slot = 0; slot < 4; ++slot) {
        if (!m_buffers[std::size_t(slot)].BindVertex(slot, m_engine))
            return false;
    }
    return m_buffers[4].BindPixel(m_engine);
}

bool CShaderManager::FinishFilterPass(int width, int height, const void* filterValues)
{
    TConstants<9> transform;
    FillFilterTransform(width, height, transform);
    // The pointer carries no size, so filterValues must cover the 512 bytes of buffer 10; the
    // setup functions pass a whole TConstants<10>. Both uploads come before the first bind.
    return m_buffers[9].Update(transform.data(), m_engine) && m_buffers[10].Update(filterValues, m_engine) &&
           m_buffers[9].BindVertex(0, m_engine) && m_buffers[10].BindPixel(m_engine);
}

bool CShaderManager::SetupShadeOffPass(bool g, bool w, int taps, bool horizontal, int width, int height)
{
    graphengine::CShaderParam params;
    params.SetShadeOff(g, w, taps);
    // The sizes are checked before anything is bound, because the fillers divide by them.
    if (width < 1 || height < 1 || !ApplyShaders(params))
        return false;
    TConstants<10> rows;
    // The tap count is checked only here, so a count outside 0 to 32 fails after the shaders have
    // been bound.
    return FillShadeOffRows(w, taps, horizontal, width, height, rows) && FinishFilterPass(width, height, rows.data());
}

bool CShaderManager::SetupDOFPass(const int (&words)[6], const graphics::SGuardBand& depth)
{
    graphengine::CShaderParam params;
    params.SetDOF();
    // Words 4 and 5 are the target's width and height, and word 4 also enters the values of
    // FillDOFConstants.
    if (words[4] < 1 || words[5] < 1 || !ApplyShaders(params))
        return false;
    TConstants<10> values;
    FillDOFConstants(words, depth, values);
    return FinishFilterPass(words[4], words[5], values.data());
}

bool CShaderManager::SetupSSAOPass(const int (&words)[13], const graphics::SGuardBand& depth,
                                   const graphics::SGuardBand& target)
{
    graphengine::CShaderParam params;
    params.SetSSAO();
    // Words 11 and 12 are the target's size for buffer 9; FillSSAOConstants does not read them.
    if (words[11] < 1 || words[12] < 1 || !ApplyShaders(params))
        return false;
    TConstants<10> values;
    FillSSAOConstants(words, depth, target, values);
    return FinishFilterPass(words[11], words[12], values.data());
}

bool CShaderManager::SetupBicubicPass(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight)
{
    graphengine::CShaderParam params;
    params.SetBicubic();
    if (targetWidth < 1 || targetHeight < 1 || sourceWidth < 1 || sourceHeight < 1 || !ApplyShaders(params))
        return false;
    TConstants<10> values;
    // The tap offsets depend on the source size and the vertex transform on the target size.
    // Enlarging 640 x 360 to 1280 x 720 steps by 1/640 in the source while positions scale by
    // 2/1280.
    FillBicubicConstants(sourceWidth, sourceHeight, values);
    return FinishFilterPass(targetWidth, targetHeight, values.data());
}

} // namespace graphengined3d11
