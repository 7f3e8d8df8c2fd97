#pragma once

#include "foundation/graphics/GraphEngine.h"

namespace sealengine {

// A graph plug-in that draws nothing and only notes the start of each of
// the engine's frames (the prepare step that every frame and every capture
// begins with), so that what is drawn several times within one frame can
// tell that frame from the next. The engine holds plug-ins uncounted: the
// owner keeps the engine alive while watching, and Stop (or the end) takes
// the watch off.
class CFrameStartWatch final : public IGraphPlugin {
public:
    CFrameStartWatch() = default;
    ~CFrameStartWatch() { Stop(); }
    CFrameStartWatch(const CFrameStartWatch&) = delete;
    CFrameStartWatch& operator=(const CFrameStartWatch&) = delete;

    // Watches the engine's frames from now on; false, watching none, when
    // the engine takes no plug-in.
    bool Watch(IGraphEngine& engine);
    void Stop();
    // Whether a frame began since the last call: true also before the
    // first and whenever no engine is watched.
    bool TakeStarted();

    bool Prepare() override
    {
        m_started = true;
        return true;
    }
    bool Draw() override { return true; }
    void ReleaseResources() override {}
    bool WantsToDraw() override { return false; }

private:
    IGraphEngine* m_engine = nullptr;
    bool m_started = true;
};

} // namespace sealengine
