/*
 * Builds and draws a frame's sprites when a transition is set, either plainly or blended with the
 * saved list. Build writes the vertices and sets m_built; Draw does its work only with that flag
 * set and clears it after a complete draw, so each frame needs its own Build.
 */
#include "graphics/ririduri/SceneView.h"

namespace ririduri {

CSceneView::~CSceneView()
{
    Clear();
}

void CSceneView::SetTransition(IViewTransition* transition)
{
    // Setting the same object again is sound as long as the caller passes a reference of its own,
    // which replaces the one released here.
    if (m_transition)
        m_transition->Release();
    m_transition = transition;
}

void CSceneView::Clear()
{
    m_current.ReleaseVertexBuffers();
    m_saved.ReleaseVertexBuffers();
    SetTransition(nullptr);
    m_built = false;
    ClearSavedList();
    m_current.Clear();
}

void CSceneView::ClearSavedList()
{
    m_saved.Clear();
    m_taken.Clear();
}

bool CSceneView::Build(IGraphEngine* engine, const common::CRect& view, bool keepCurrent)
{
    m_built = false;
    if (!m_transition) {
        // No Prepare runs on this path to fill m_taken, so the state is read from the current list
        // itself. m_built stays false and Draw does nothing.
        if (keepCurrent)
            m_saved.CopyFrom(m_current);
        return true;
    }
    if (!m_current.Prepare(view, engine, keepCurrent ? &m_taken : nullptr))
        return false;
    if (m_transition->IsRunning()) {
        if (!m_saved.Prepare(view, engine))
            return false;
    } else {
        m_saved.Recycle();
    }
    if (keepCurrent)
        m_saved.CopyFrom(m_taken);
    m_built = true;
    return true;
}

bool CSceneView::Draw(IGraphEngine* engine)
{
    if (!m_transition || !m_built)
        return true;
    if (m_transition->IsRunning()) {
        if (!DrawTransition(engine))
            return false;
    } else {
        engine->ClearWithDepth(0x00000000, 1.0f);
        if (!m_current.Draw(engine))
            return false;
    }
    m_built = false;
    return true;
}

bool CSceneView::DrawTransition(IGraphEngine* engine)
{
    // The saved list fills the second target and the current list the first before the transition
    // draws from them; the && chain fixes this order and stops at the first failure.
    return m_transition->BeginSecondTarget(engine) && m_saved.Draw(engine) && m_transition->EndSecondTarget() &&
           m_transition->BeginFirstTarget(engine) && m_current.Draw(engine) && m_transition->EndFirstTarget() &&
           m_transition->Draw(engine);
}

} // namespace ririduri
