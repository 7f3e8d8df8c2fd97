#include "foundation/win32only/DualBoot.h"

namespace win32only {

bool CDualBoot::Create(std::string_view name)
{
    // A lock that cannot be made anywhere says nothing about another copy:
    // only a lock really held by someone else turns this one away.
    return m_mutex.Create(name) != platform::CNamedMutex::EResult::AlreadyExists;
}

} // namespace win32only
