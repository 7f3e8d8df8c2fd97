#pragma once

#include "debug/crayfish/CrayfishSetting.h"
#include "debug/crayfish/Finalizer.h"
#include "debug/crayfish/LogList.h"
#include "debug/crayfish/LogViewerWindow.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

// "CrayfishLogViewer": a plain text window a game opens and writes lines
// into, in debug mode or not. The text is kept while the window is closed,
// so a window opened later shows everything added before.
namespace crayfish {

class CCrayfishLogViewer {
public:
    explicit CCrayfishLogViewer(void* instance);
    ~CCrayfishLogViewer();
    CCrayfishLogViewer(const CCrayfishLogViewer&) = delete;
    CCrayfishLogViewer& operator=(const CCrayfishLogViewer&) = delete;

    // Needs the main system's run objects: the window closes when the run
    // ends. An open window is left as it is (true).
    bool Open();
    // False only when an open window could not be closed.
    bool Close();
    bool IsOpen() const { return m_window->IsOpen(); }
    // Used the next time the window opens.
    void SetTitle(std::string_view title);
    void SetPositionFolder(std::string_view folder) { m_positionFolder = folder; }
    bool AddText(std::string_view text);
    bool Clear();
    // The end of the run: an open window closes.
    void Finalize();

    const CLogList& GetLog() const { return m_log; }
    const std::string& GetTitle() const { return m_title; }
    CLogViewerWindow& GetWindow() { return *m_window; }

private:
    CFinalizer<CCrayfishLogViewer> m_finalizer{this};
    CCrayfishSetting m_setting;
    CLogList m_log;
    std::string m_title;
    std::unique_ptr<CLogViewerWindow> m_window;
    std::string m_positionFolder;
    void* m_instance;
};

// The program-wide viewer; null outside the components' life.
CCrayfishLogViewer* GetCrayfishLogViewer();
// Replaces a viewer made before; instance is the module the window is
// made for.
bool CreateCrayfishLogViewer(void* instance);
void DestroyCrayfishLogViewer();

tarnvm::CHLLValue* CrayfishLogViewerDispatch(tarnvm::CHLLValue* result, unsigned function,
                                             std::vector<tarnvm::CHLLArg>* arguments);
// Makes the binder serve "CrayfishLogViewer"; false when it refused.
bool RegisterHLLLibrary();

} // namespace crayfish
