/*
 * Passes a target to the desktop's opener after refusing empty and option-like ones.
 */
#include "platform/DesktopOpen.h"

#include "platform/ProgramStart.h"

namespace platform {

bool OpenWithDesktop(const std::string& target)
{
    if (target.empty() || target.front() == '-')
        return false;
    return StartProgram("xdg-open", {target});
}

} // namespace platform
