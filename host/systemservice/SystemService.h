#pragma once

#include "foundation/debuglog/FloodTeller.h"
#include "host/mainwindow/WindowEventQueue.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class IDisableScreensaver;
class IDXOption;
class IFennIni;
class IGameVersion;
class IGraph;
class IMainSystem;
class IMainWindow;
class IMouseCursorConfig;
class IOpenWeb;
class IQuillPath;
class ISurface;
class ISystemVariable;
class IWindowSetting;

namespace tarnvm {
class CHLLArg;
class CHLLValue;
class IVMArray;
} // namespace tarnvm

namespace systemservice {

// The state of "SystemService", the library through which a script talks
// to its host: the services it forwards to, found once through the main
// system, the queue of window events and the script's close flag. The
// services are borrowed; until all of them are there every function gives
// its default.
class CApp final : public mainwindow::IWindowEventQueue {
public:
    // Draws the current scene into a surface of the view's size.
    using SceneCapture = std::function<bool(ISurface*)>;

    // The sprite engine's capture.
    CApp();
    explicit CApp(SceneCapture capture);
    ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // Looks the services up until it succeeded once; true when ready.
    bool Acquire();
    bool IsReady() const { return m_ready; }

    // What the queue holds at most, in cells and in bytes of text: a
    // script that does not take its events, or programs that send more
    // than it takes, are not to fill the memory.
    static constexpr std::size_t kMaxEventCells = 65536;
    static constexpr std::size_t kMaxEventTextBytes = kMaxTextBytes;

    bool IsScriptHandlingClose() override { return m_scriptHandlesClose; }
    // An event that does not fit is refused. The log says so once for each
    // flood of refusals, and how many events it refused once they stop
    // (foundation/debuglog/FloodTeller.h): programs that post faster than
    // the script takes, or a script that takes one event as large as the
    // queue a frame, make one flood. An event larger than the whole queue
    // is said to be so each time.
    bool PushEventCells(std::vector<mainwindow::EventCell> cells) override;
    std::optional<std::size_t> GetTextRoom(std::size_t cells) override;
    void RefuseForRoom() override;
    // Beyond the bounds, if need be: a close is one cell, and one close
    // the script has not taken stands for any that follow it there.
    bool PushCloseRequested() override;

    // Function n of the library; an unknown n gives the invalid result.
    void Call(tarnvm::CHLLValue& result, unsigned function, const std::vector<tarnvm::CHLLArg>& arguments);

    // A window coordinate in view coordinates: divided by the window's
    // scale, unchanged at scale 1 or while not ready.
    int WindowToViewInt(int value);
    float WindowToViewFloat(float value);
    int GetWindowWidth();
    int GetWindowHeight();

private:
    struct SCell {
        int value = 0;
        std::string text;
    };

    bool Capture(tarnvm::IVMArray* array, int divisor);
    bool TakeCell(SCell& cell);
    void CallReady(tarnvm::CHLLValue& result, unsigned function, const std::vector<tarnvm::CHLLArg>& arguments);
    void CallSystemVariable(tarnvm::CHLLValue& result, unsigned function, bool second,
                            const std::vector<tarnvm::CHLLArg>& arguments);
    void CallMachineFacts(tarnvm::CHLLValue& result, unsigned function, const std::vector<tarnvm::CHLLArg>& arguments);
    void CallGraphEngine(tarnvm::CHLLValue& result, unsigned function, const std::vector<tarnvm::CHLLArg>& arguments);

    SceneCapture m_captureScene;
    bool m_ready = false;
    IMainSystem* m_mainSystem = nullptr;
    IGameVersion* m_gameVersion = nullptr;
    IGraph* m_graph = nullptr;
    IDXOption* m_dxOption = nullptr;
    IFennIni* m_ini = nullptr;
    IQuillPath* m_quillPath = nullptr;
    IWindowSetting* m_windowSetting = nullptr;
    IMouseCursorConfig* m_cursorConfig = nullptr;
    IDisableScreensaver* m_screensaver = nullptr;
    IMainWindow* m_mainWindow = nullptr;
    IOpenWeb* m_openWeb = nullptr;
    ISystemVariable* m_systemVariable = nullptr;
    std::deque<SCell> m_events;
    std::size_t m_eventTextBytes = 0;
    debuglog::CFloodTeller m_refusedEvents{"systemservice: ", " window events were dropped while their queue was full"};
    bool m_scriptHandlesClose = false;
};

// The program-wide object, made and destroyed with the components; while
// it exists it is the main window's event queue.
bool CreateSystemService();
void DestroySystemService();
// Null outside the components' life.
CApp* GetSystemService();

// For other libraries: the program-wide object's conversions, the
// argument unchanged (or 0 for the sizes) when there is none.
int WindowToViewInt(int value);
float WindowToViewFloat(float value);
int GetWindowWidth();
int GetWindowHeight();

tarnvm::CHLLValue* SystemServiceDispatch(tarnvm::CHLLValue* result, unsigned function,
                                         std::vector<tarnvm::CHLLArg>* arguments);

// Makes the binder serve "SystemService"; called at component creation,
// before the machine loads its script. False when the binder refused it.
bool RegisterHLLLibrary();

} // namespace systemservice
