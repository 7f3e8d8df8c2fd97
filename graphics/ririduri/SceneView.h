#pragma once

#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/viewtrans/ViewTransition.h"

namespace ririduri {

// What one frame draws: the current list, the saved list (the picture of
// the last frame before a transition) and the transition that blends them.
// A view is drawn at most once per build.
class CSceneView {
public:
    CSceneView() = default;
    virtual ~CSceneView();
    CSceneView(const CSceneView&) = delete;
    CSceneView& operator=(const CSceneView&) = delete;

    // Prepares the current list, and the saved list while a transition
    // runs (emptying it otherwise). Without a transition nothing is built.
    // With keepCurrent, a successful build ends with the saved list made
    // copies of the current one (CDrawSpriteList::CopyFrom), whose state
    // the current list's prepare took on its way.
    bool Build(IGraphEngine* engine, const common::CRect& view, bool keepCurrent = false);
    // The current list over a cleared target, or both lists through the
    // running transition; nothing when not built since the last draw.
    bool Draw(IGraphEngine* engine);
    // Drops the vertex buffers, the transition and every sprite.
    void Clear();
    // Empties the saved list, and lets go of every state kept for it.
    void ClearSavedList();

    // Takes over the caller's reference.
    void SetTransition(IViewTransition* transition);
    IViewTransition* GetTransition() const { return m_transition; }
    CDrawSpriteList& GetCurrentList() { return m_current; }
    CDrawSpriteList& GetSavedList() { return m_saved; }
    bool IsBuilt() const { return m_built; }

private:
    bool DrawTransition(IGraphEngine* engine);

    bool m_built = false;
    CDrawSpriteList m_current;
    CDrawSpriteList m_saved;
    // The current list's state as its last keeping prepare took it.
    CSpriteSnapshot m_taken;
    IViewTransition* m_transition = nullptr;
};

} // namespace ririduri
