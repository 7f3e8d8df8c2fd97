#pragma once

#include "platform/NamedMutex.h"

#include <string_view>

namespace win32only {

// The single-instance check: a system-wide named mutex.
class CDualBoot {
public:
    // Closes what was held, then creates or opens the named mutex. True only
    // when no one else held the name; a second instance gets false and
    // still holds the name until this object goes.
    bool Create(std::string_view name);

private:
    platform::CNamedMutex m_mutex;
};

} // namespace win32only
