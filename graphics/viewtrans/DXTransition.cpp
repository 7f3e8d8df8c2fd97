/*
 * Runs a transition between two pictures, each drawn into its own render target and then combined
 * by an effect. The order is Prepare, Begin, both targets filled between their begin and end
 * calls, Draw for each frame, and End. Calls out of order return false.
 */
#include "graphics/viewtrans/DXTransition.h"

#include "graphics/viewtrans/TransitionTable.h"

namespace viewtrans {

namespace {
constexpr int kRenderKindRgba8 = 1;
constexpr std::uint32_t kTransparentBlack = 0x00000000;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
} // namespace

IViewTransition* CreateViewTransition()
{
    return new CDXTransition();
}

CDXTransition::~CDXTransition()
{
    // The effect goes first, then the targets, and last the engine that made them.
    End();
    ReleaseTargets();
    if (m_engine)
        m_engine->Release();
}

bool CDXTransition::Prepare(IGraphEngine* engine, int width, int height, int option)
{
    // An unchanged request keeps the targets and leaves a running effect alone.
    if (m_prepared && width == m_width && height == m_height && option == m_option)
        return true;
    End();
    // Cleared before anything can fail, so after a failed Prepare Begin refuses and the next
    // Prepare cannot take the early return.
    m_prepared = false;
    m_option = 0;
    if (!engine)
        return false;
    // The first engine is kept with a reference; later calls make their targets with it, whichever
    // engine they pass.
    if (!m_engine) {
        m_engine = engine;
        m_engine->AddRef();
    }
    if (!MakeTarget(m_first, width, height) || !MakeTarget(m_second, width, height))
        return false;
    m_width = width;
    m_height = height;
    m_option = option;
    m_prepared = true;
    return true;
}

bool CDXTransition::MakeTarget(IRenderTexture*& target, int width, int height)
{
    if (target)
        target->Release();
    target = m_engine->CreateRenderTexture();
    if (!target)
        return false;
    // The option only decides whether the targets are made again; the
    // samples follow the engine's own anti-aliasing level.
    if (!target->Create(width, height, 1, kRenderKindRgba8, m_engine->GetAntiAliasLevel(), true)) {
        // Set to null after the release so that neither the next Prepare nor the destructor
        // releases it again.
        target->Release();
        target = nullptr;
        return false;
    }
    return true;
}

void CDXTransition::ReleaseTargets()
{
    if (m_first)
        m_first->Release();
    if (m_second)
        m_second->Release();
    m_first = nullptr;
    m_second = nullptr;
}

bool CDXTransition::Begin(int type)
{
    // Without targets of a successful Prepare an effect would draw from
    // nothing, so Begin waits for one.
    if (!m_prepared || m_running || m_effect)
        return false;
    m_effect = MakeTransitionEffect(type);
    if (!m_effect)
        return false;
    if (!m_effect->Init(m_engine, m_width, m_height)) {
        // End does nothing until m_running is set, so whatever a failed Init did create has to be
        // released here.
        m_effect->ReleaseResources();
        m_effect.reset();
        return false;
    }
    m_running = true;
    return true;
}

bool CDXTransition::End()
{
    if (!m_running)
        return false;
    // The result is reported only after the state is reset, so a failed release does not block the
    // next Begin.
    const bool released = m_effect ? m_effect->ReleaseResources() : true;
    m_effect.reset();
    m_running = false;
    return released;
}

bool CDXTransition::BeginTarget(IGraphEngine* engine, IRenderTexture* target)
{
    if (!m_running || !target || !engine)
        return false;
    if (!target->Begin())
        return false;
    // Comes after the target's Begin so that the clear applies to that target and not to the one
    // bound before.
    engine->ClearWithDepth(kTransparentBlack, 1.0f);
    return true;
}

bool CDXTransition::EndTarget(IRenderTexture* target)
{
    return m_running && target && target->End();
}

bool CDXTransition::BeginFirstTarget(IGraphEngine* engine)
{
    return BeginTarget(engine, m_first);
}

bool CDXTransition::EndFirstTarget()
{
    return EndTarget(m_first);
}

bool CDXTransition::BeginSecondTarget(IGraphEngine* engine)
{
    return BeginTarget(engine, m_second);
}

bool CDXTransition::EndSecondTarget()
{
    return EndTarget(m_second);
}

bool CDXTransition::Draw(IGraphEngine* engine)
{
    if (!m_running || !m_effect || !engine)
        return false;
    engine->ClearWithDepth(kOpaqueBlack, 1.0f);
    return m_effect->Draw(engine, m_first, m_second, m_progress);
}

} // namespace viewtrans
