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

    // The length of the text at the start: up to its first NUL or the
    // end, looked at no further than limit bytes (limit when it goes on).
    // Looked at in small pieces through the name, not the view, so that a
    // text that is refused for its length costs the reader nothing.
    std::size_t GetTextLength(std::size_t limit) const;
    // Copies up to size bytes from the offset on; the count copied.
    std::size_t Read(std::size_t offset, void* buffer, std::size_t size) const
    {
        return m_memory.Read(offset, buffer, size);
    }

    void* GetAddress() const { return m_memory.GetAddress(); }
    std::size_t GetSize() const { return m_memory.GetSize(); }
    const std::string& GetName() const { return m_name; }

private:
    platform::CSharedMemory m_memory;
    std::string m_name;
};

} // namespace win32only
