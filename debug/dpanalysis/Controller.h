#pragma once

#include "debug/dpanalysis/DebugVM.h"
#include "foundation/common/RefCounter.h"
#include "foundation/host/DebugServices.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <memory>

class IIDEWnd;

namespace dpanalysis {

class CDotNetView;
class CModel;

// The script debugger's plug-in: one for the whole process, handed to the
// main window again at every start of its plug-ins. It is the machine's
// trace hook once a debugger program connects, stops the machine at
// breakpoints and at the end of steps, and runs the program's run
// commands. Everything happens on the main thread: the machine calls the
// hook from its instruction loop and pumps the link's messages while held.
class CController : public common::SuicideRefCounter<IJaffaDebugPlugin>, public IVMTraceCallback {
public:
    // What a run command (0x905) asks.
    enum ECommand { Stop = 0, Continue = 1, OneInstruction = 2, Into = 3, Line = 4, Out = 5, Over = 6 };

    // The one controller with a reference added for the caller, made on the
    // first call.
    static CController* GetInstance(platform::WindowHandle window, void* instance);
    // Lets go of the process's own reference, at shutdown.
    static void ReleaseInstance();

    // The model on the debug information and the machine running now, and
    // the view; false without either.
    bool Initialize() override;
    bool IsOpen() override;
    bool Open() override;
    // Tells a connected program, drops the view, the model and the
    // machine's views: after a reload they would name a machine that is
    // gone.
    bool Close() override;
    const char* GetMenuText() override;
    void* QueryInterface(const GUID&) override { return nullptr; }
    void OnWindowMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                         platform::LParam lParam) override;

    bool OnStep(int codeOffset) override;

    // The current position to (file, line) and a fresh call-stack snapshot;
    // the file index, 0 without a model.
    int RefreshPosition();
    // The position RefreshPosition found, -1 and -1 for none.
    int GetFile() const { return m_file; }
    int GetLine() const { return m_line; }

    // Takes the machine's views (at a connect) and becomes its trace hook;
    // false when a view is missing.
    bool ConnectMachine(IVM* vm);
    void RunCommand(int command);
    void StepInto() { StepLine(Into); }
    void StepLine(int command = Line);
    void StepOut();
    void StepOver();
    // Asks the editor named by "-H" to show the line of the file.
    void OpenSourceFile(int file, int line);

    CDebugVM& GetDebugVM() { return m_debugVM; }
    CModel* GetModel() const { return m_model.get(); }
    CDotNetView* GetView() const { return m_view.get(); }

private:
    enum EStepMode { Run = 0, LineInto = 1, LineOver = 2, ToCaller = 3, OverCalls = 4 };

    CController(platform::WindowHandle window, void* instance);
    ~CController() override;

    // Holds the machine before its next instruction, as the debugger's own
    // stop.
    void StopMachine();
    void Resume();
    int Depth();
    // (file, line) of the code offset; false when it has no line.
    bool LineOf(int codeOffset, int& file, int& line);
    void SavePosition();
    void SetStepMode(int mode);
    // Tells the machine which instructions the hook needs: in run mode
    // those at enabled breakpoints, else every one.
    void NarrowTrace();

    // The host window and instance the tool was opened with, kept for its lifetime.
    [[maybe_unused]] platform::WindowHandle m_window;
    [[maybe_unused]] void* m_instance;
    IIDEWnd* m_ideWnd = nullptr;
    IDebugFile* m_debugFile = nullptr;
    std::unique_ptr<CModel> m_model;
    CDebugVM m_debugVM;
    int m_stepMode = Run;
    int m_savedFile = -1;
    int m_savedLine = -1;
    int m_savedDepth = 0;
    int m_file = -1;
    int m_line = -1;
    std::unique_ptr<CDotNetView> m_view;
};

// The main window's creator for "DPAnalysis".
IJaffaDebugPlugin* CreateDPAnalysis(platform::WindowHandle window, void* instance);

} // namespace dpanalysis
