#pragma once

class IInputEngine;
class IMainWindow;

namespace partsengine {

// The main system's services the parts ask for many times a frame (the main
// window for the view's size and scale, the input engine for the cursor),
// looked up once while a frame's update runs: the main system answers each
// ask by comparing the identifier with its services in turn. The engine's
// update holds one; one made inside another keeps what the outer one found.
// The main system replaces none of them while the parts update.
class CFrameServices {
public:
    CFrameServices();
    ~CFrameServices();
    CFrameServices(const CFrameServices&) = delete;
    CFrameServices& operator=(const CFrameServices&) = delete;

    // What the frame's look-up found while one is held, else asked now;
    // null while the main system has none.
    static IMainWindow* GetMainWindow();
    static IInputEngine* GetInputEngine();

private:
    bool m_outer;
};

} // namespace partsengine
