/*
 * Owns one offscreen render target and passes begin, end and bind calls on to it. Create replaces
 * any former target, and the recorded size and m_created are set only once the engine has accepted
 * the new one.
 */
#include "engine3d/scene/RenderTargetHolder.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/scene/SceneTexts.h"

namespace sealengine {

bool RenderTargetHolder::Create(int width, int height, int format, int multisample, int keep, IGraphEngine& engine)
{
    Release();
    IRenderTexture* target = engine.CreateRenderTexture();
    if (!target)
        return false;
    m_target.Reset(target);
    // On refusal the target stays held until the next Create or Release, with its sizes at 0;
    // IsCreated tells the two states apart.
    if (!target->Create(width, height, 1, format, multisample, keep != 0)) {
        ReportError(texts::kRenderTargetFailed);
        return false;
    }
    m_width = width;
    m_height = height;
    m_multisample = multisample;
    m_keep = keep;
    m_created = true;
    return true;
}

void RenderTargetHolder::Release()
{
    // Cleared while the pointer is still held, as it cannot be reached after the release.
    if (IRenderTexture* target = m_target.Get())
        target->Clear();
    m_target.Release();
    m_width = m_height = m_multisample = m_keep = 0;
    m_created = false;
}

// Without a target Begin fails while End succeeds, so a caller may call End after a Begin that
// found none.
bool RenderTargetHolder::Begin()
{
    IRenderTexture* target = m_target.Get();
    return target && target->Begin();
}

bool RenderTargetHolder::End()
{
    IRenderTexture* target = m_target.Get();
    return !target || target->End();
}

bool RenderTargetHolder::BindTexture()
{
    IRenderTexture* target = m_target.Get();
    return target && target->Bind(0, 1, 0, true);
}

bool RenderTargetHolder::Unbind()
{
    IRenderTexture* target = m_target.Get();
    return target && target->Unbind(0);
}

} // namespace sealengine
