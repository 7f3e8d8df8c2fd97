/*
 * Prepares the graph engine for one model draw at a time. Draw turns the draw, the render state
 * and the quality into switches, sets up the engine's shader from them, and then binds the
 * textures that shader reads. The first step to fail ends the call with false, and whatever was
 * set before it stays set. The engine is held by reference and is used once more on destruction,
 * so it has to outlive this object.
 */
#include "engine3d/scene/Shader.h"

#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"

namespace sealengine {

namespace {

// The stage of the depth map that soft fog edges read.
constexpr int kDepthMapStage = 6;

} // namespace

CShader::CShader(IGraphEngine& engine) : m_engine(engine), m_highLevel(engine.SupportsFilterPass()) {}

CShader::~CShader()
{
    End();
}

bool CShader::End()
{
    return m_engine.EndEffectPass();
}

bool CShader::Draw(IDrawParam& draw, IRenderParam& render, const SShaderQuality& quality)
{
    CShaderParam switches;
    if (!switches.Setup(draw, render, quality, m_highLevel))
        return false;
    if (!m_engine.SetupModelShader(&render, &draw, &switches))
        return false;
    if (!BindTextures(draw, render))
        return false;
    // The depth map has a stage of its own, above the 0 to 4 that BindTextures fills. Soft edges
    // without a depth map count as a failed draw.
    if (switches.softFogEdge) {
        IRenderTexture* depth = render.GetDepthMap();
        if (!depth || !depth->Bind(kDepthMapStage, 0, 0, true))
            return false;
    }
    return true;
}

// For example, 4 requested with a maximum of 8 gives 3, and 2 requested with a maximum of 2 gives
// 1.
int CShader::FilterLevel(int requested, bool anisotropy, int maxAnisotropy)
{
    if (requested < 2)
        return requested;
    if (!anisotropy)
        return 1;
    if (requested > 4)
        return requested;
    // The highest level up to the requested one that the maximum allows:
    // 2 needs 4, 3 needs 8 and 4 needs 16.
    int allowed = maxAnisotropy >= 16 ? 4 : maxAnisotropy >= 8 ? 3 : maxAnisotropy >= 4 ? 2 : 1;
    return requested < allowed ? requested : allowed;
}

bool CShader::BindTextures(IDrawParam& draw, IRenderParam& render)
{
    const int filter = FilterLevel(render.GetTextureFilter(), m_engine.SupportsAnisotropy(),
                                   m_engine.GetMaxAnisotropy());
    struct SStage {
        ITexture* texture;
        int address;
    };
    const SStage stages[] = {
        {draw.GetTexture(), draw.GetTextureAddress0()},
        {draw.GetLightMapTexture(), draw.GetTextureAddress6()},
        {draw.GetNormalTexture(), draw.GetTextureAddress2()},
        {draw.GetOverlapTexture1(), draw.GetTextureAddress1()},
        {draw.GetOverlapTexture2(), draw.GetTextureAddress3()},
    };
    // The place in the array is the stage number. A null texture is skipped and leaves its stage
    // untouched.
    for (int stage = 0; stage < 5; ++stage) {
        const SStage& s = stages[stage];
        if (s.texture && !s.texture->Bind(stage, filter, 0, s.address != 0))
            return false;
    }
    return true;
}

} // namespace sealengine
