#include "vm/tarnvm/JaffaVM.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "foundation/usernotice/UserNotice.h"
#include "foundation/usernotice/VMErrorDialog.h"
#include "platform/Headless.h"
#include "platform/ModalDialog.h"
#include "vm/tarnvm/Instructions.h"
#include "vm/tarnvm/ResumeMessages.h"
#include "vm/tarnvm/VMMessages.h"

#include <algorithm>

namespace tarnvm {

namespace {

platform::WindowHandle OwnerWindow(IMainSystem* mainSystem)
{
    auto* window = mainSystem ? static_cast<IMainWindow*>(mainSystem->QueryInterface(IID_IMainWindow)) : nullptr;
    return window ? window->GetWindowHandle() : nullptr;
}

const char* InstructionName(int opcode)
{
    const SInstruction* instruction = FindInstruction(opcode);
    return instruction ? instruction->name.data() : "";
}

} // namespace

void CErrorMsgBox::Show(const char* text)
{
    m_vm.ReportContinuableError(text ? text : "");
}

bool CJaffaVM::ReportNamedError(const char* name, const std::string& text)
{
    return ReportError(FormatString(msg::kNamedError, name, text.c_str()));
}

bool CJaffaVM::ReportError(const std::string& text)
{
    return ShowStopReport(text, true);
}

bool CJaffaVM::ReportMainEnded()
{
    return ShowStopReport(msg::kMainEnded, false);
}

bool CJaffaVM::ShowStopReport(const std::string& text, bool error)
{
    // A machine already leaving reports nothing more, but a run from native
    // code still ends here: it would otherwise meet the same fault again.
    if (m_state == vmstate::Leave) {
        m_nested = false;
        return false;
    }
    usernotice::CVMErrorDialog dialog;
    dialog.SetMessage(text);
    dialog.SetCanContinue(false);
    dialog.Open(OwnerWindow(m_mainSystem), GetCallStackNames());
    WriteMemoryDump();
    StopExecution();
    if (error)
        OnStoppedByError(text);
    return false;
}

void CJaffaVM::OnStoppedByError(const std::string& text)
{
    if (m_stoppedByError)
        return;
    m_stoppedByError = true;
    m_stopText = text;
    // With a display the player reads the report and closes the window.
    // Without one nobody can: the machine would pump for ever.
    if (platform::IsHeadless() && m_shutdown) {
        WriteDebugLogLine("tarnvm: the script stopped on an error; with no window to close, the program ends");
        m_shutdown->RequestShutdown();
    }
}

bool CJaffaVM::ReportContinuableError(const std::string& text)
{
    if (!m_nested || IsErrorSkipped(text))
        return false;
    usernotice::CVMErrorDialog dialog;
    dialog.SetMessage(text);
    dialog.SetCanContinue(true);
    // A dialog that could not be shown answers neither stop nor continue,
    // and counts as continue.
    const int answer = dialog.Open(OwnerWindow(m_mainSystem), GetCallStackNames());
    WriteMemoryDump();
    if (answer == platform::kDialogClosedForEnd) {
        // Nor did the player answer this one: the system ends the program,
        // and the machine leaves as a pump taking that end would make it.
        // The script did not stop on an error.
        LeaveRun();
        return false;
    }
    if (answer == 0) {
        StopExecution();
        OnStoppedByError(text);
        return false;
    }
    if (dialog.IsSkipFromNowOn()) {
        const std::int32_t offset = GetCodeOffset();
        m_skipOffsets.insert(offset);
        m_skipTexts[offset].insert(text);
    }
    return true;
}

bool CJaffaVM::IsErrorSkipped(const std::string& text) const
{
    const std::int32_t offset = GetCodeOffset();
    if (!m_skipOffsets.contains(offset))
        return false;
    const auto found = m_skipTexts.find(offset);
    return found != m_skipTexts.end() && found->second.contains(text);
}

std::vector<std::string> CJaffaVM::GetCallStackNames() const
{
    std::vector<std::string> names;
    if (!IsDebugMode())
        return names;
    for (int i = m_localStack.Count() - 1; i >= 0; --i) {
        const CFuncPage* local = m_pages.GetFuncPage(m_localStack.At(i));
        if (local && local->GetFunction())
            names.push_back(GetFunctionDisplayName(local->GetFunction()->name));
    }
    return names;
}

void CJaffaVM::WriteMemoryDump()
{
    // A script that wants dumps keeps a resume image under the in-memory
    // dump name; without one nothing is written and nothing is said.
    if (!m_resume.Exists(resumemsg::kDumpMemoryName) ||
        !m_resume.Copy(resumemsg::kDumpFileName, resumemsg::kDumpMemoryName))
        return;
    usernotice::ShowMessage(resumemsg::kDumpNotice);
}

bool CJaffaVM::ReportUnderflow(const char* instruction)
{
    return ReportError(FormatString(msg::kStackUnderflow, instruction));
}

bool CJaffaVM::ReportOverflow(const char* instruction)
{
    return ReportError(FormatString(msg::kStackOverflow, instruction));
}

bool CJaffaVM::GrowStack(const char* instruction)
{
    const unsigned capacity = m_stack.Capacity();
    if (capacity >= kMaxStackCells)
        return ReportOverflow(instruction);
    m_stack.Reserve(std::min(capacity * 2, kMaxStackCells));
    return true;
}

bool CJaffaVM::PopWord(std::int32_t& value, const char* instruction)
{
    if (m_stack.Count() == 0)
        return ReportUnderflow(instruction);
    value = m_stack.Back();
    m_stack.PopBack();
    return true;
}

bool CJaffaVM::PushWord(std::int32_t value, const char* instruction)
{
    if (m_stack.Count() >= m_stack.Capacity() && !GrowStack(instruction))
        return false;
    m_stack.PushBack(value);
    return true;
}

bool CJaffaVM::CheckedJump(std::int32_t address, const char* instruction)
{
    const auto size = static_cast<std::uint32_t>(m_codeEnd - m_codeStart);
    if (static_cast<std::uint32_t>(address) < size) {
        m_ip = m_codeStart + address;
        return true;
    }
    return ReportError(FormatString(msg::kJumpOutside, address, instruction));
}

bool CJaffaVM::ExecUnknown(int opcode)
{
    return ReportError(FormatString(msg::kUnknownOpcode, opcode));
}

bool CJaffaVM::ExecFetchFailure(const std::uint8_t* at)
{
    if (m_codeEnd - at < kOpcodeBytes)
        return ReportError(msg::kCodeEnd);
    std::uint16_t opcode = 0;
    std::copy(at, at + kOpcodeBytes, reinterpret_cast<std::uint8_t*>(&opcode));
    return ReportNamedError(InstructionName(opcode), msg::kCodeEnd);
}

} // namespace tarnvm
