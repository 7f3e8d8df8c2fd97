/*
 * Lets a debugger program hold, step and resume the script machine. A step command saves the
 * current line or call depth, resumes the machine and sets a step mode; the machine then reports
 * code offsets to OnStep, which decides from that mode and the saved values whether to hold it
 * again. The mode also decides which instructions the machine reports, so with a machine connected
 * it has to change through SetStepMode. Initialize must succeed before Open can start the view,
 * and ConnectMachine must succeed before OnStep is hooked in.
 */
#include "debug/dpanalysis/Controller.h"

#include "debug/debugplugin/DebugProgramLink.h"
#include "debug/debugplugin/ProcessInstance.h"
#include "debug/dpanalysis/DotNetView.h"
#include "debug/dpanalysis/Model.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "foundation/win32only/FileMapping.h"

#include <cstring>
#include <string>
#include <utility>

namespace dpanalysis {

namespace {

// "デバッガ(&D)"
constexpr const char* kMenuText = "\x83\x66\x83\x6f\x83\x62\x83\x4b(&D)";
constexpr const char* kSourceFileMapping = "QuillOpenSourceFile";
// WM_USER + 1, with the line.
constexpr std::uint32_t kOpenSourceFileMessage = 0x401;

debugplugin::CProcessInstance<CController> g_controller;

} // namespace

CController* CController::GetInstance(platform::WindowHandle window, void* instance)
{
    // The lambda stands inside a member function and so can reach the private constructor. Window
    // and instance count only on the call that makes the controller.
    return g_controller.Get([&] { return new CController(window, instance); });
}

void CController::ReleaseInstance()
{
    g_controller.Release();
}

CController::CController(platform::WindowHandle window, void* instance) : m_window(window), m_instance(instance) {}

CController::~CController()
{
    Close();
}

bool CController::Initialize()
{
    m_debugFile = host::QueryMainSystem<IDebugFile>(IID_IDebugFile);
    m_ideWnd = host::QueryMainSystem<IIDEWnd>(IID_IIDEWnd);
    if (!m_debugFile)
        return false;
    // The old view was built on the old model, so it goes before the model is replaced.
    m_view.reset();
    m_model = std::make_unique<CModel>(m_debugFile);
    // Set before the model initializes, so that a breakpoint change made during that step already
    // reaches the trace.
    m_model->SetOnBreakPointsChanged([this] { NarrowTrace(); });
    // After a failure here there is no view, so IsOpen and Open both answer false.
    if (!m_model->Initialize())
        return false;
    m_view = std::make_unique<CDotNetView>(*this, *m_model);
    return true;
}

bool CController::IsOpen()
{
    return m_view && m_view->GetProgram() != 0;
}

bool CController::Open()
{
    // Bringing an open debugger's window forward has no counterpart for a
    // program on the link.
    if (IsOpen())
        return true;
    if (!m_view)
        return false;
    m_view->Start();
    return true;
}

bool CController::Close()
{
    if (m_view)
        m_view->Disconnect();
    // The view was built on the model and has to go first.
    m_view.reset();
    m_model.reset();
    // The machine keeps the hook for its life; the views are only ours
    // until the run ends, and a request before the next connect must not
    // read a machine that a reload replaced.
    m_debugVM.Connect(nullptr);
    // Set directly: the machine's views are gone, so there is no trace left to narrow.
    m_stepMode = Run;
    return true;
}

const char* CController::GetMenuText()
{
    return kMenuText;
}

void CController::OnWindowMessage(platform::WindowHandle, std::uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam)
{
    if (m_view)
        m_view->OnWindowMessage(message, wParam, lParam);
}

bool CController::ConnectMachine(IVM* vm)
{
    if (!m_debugVM.Connect(vm))
        return false;
    // Connect returns true only when it found every view, so this pointer is not null here.
    m_debugVM.GetSetTraceCallback()->SetTraceCallback(this);
    // The trace has to match the current mode and breakpoints from the start, not only after the
    // next change.
    NarrowTrace();
    return true;
}

bool CController::OnStep(int codeOffset)
{
    switch (m_stepMode) {
    case Run:
        // Only at breakpoints' offsets where the machine narrows the trace.
        if (m_model && m_model->HitTest(codeOffset, &m_debugVM))
            StopMachine();
        break;
    case LineInto:
    case LineOver: {
        int file = -1;
        int line = -1;
        if (LineOf(codeOffset, file, line) && (file != m_savedFile || line != m_savedLine)) {
            // The mode goes back before the stop, so a step command that arrives while the machine
            // is held sets a mode that nothing here overwrites.
            SetStepMode(Run);
            StopMachine();
        }
        break;
    }
    case ToCaller:
        // With a saved depth of 3, the rest of that function and its calls at depth 4 run on; the
        // first instruction at depth 2 stops.
        if (Depth() < m_savedDepth) {
            SetStepMode(Run);
            StopMachine();
        }
        break;
    case OverCalls: {
        const int depth = Depth();
        int file = -1;
        int line = -1;
        // The file is not compared: a line of another file at this depth
        // is a line of the same function.
        if (depth < m_savedDepth || (depth == m_savedDepth && LineOf(codeOffset, file, line) && line != m_savedLine)) {
            SetStepMode(Run);
            StopMachine();
        }
        break;
    }
    default: break;
    }
    return true;
}

void CController::SetStepMode(int mode)
{
    m_stepMode = mode;
    NarrowTrace();
}

void CController::NarrowTrace()
{
    IVMSetTraceCallback* trace = m_debugVM.GetSetTraceCallback();
    if (!trace)
        return;
    // A step may end at an instruction without a breakpoint, so OnStep has to see them all until
    // the mode is Run again.
    if (m_stepMode != Run)
        trace->TraceEveryInstruction();
    else
        trace->TraceOnlyAt(m_model ? m_model->GetBreakPoints().GetEnabledOffsets() : std::span<const int>());
}

void CController::StopMachine()
{
    // The flag is set only when this call held the machine; one that was already held keeps its
    // flag.
    if (IVMDebug* debug = m_debugVM.GetDebug(); debug && debug->IsRunning()) {
        debug->Break();
        m_debugVM.SetStoppedByDebugger(true);
    }
    RefreshPosition();
}

void CController::Resume()
{
    if (IVMDebug* debug = m_debugVM.GetDebug(); debug && !debug->IsRunning()) {
        debug->Continue();
        m_debugVM.SetStoppedByDebugger(false);
    }
}

int CController::Depth()
{
    IVMDebugPage* pages = m_debugVM.GetDebugPage();
    return pages ? pages->GetLocalPageStackDepth() : 0;
}

bool CController::LineOf(int codeOffset, int& file, int& line)
{
    // Cleared before the search, so that an early return does not leave an older position with the
    // caller.
    file = -1;
    line = -1;
    if (!m_debugFile || !m_debugFile->FindLine(file, line, codeOffset))
        return false;
    return file != -1 && line != -1;
}

int CController::RefreshPosition()
{
    if (!m_model)
        return 0;
    IVMDebug* debug = m_model->GetDebug();
    LineOf(debug ? debug->GetCodeOffset() : -1, m_file, m_line);
    m_model->GetStackInfo().Refresh();
    return m_file;
}

void CController::SavePosition()
{
    IVMDebug* debug = m_debugVM.GetDebug();
    LineOf(debug ? debug->GetCodeOffset() : -1, m_savedFile, m_savedLine);
}

void CController::RunCommand(int command)
{
    IVMDebug* debug = m_debugVM.GetDebug();
    switch (command) {
    case Stop:
        if (debug && debug->IsRunning())
            debug->Break();
        break;
    case Continue:
        if (debug && !debug->IsRunning())
            debug->Continue();
        break;
    case OneInstruction:
        // A single step needs a stop made through StopMachine, which sets this flag; the position
        // is refreshed even when no step was made.
        if (debug && m_debugVM.IsStoppedByDebugger())
            debug->Step();
        RefreshPosition();
        break;
    case Into:
    case Line: StepLine(command); break;
    case Out: StepOut(); break;
    case Over: StepOver(); break;
    default: break;
    }
}

void CController::StepLine(int command)
{
    // Saved while the machine is still held, because OnStep compares later lines with this one.
    SavePosition();
    Resume();
    SetStepMode(command == Into ? LineInto : LineOver);
    RefreshPosition();
}

void CController::StepOut()
{
    // The depth is that of the function being left, so it is taken before the machine goes on.
    m_savedDepth = Depth();
    Resume();
    SetStepMode(ToCaller);
    RefreshPosition();
}

void CController::StepOver()
{
    SavePosition();
    m_savedDepth = Depth();
    Resume();
    SetStepMode(OverCalls);
    RefreshPosition();
}

void CController::OpenSourceFile(int file, int line)
{
    if (!m_debugFile || !m_ideWnd || file < 0 || file >= m_debugFile->GetFileCount())
        return;
    // The editor is the link endpoint "-H" named, kept as a window handle.
    const auto editor = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_ideWnd->GetHandle()));
    const char* name = m_debugFile->GetFileName(file);
    if (editor == 0 || !name || !*name)
        return;
    // The terminating zero is counted: a name of 8 bytes makes a mapping of 9.
    const std::size_t size = std::strlen(name) + 1;
    win32only::CFileMapping mapping;
    if (!mapping.Create(kSourceFileMapping, static_cast<std::uint32_t>(size)) || !mapping.Write(0, name, size))
        return;
    // The editor reads the mapping while it handles the message.
    debugplugin::SendToProgram(editor, kOpenSourceFileMessage, static_cast<std::uint32_t>(line), 0);
}

IJaffaDebugPlugin* CreateDPAnalysis(platform::WindowHandle window, void* instance)
{
    return CController::GetInstance(window, instance);
}

} // namespace dpanalysis
