/*
 * Answers the requests that the script-debugger program sends as window messages. OnWindowMessage
 * refreshes the controller's position, then changes the breakpoint model, hands a command to the
 * controller, or lets a Write method fill an image that Answer sends back under the same message
 * number. State replies carry no image. m_program holds the connected program's number, 0 for
 * none; Connect sets it before the page model and the machine are readied, so the program stays
 * connected even when those views are missing.
 */
#include "debug/dpanalysis/DotNetView.h"

#include "debug/debugplugin/DebugProgramLink.h"
#include "debug/dpanalysis/Controller.h"
#include "debug/dpanalysis/Model.h"
#include "debug/dpanalysis/ValueText.h"
#include "debug/dpvariable/Controller.h"
#include "debug/dpvariable/DotNetView.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/host/MainSystem.h"

namespace dpanalysis {

namespace {

constexpr const char* kProgram = "DPAnalysis";
constexpr const char* kMapping = "QuillVMDPAnalysis";

// Parameters travel as 32-bit words; -1 has meanings.
int Signed(std::uint64_t word)
{
    // Narrowing to 32 bits first makes the upper half of a 64-bit parameter irrelevant: 0xFFFFFFFF
    // comes out as -1 whether or not it was sign-extended.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
}

std::uint32_t Word(int value)
{
    return static_cast<std::uint32_t>(value);
}

} // namespace

void CDotNetView::Start()
{
    if (m_program == 0)
        debugplugin::StartDebugProgram(kProgram);
}

void CDotNetView::Disconnect()
{
    debugplugin::LetProgramGo(m_program, kDisconnect);
}

void CDotNetView::OnWindowMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam)
{
    // The message numbers form one contiguous block, so two comparisons turn away foreign messages
    // before the position is refreshed.
    if (message < kConnect || message > kEntryListing)
        return;
    m_controller.RefreshPosition();
    const int first = Signed(wParam);
    const int second = Signed(static_cast<std::uint64_t>(lParam));
    fileimage::CFileImageMaker maker;
    switch (message) {
    case kConnect: Connect(debugplugin::ProgramFromLParam(lParam)); return;
    case kDisconnect: m_program = 0; return;
    case kDebugInfo:
        // A payload that fails partway is dropped with its maker, and the program gets no reply.
        if (WriteDebugInfo(maker))
            Answer(maker, kDebugInfo, 0, 0);
        return;
    case kBreakPoints:
        m_model.ReloadBreakPoints();
        WriteBreakPoints(maker);
        Answer(maker, kBreakPoints, 0, 0);
        return;
    case kState: AnswerState(); return;
    case kRunCommand:
        if (m_program == 0)
            return;
        m_controller.RunCommand(first);
        // The position goes out before the state, and only when file and line are both known; the
        // state follows in either case.
        AnswerPosition();
        AnswerState();
        return;
    case kPosition: AnswerPosition(); return;
    case kToggleBreakPoint: m_model.ToggleBreakPoint(first, second); return;
    case kToggleEnabled: m_model.ToggleEnabled(first, second); return;
    case kVariableText:
        if (WriteVariableText(maker, first, second))
            Answer(maker, kVariableText, Word(first), Word(second));
        return;
    case kOpenSource: m_controller.OpenSourceFile(first, second); return;
    case kShowVariable: ShowVariable(first, second); return;
    case kPageListing:
        // The answer echoes the number as it was asked for: a request for page -1 is answered with
        // -1, not with the page it resolved to.
        if (WritePageListing(maker, first))
            Answer(maker, kPageListing, Word(first), 0);
        return;
    case kEntryListing:
        if (WriteEntryListing(maker, first, second))
            Answer(maker, kEntryListing, Word(first), Word(second));
        return;
    default: return;
    }
}

void CDotNetView::Connect(std::uint32_t program)
{
    // A second connect keeps the first program and its breakpoints.
    if (m_program != 0)
        return;
    m_model.ReloadBreakPoints();
    m_program = program;
    IVM* vm = host::QueryMainSystem<IVM>(IID_IVM);
    // The controller is given the machine only once the page model has its own views.
    if (m_pages.Initialize(vm))
        m_controller.ConnectMachine(vm);
}

void CDotNetView::Answer(const fileimage::CFileImageMaker& maker, std::uint32_t message, std::uint32_t wParam,
                         std::uint32_t lParam)
{
    debugplugin::SendAnswer(m_program, kMapping, maker.GetImage(), message, wParam, lParam);
}

void CDotNetView::AnswerPosition()
{
    if (m_controller.GetFile() == -1 || m_controller.GetLine() == -1)
        return;
    fileimage::CFileImageMaker maker;
    WriteCallStack(maker);
    Answer(maker, kPosition, Word(m_controller.GetFile()), Word(m_controller.GetLine()));
}

void CDotNetView::AnswerState()
{
    // A machine without run control counts as running.
    IVMDebug* debug = m_controller.GetDebugVM().GetDebug();
    const bool running = !debug || debug->IsRunning();
    // The whole answer fits in the first parameter, 1 for running and 0 otherwise, so no image is
    // built.
    debugplugin::SendToProgram(m_program, kState, running ? 1 : 0, 0);
}

void CDotNetView::ShowVariable(int file, int index)
{
    CDebugVM& context = m_controller.GetDebugVM();
    IDebugFile* debugFile = m_model.GetDebugFile();
    // Without the machine's views (before the connect of this run) there
    // is nothing to read.
    if (!debugFile || !context.GetDebugPage())
        return;
    IDebugFileVarSource* record = debugFile->GetFileVariable(file, index);
    if (!record)
        return;
    // The variable is located before the viewer is opened, since its page and slot are what the
    // viewer is asked to show.
    const CTokenResult value = context.EvaluateVariableRecord(record);
    dpvariable::CController* viewer = dpvariable::CController::Find();
    if (!viewer || !viewer->Open() || !viewer->GetView())
        return;
    viewer->GetView()->ShowPage(value.page, value.slot);
}

} // namespace dpanalysis
