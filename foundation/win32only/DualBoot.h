#pragma once

#include "platform/NamedMutex.h"

#include <string_view>

namespace win32only {

// The single-instance check: a system-wide named mutex.
class CDualBoot {
public:
    // Closes what was held, then creates or opens the named mutex. False only
    // when someone else holds the name (a second instance then still holds
    // it until this object goes); true also when no lock could be made at
    // all, since that is no sign of another instance.
    bool Create(std::string_view name);

private:
    platform::CNamedMutex m_mutex;
};

} // namespace win32only
