#pragma once

#include "platform/Registry.h"

#include <string_view>

namespace win32only {

// A registry key opened for reading.
class CRegistry {
public:
    // Closes a key it held; true when root\subKey exists.
    bool Open(platform::ERegistryRoot root, std::string_view subKey);
    void Close();
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace win32only
