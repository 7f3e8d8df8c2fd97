#include "vm/tarnvm/JaffaVM.h"

#include "vm/tarnvm/VMMessages.h"

namespace tarnvm {

namespace {

// The "system" library's message pump: RunUntilMessagePump stops in front
// of it.
constexpr std::int32_t kSystemLibrary = 0;
constexpr std::int32_t kPumpFunction = 2;

} // namespace

bool CJaffaVM::ExecCallHll(ELoop loop)
{
    const std::int32_t library = ReadOperand();
    const std::int32_t function = ReadOperand();
    ReadOperand(); // the type parameter
    if (loop == ELoop::ToPump && library == kSystemLibrary && function == kPumpFunction) {
        m_pumpReached = true;
        return true;
    }
    if (library < 0 || static_cast<std::size_t>(library) >= m_program.Libraries().size())
        return ReportNamedError("CALLHLL", msg::kHllLibrary);
    if (!m_program.GetLibraryFunction(library, function))
        return ReportError(msg::kHllFunction);
    // No library is bound to an implementation yet.
    return ReportNamedError("CALLHLL", msg::kHllPointer);
}

} // namespace tarnvm
