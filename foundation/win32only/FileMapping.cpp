#include "foundation/win32only/FileMapping.h"

namespace win32only {

bool CFileMapping::Create(std::string_view name, std::uint32_t size)
{
    Close();
    if (m_memory.Create(name, size) != platform::CSharedMemory::EResult::Created)
        return false;
    m_name = name;
    return true;
}

bool CFileMapping::Open(std::string_view name)
{
    Close();
    if (!m_memory.Open(name))
        return false;
    m_name = name;
    return true;
}

void CFileMapping::Unmap()
{
    m_memory.Unmap();
}

void CFileMapping::Close()
{
    m_memory.Close();
    m_name.clear();
}

} // namespace win32only
