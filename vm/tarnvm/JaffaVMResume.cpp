#include "vm/tarnvm/JaffaVM.h"

#include "foundation/formatter/FormatString.h"
#include "vm/tarnvm/Resume.h"
#include "vm/tarnvm/ResumeMessages.h"

#include <algorithm>
#include <cstring>

namespace tarnvm {

namespace {

constexpr std::int32_t kResumeLibrary = 0;
constexpr std::int32_t kResumeSaveFunction = 0;
constexpr const char kSaveName[] = "system.ResumeSave";
constexpr const char kLoadName[] = "system.ResumeLoad";

} // namespace

bool CJaffaVM::ExecResumeCall(std::int32_t function)
{
    if (m_profiler.IsOn())
        m_profiler.StartLibraryFunction(kResumeLibrary, function);
    const bool done = function == kResumeSaveFunction ? ExecResumeSave() : ExecResumeLoad();
    if (m_profiler.IsOn())
        m_profiler.StopLibraryFunction(kResumeLibrary, function);
    return done;
}

bool CJaffaVM::ExecResumeSave()
{
    std::int32_t index = 0;
    std::int32_t page = -1;
    std::string name;
    std::string key;
    if (!PopWord(index, kSaveName) || !PopWord(page, kSaveName) || !TakeString(name, kSaveName) ||
        !TakeString(key, kSaveName))
        return false;

    CResume resume;
    const std::int32_t saved = resume.Save(name, *this, key, m_resume) ? 1 : 0;
    CVarListPage* target = m_pages.GetVarListPage(page);
    if (!target)
        return ReportNamedError(kSaveName, FormatString(resumemsg::kNoResultPage, page, index));
    if (!target->SetVar(index, saved))
        return ReportNamedError(kSaveName,
                                FormatString(resumemsg::kResultOutOfRange, page, index, saved, target->GetVarCount()));
    // The image holds the stack without this word: a load pushes 0 in its
    // place, so the script tells a fresh save from a return through a load.
    return PushWord(1, kSaveName);
}

bool CJaffaVM::ExecResumeLoad()
{
    std::string name;
    std::string key;
    if (!TakeString(name, kLoadName) || !TakeString(key, kLoadName))
        return false;
    if (RunsUnderNativeCode())
        return ReportError(FormatString(resumemsg::kLoadFailed, name.c_str()));

    CResume resume;
    if (resume.Load(name, *this, key, m_resume))
        return PushWord(0, kLoadName);
    if (resume.GetErrorKind() != CResume::kCrcError)
        return ReportError(FormatString(resumemsg::kLoadFailed, name.c_str()));

    std::string text = resumemsg::kCrcFilePrefix + name + resumemsg::kCrcFileSuffix;
    if (IsDebugMode())
        text += resumemsg::kCrcDetailOpen + resume.GetErrorDetail() + resumemsg::kCrcDetailClose;
    text += resumemsg::kCrcRefused;
    // Whenever the script goes on after a load that did not load, the call
    // leaves one word, 0: after a continue, and also when the report was
    // not shown (skipped at this place, or no script code running). Only a
    // stop chosen by the user ends the run here.
    const bool wasRunning = m_nested;
    if (!ReportContinuableError(text) && wasRunning != m_nested)
        return false;
    return PushWord(0, kLoadName);
}

bool CJaffaVM::RunsUnderNativeCode() const
{
    if (m_hllDepth > 0)
        return true;
    for (int i = 0; i < m_kindStack.Count(); ++i) {
        if (m_kindStack.At(i) == framekind::Native)
            return true;
    }
    for (int i = 0; i < m_returnStack.Count(); ++i) {
        if (m_returnStack.At(i) == returnaddress::EndOfNestedRun)
            return true;
    }
    return false;
}

void CJaffaVM::RestoreState(SResumeState& state)
{
    m_pages.Replace(state.pages);
    const auto count = static_cast<unsigned>(state.stack.size());
    m_stack.Reserve(std::max(count + kInitialStackCells, m_stack.Capacity()));
    m_stack.Resize(count);
    if (count > 0)
        std::memcpy(m_stack.Data(), state.stack.data(), count * sizeof(std::int32_t));
    m_localStack = state.locals;
    m_kindStack = state.kinds;
    m_structStack = state.structs;
    m_returnStack = state.returns;
    m_ip = m_codeStart + state.codeOffset;
    // The image was checked to name pages of these kinds.
    RefreshLocalPage();
    RefreshStructPage();
}

} // namespace tarnvm
