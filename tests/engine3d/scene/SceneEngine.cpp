/*
 * Wraps a real engine so that tests can compare the exact order of its calls. The logged calls are
 * written as text to one shared log and then forwarded, and the objects it creates come back in
 * wrappers that write to the same log, so engine and resource calls stay in sequence. Names join a
 * kind with a running number, which makes expected logs depend on the order of creation. Render
 * target creation and the model shader setup can also be made to fail on request.
 */
#include "tests/engine3d/scene/SceneEngine.h"

#include "foundation/common/InterfacePtr.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"

#include <algorithm>
#include <bit>
#include <sstream>

namespace scenetest {

namespace {

std::string Flag(bool clamp)
{
    return clamp ? "clamp" : "wrap";
}

// The wrappers keep the engine double alive, so that a resource released
// after the test's engine reference still has a log to write to.
template <class Base>
class TLogged : public common::SuicideRefCounter<Base> {
public:
    // Takes over the caller's reference to inner, which the destructor releases.
    TLogged(Base* inner, std::string name, CSceneEngine& engine) : m_inner(inner), m_name(std::move(name)), m_engine(engine)
    {
        m_engine.AddRef();
    }

protected:
    ~TLogged() override
    {
        if (m_inner)
            m_inner->Release();
        // Goes last, because this may be the final reference to the engine, and the inner resource
        // should be gone before it.
        m_engine.Release();
    }

    // Joins name and call with a dot, as in "rt2.Begin"; engine calls have no such prefix.
    void Log(const std::string& call) { m_engine.log.push_back(m_name + "." + call); }

    Base* m_inner;
    std::string m_name;
    CSceneEngine& m_engine;
};

// Serves plain textures and render targets alike, so a bind reads the same for both. The using
// line for Create is needed because the override below would otherwise hide any other Create of
// Base.
template <class Base>
class TLoggedTexture : public TLogged<Base> {
public:
    using TLogged<Base>::TLogged;
    using Base::Create;

    bool Create(ISurface* surface, bool mipmaps) override
    {
        // The cast starts the lookup in ITexture, so the surface overload is found even where Base
        // declares a Create of its own.
        return static_cast<ITexture*>(this->m_inner)->Create(surface, mipmaps);
    }
    void Clear() override { this->m_inner->Clear(); }
    bool IsCreated() override { return this->m_inner->IsCreated(); }
    bool HasColor() override { return this->m_inner->HasColor(); }
    bool HasAlpha() override { return this->m_inner->HasAlpha(); }
    int GetWidth() override { return this->m_inner->GetWidth(); }
    int GetHeight() override { return this->m_inner->GetHeight(); }
    int GetImageWidth() override { return this->m_inner->GetImageWidth(); }
    int GetImageHeight() override { return this->m_inner->GetImageHeight(); }
    bool Bind(int stage, int filter, int unused, bool clamp) override
    {
        // The third argument is forwarded but left out of the text. The call needs this-> because
        // the base class depends on the template parameter.
        this->Log("Bind(" + std::to_string(stage) + "," + std::to_string(filter) + "," + Flag(clamp) + ")");
        return this->m_inner->Bind(stage, filter, unused, clamp);
    }
};

class CLoggedRenderTexture final : public TLoggedTexture<IRenderTexture> {
public:
    using TLoggedTexture<IRenderTexture>::TLoggedTexture;

    bool Create(int width, int height, int third, int kind, int multisampleLevel, bool sixth) override
    {
        // The argument third is not logged: Create(32, 24, 1, 1, 0, true) reads
        // "Create(32,24,1,0,1)", where the first 1 after the sizes is kind.
        std::ostringstream call;
        call << "Create(" << width << "," << height << "," << kind << "," << multisampleLevel << "," << sixth << ")";
        Log(call.str());
        // The count covers all targets of the engine, refused ones too, and rises before the
        // comparison: counted from 0, failingTargetCreation = 2 refuses the second Create. The
        // predicate may be empty, hence the test before its call. A refused creation is already in
        // the log but never reaches the inner target.
        if (++m_engine.targetCreations == m_engine.failingTargetCreation ||
            (m_engine.refusesTarget && m_engine.refusesTarget(width, height, kind)))
            return false;
        return m_inner->Create(width, height, third, kind, multisampleLevel, sixth);
    }
    using TLoggedTexture<IRenderTexture>::Create;
    // The comma operator logs first and returns the inner result, so a call that fails is logged
    // as well.
    bool Begin() override { return Log("Begin"), m_inner->Begin(); }
    bool End() override { return Log("End"), m_inner->End(); }
    bool Unbind(int stage) override { return Log("Unbind(" + std::to_string(stage) + ")"), m_inner->Unbind(stage); }
    // Silent, so a test can read a frame back without changing the log it compares.
    bool CopyToSurface(ISurface* surface) override { return m_inner->CopyToSurface(surface); }
};

class CLoggedViewport final : public TLogged<IViewport> {
public:
    using TLogged<IViewport>::TLogged;

    bool Apply() override { return Log("Apply"), m_inner->Apply(); }
    bool Restore() override { return Log("Restore"), m_inner->Restore(); }
    int GetX() override { return m_inner->GetX(); }
    int GetY() override { return m_inner->GetY(); }
    int GetWidth() override { return m_inner->GetWidth(); }
    int GetHeight() override { return m_inner->GetHeight(); }
    float GetMinDepth() override { return m_inner->GetMinDepth(); }
    float GetMaxDepth() override { return m_inner->GetMaxDepth(); }
    // The depth range is forwarded but not logged, so entries read like "vp7.Set(8,2,64,48)".
    void Set(int x, int y, int width, int height, float minDepth, float maxDepth) override
    {
        std::ostringstream call;
        call << "Set(" << x << "," << y << "," << width << "," << height << ")";
        Log(call.str());
        m_inner->Set(x, y, width, height, minDepth, maxDepth);
    }
};

class CLoggedVertexBuffer final : public TLogged<IVertexBuffer> {
public:
    using TLogged<IVertexBuffer>::TLogged;

    bool Create(int vertexCount, const int* codes, int codeCount, bool keepFlag) override
    {
        Log("Create(" + std::to_string(vertexCount) + ")");
        return m_inner->Create(vertexCount, codes, codeCount, keepFlag);
    }
    bool CreateWithData(int vertexCount, const int* codes, int codeCount, const void* data) override
    {
        Log("CreateWithData(" + std::to_string(vertexCount) + ")");
        return m_inner->CreateWithData(vertexCount, codes, codeCount, data);
    }
    void Clear() override { m_inner->Clear(); }
    bool IsCreated() override { return m_inner->IsCreated(); }
    // Map is logged and Unmap is not, so refilling a buffer shows as a single entry.
    void* Map() override { return Log("Map"), m_inner->Map(); }
    bool Unmap() override { return m_inner->Unmap(); }
    int GetVertexCount() override { return m_inner->GetVertexCount(); }
    bool Bind() override { return m_inner->Bind(); }
    bool DrawTriangles(int firstVertex, int triangleCount) override
    {
        Log("DrawTriangles(" + std::to_string(firstVertex) + "," + std::to_string(triangleCount) + ")");
        return m_inner->DrawTriangles(firstVertex, triangleCount);
    }
    // The first three arguments are passed on but not logged; "DrawIndexed(0,1)" means one
    // triangle from index 0.
    bool DrawIndexedTriangles(int unused1, int unused2, int unused3, int firstIndex, int triangleCount) override
    {
        Log("DrawIndexed(" + std::to_string(firstIndex) + "," + std::to_string(triangleCount) + ")");
        return m_inner->DrawIndexedTriangles(unused1, unused2, unused3, firstIndex, triangleCount);
    }
    // Logged as "Draw", not under the method's name; expected logs must use the short form.
    bool DrawStrip() override { return Log("Draw"), m_inner->DrawStrip(); }
    bool DrawLines() override { return Log("DrawLines"), m_inner->DrawLines(); }
    bool DrawIndexedInstanced(int unused1, int unused2, int unused3, int firstIndex, int triangleCount,
                              int instanceCount) override
    {
        Log("DrawInstanced(" + std::to_string(firstIndex) + "," + std::to_string(triangleCount) + "," +
            std::to_string(instanceCount) + ")");
        return m_inner->DrawIndexedInstanced(unused1, unused2, unused3, firstIndex, triangleCount, instanceCount);
    }
    bool IsFilled() override { return m_inner->IsFilled(); }
};

class CLoggedIndexBuffer final : public TLogged<IIndexBuffer> {
public:
    using TLogged<IIndexBuffer>::TLogged;

    // Silent, unlike CreateWithData below, which also logs the index width: three short indices
    // read "CreateWithData(3,16)".
    bool Create(int count, bool indices32) override { return m_inner->Create(count, indices32); }
    bool CreateWithData(int count, bool indices32, const void* data) override
    {
        Log("CreateWithData(" + std::to_string(count) + (indices32 ? ",32)" : ",16)"));
        return m_inner->CreateWithData(count, indices32, data);
    }
    void Clear() override { m_inner->Clear(); }
    bool IsFilled() override { return m_inner->IsFilled(); }
    void* Map() override { return m_inner->Map(); }
    bool Unmap() override { return m_inner->Unmap(); }
    bool IsCreated() override { return m_inner->IsCreated(); }
    int GetCount() override { return m_inner->GetCount(); }
    bool Is16Bit() override { return m_inner->Is16Bit(); }
    bool Bind() override { return Log("Bind"), m_inner->Bind(); }
};

template <class Wrapper, class Inner>
Wrapper* Wrap(Inner* inner, std::string name, CSceneEngine& engine)
{
    // A null from the inner engine stays null, so callers see the failure as they would without
    // the wrapper. The number in the name is spent all the same.
    return inner ? new Wrapper(inner, std::move(name), engine) : nullptr;
}

// Some pass parameters carry a float's bits in an int. Reading the bits back turns 1065353216 into
// "1", and the stream prints 0.5 as "0.5" where std::to_string would give "0.500000".
std::string AsFloat(int bits)
{
    std::ostringstream text;
    text << std::bit_cast<float>(bits);
    return text.str();
}

// A picture's guard band as " depth 32x24+2" (what, width, height,
// margin), nothing without a margin.
std::string Band(const char* what, const graphics::SGuardBand& band)
{
    return band.margin == 0 ? std::string()
                            : std::string(" ") + what + " " + std::to_string(band.width) + "x" +
                                  std::to_string(band.height) + "+" + std::to_string(band.margin);
}

} // namespace

std::string CSceneEngine::NextName(const char* kind)
{
    // One counter serves all kinds, so numbers are not per kind: two targets, then two vertex
    // buffers, give rt1, rt2, vb3, vb4. Creating one more object early in a test shifts every
    // later name.
    return kind + std::to_string(++m_objects);
}

ITexture* CSceneEngine::Logged(ITexture* inner, const std::string& name)
{
    // Takes over the reference to inner. A name of the caller's own spends no number, so later
    // names do not shift.
    return Wrap<TLoggedTexture<ITexture>>(inner, name, *this);
}

IIndexBuffer* CSceneEngine::CreateIndexBuffer()
{
    return Wrap<CLoggedIndexBuffer>(m_inner.CreateIndexBuffer(), NextName("ib"), *this);
}

IRenderTexture* CSceneEngine::CreateRenderTexture()
{
    return Wrap<CLoggedRenderTexture>(m_inner.CreateRenderTexture(), NextName("rt"), *this);
}

ITexture* CSceneEngine::CreateTexture()
{
    return Logged(m_inner.CreateTexture(), NextName("tex"));
}

IVertexBuffer* CSceneEngine::CreateVertexBuffer()
{
    return Wrap<CLoggedVertexBuffer>(m_inner.CreateVertexBuffer(), NextName("vb"), *this);
}

IViewport* CSceneEngine::CreateViewport()
{
    return Wrap<CLoggedViewport>(m_inner.CreateViewport(), NextName("vp"), *this);
}

bool CSceneEngine::ClearWithDepth(std::uint32_t colour, float unused)
{
    std::ostringstream call;
    // Hex without prefix or leading zeros: 0x00FF0000 reads "ff0000".
    call << "ClearWithDepth(" << std::hex << colour << ")";
    log.push_back(call.str());
    return m_inner.ClearWithDepth(colour, unused);
}

bool CSceneEngine::SetupTransformedSpriteDraw(bool useTexture, bool vertexColor, bool vertexAlpha, bool textureAlpha,
                                              bool useBackBufferSize, std::uint32_t mulColor)
{
    std::ostringstream call;
    // The five flags print as adjacent digits in parameter order, so "10010" means useTexture and
    // textureAlpha. Hex is switched on only for the colour.
    call << "SetupTransformedSpriteDraw(" << useTexture << vertexColor << vertexAlpha << textureAlpha
         << useBackBufferSize << "," << std::hex << mulColor << ")";
    log.push_back(call.str());
    return m_inner.SetupTransformedSpriteDraw(useTexture, vertexColor, vertexAlpha, textureAlpha, useBackBufferSize,
                                              mulColor);
}

bool CSceneEngine::SetBlendMode(int mode)
{
    log.push_back("SetBlendMode(" + std::to_string(mode) + ")");
    return m_inner.SetBlendMode(mode);
}

bool CSceneEngine::SetAlphaTest(int setting, int reference)
{
    log.push_back("SetAlphaTest(" + std::to_string(setting) + "," + std::to_string(reference) + ")");
    return m_inner.SetAlphaTest(setting, reference);
}

bool CSceneEngine::SetDepthTest(bool on)
{
    log.push_back(std::string("SetDepthTest(") + (on ? "on" : "off") + ")");
    return m_inner.SetDepthTest(on);
}

bool CSceneEngine::SetColorWrite(bool on)
{
    log.push_back(std::string("SetColorWrite(") + (on ? "on" : "off") + ")");
    return m_inner.SetColorWrite(on);
}

bool CSceneEngine::SetBlendCompose(EBlendCompose compose)
{
    // The enum goes into the log as its number, so reordering its values would change the text.
    log.push_back("SetBlendCompose(" + std::to_string(int(compose)) + ")");
    return m_inner.SetBlendCompose(compose);
}

bool CSceneEngine::SetDepthWrite(bool on)
{
    log.push_back(std::string("SetDepthWrite(") + (on ? "on" : "off") + ")");
    return m_inner.SetDepthWrite(on);
}

bool CSceneEngine::SetupModelShader(IRenderParam* renderParams, IDrawParam* drawParams, IShaderParam* shaderParam)
{
    // Only the name goes into the log; the parameters are kept in lastModelShader, which each call
    // overwrites.
    log.push_back("SetupModelShader");
    SModelShaderCall& call = lastModelShader;
    call.level = shaderParam->GetLevel();
    call.mode = shaderParam->GetKind();
    call.vertexOperation = shaderParam->GetVertexOperation() != 0;
    call.drawInstancing = shaderParam->GetDrawInstancing() != 0;
    call.softFogEdge = shaderParam->GetSoftFogEdge() != 0;
    call.skinning = drawParams->GetSkinning();
    call.screenAlphaMultiply = drawParams->GetScreenAlphaMultiply();
    call.lighting = drawParams->GetLighting();
    // The matrices are copied, not pointed to, so that a test can still compare them after the
    // caller has changed or freed its own.
    std::copy_n(drawParams->GetWorldMatrix(), 16, call.world.m);
    std::copy_n(renderParams->GetViewMatrix(), 16, call.view.m);
    std::copy_n(renderParams->GetProjectionMatrix(), 16, call.projection.m);
    // With modelShaderAnswer false the inner engine is not called, yet the log entry and the
    // copied parameters are there to check.
    return modelShaderAnswer && m_inner.SetupModelShader(renderParams, drawParams, shaderParam);
}

bool CSceneEngine::SetupShadeOffPass(int g, int w, int taps, int horizontal, int width, int height)
{
    std::ostringstream call;
    // Any nonzero horizontal reads as "across", zero as "down".
    call << "SetupShadeOffPass(" << g << "," << w << "," << taps << "," << (horizontal ? "across" : "down") << ","
         << width << "," << height << ")";
    log.push_back(call.str());
    return m_inner.SetupShadeOffPass(g, w, taps, horizontal, width, height);
}

bool CSceneEngine::SetupDOFPass(int a1, int a2, int a3, int a4, int a5, int a6, const graphics::SGuardBand& depth)
{
    // Only a2, a3 and a4 hold float bits; the others are plain integers. A depth picture without a
    // margin adds nothing, giving "SetupDOFPass(0,2,3,0.5,32,24)".
    log.push_back("SetupDOFPass(" + std::to_string(a1) + "," + AsFloat(a2) + "," + AsFloat(a3) + "," + AsFloat(a4) +
                  "," + std::to_string(a5) + "," + std::to_string(a6) + Band("depth", depth) + ")");
    return m_inner.SetupDOFPass(a1, a2, a3, a4, a5, a6, depth);
}

bool CSceneEngine::SetupSSAOPass(const int* words, const graphics::SGuardBand& depth,
                                 const graphics::SGuardBand& target)
{
    // The array must hold 13 words: 0 and 1 are integers, 2 to 10 float bits, 11 and 12 integers
    // again. Printing one as the wrong type would give a meaningless number, so these ranges must
    // follow the layout the callers fill.
    std::string call = "SetupSSAOPass(" + std::to_string(words[0]) + "," + std::to_string(words[1]);
    for (int i = 2; i < 11; ++i)
        call += "," + AsFloat(words[i]);
    call += "," + std::to_string(words[11]) + "," + std::to_string(words[12]) + Band("depth", depth) +
            Band("target", target) + ")";
    log.push_back(call);
    return m_inner.SetupSSAOPass(words, depth, target);
}

bool CSceneEngine::EndEffectPass()
{
    log.push_back("EndEffectPass");
    return m_inner.EndEffectPass();
}

CallLog Filtered(const CallLog& log, const std::string& prefix)
{
    CallLog out;
    // Searching backwards from position 0 can match only at the start of the call. Since "rt1"
    // also matches "rt10.Begin", a single object is picked out by including the dot, "rt1."; the
    // order of the log is kept.
    for (const std::string& call : log)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

} // namespace scenetest
