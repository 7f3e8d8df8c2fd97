/*
 * Blurs a texture by drawing the same quad twice, with target A as the output of the first pass
 * and the input of the second. Create has to succeed before Run, which uses the stored flags and
 * taps for both passes and stops at the first call that fails.
 */
#include "engine3d/scene/BlurBuffer.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/scene/SceneTexts.h"

namespace sealengine {

bool CBlurBuffer::Create(int format, int width, int height, int taps, IGraphEngine& engine, bool g, bool w)
{
    // Lets Create be called again for another size without keeping the old targets.
    Release();
    if (!m_targetA.Create(width, height, format, 0, 0, engine) || !m_targetB.Create(width, height, format, 0, 0, engine)) {
        ReportError(texts::kBlurTargetsFailed);
        return false;
    }
    if (!m_quad.Create(0.0f, 0.0f, engine, static_cast<float>(width), static_cast<float>(height)))
        return false;
    m_g = g;
    m_w = w;
    m_taps = taps;
    return true;
}

void CBlurBuffer::Release()
{
    m_targetA.Release();
    m_targetB.Release();
    m_quad.Release();
}

bool CBlurBuffer::Run(IGraphEngine& engine, ITexture* source, int width, int height)
{
    if (!source)
        return false;
    // Each pass replaces its target's content, so depth and blending are off; they stay off after
    // Run.
    if (!engine.SetDepthTest(false) || !engine.SetDepthWrite(false) || !engine.SetBlendMode(0))
        return false;
    if (!engine.SetupShadeOffPass(m_g, m_w, m_taps, 1, width, height))
        return false;
    if (!m_targetA.Begin() || !source->Bind(0, 1, 0, true) || !m_quad.Draw() || !m_targetA.End())
        return false;
    if (!engine.EndEffectPass())
        return false;
    if (!engine.SetupShadeOffPass(m_g, m_w, m_taps, 0, width, height))
        return false;
    // Target A can be read here because its own pass has ended. It is unbound at the end so that
    // the next Run can draw into it again.
    if (!m_targetA.BindTexture() || !m_targetB.Begin() || !m_quad.Draw() || !m_targetB.End() || !m_targetA.Unbind())
        return false;
    return engine.EndEffectPass();
}

} // namespace sealengine
