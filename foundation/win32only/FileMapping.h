#pragma once

#include "platform/SharedMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace win32only {

// Named shared memory that other processes open by name (the debugger
// links, an outside development environment).
class CFileMapping {
public:
    // Closes what was held. Creates the name with size bytes and maps it
    // read-write; false, holding nothing, when the name already exists or
    // anything fails.
    bool Create(std::string_view name, std::uint32_t size);
    // Closes what was held, then opens an existing name and maps all of it.
    bool Open(std::string_view name);
    // Unmaps the view and keeps the name open, so others can still read it.
    void Unmap();
    // Unmaps and closes; the size becomes 0 and the name empty.
    void Close();

    void* GetAddress() const { return m_memory.GetAddress(); }
    std::size_t GetSize() const { return m_memory.GetSize(); }
    const std::string& GetName() const { return m_name; }

private:
    platform::CSharedMemory m_memory;
    std::string m_name;
};

} // namespace win32only
