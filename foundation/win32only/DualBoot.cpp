#include "foundation/win32only/DualBoot.h"

namespace win32only {

bool CDualBoot::Create(std::string_view name)
{
    return m_mutex.Create(name) == platform::CNamedMutex::EResult::Created;
}

} // namespace win32only
