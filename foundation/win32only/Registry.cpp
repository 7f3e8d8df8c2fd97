/*
 * Keeps no handle: Open only records whether the key exists, and Close forgets that answer.
 */
#include "foundation/win32only/Registry.h"

namespace win32only {

bool CRegistry::Open(platform::ERegistryRoot root, std::string_view subKey)
{
    Close();
    m_open = platform::RegistryKeyExists(root, subKey);
    return m_open;
}

void CRegistry::Close()
{
    m_open = false;
}

} // namespace win32only
