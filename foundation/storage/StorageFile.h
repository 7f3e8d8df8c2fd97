#pragma once

#include "foundation/filesystem/File.h"

#include <cstdint>
#include <string>
#include <string_view>

// Files of the game folder: relative names are joined to the start folder.

// The start folder without a trailing '\', one '\', the name.
std::string MakeStoragePath(std::string_view name);

// True when the game file exists and is not a folder.
bool StorageFileExists(std::string_view name);

// The game file's bytes up to the first NUL; false when it cannot be read,
// is empty or is larger than maxBytes (told, as ReadWholeFile tells it).
bool ReadStorageText(std::string_view name, std::uint32_t maxBytes, std::string& out);

namespace storage {

// A game file opened for reading. Closed when the object goes.
class CStorageFile {
public:
    bool Open(std::string_view name) { return m_file.OpenRead(MakeStoragePath(name)); }
    bool Close() { return m_file.Close(); }

    bool Read(void* buffer, std::uint32_t n) { return m_file.Read(buffer, n); }
    bool ReadInt32(std::int32_t& out) { return m_file.ReadInt32(out); }
    bool ReadString(std::string& out, std::uint32_t n) { return m_file.ReadString(out, n); }
    bool Seek(std::uint32_t position) { return m_file.Seek(position); }

    bool IsOpen() const { return m_file.IsOpen(); }
    std::uint32_t GetPosition() const { return m_file.GetPosition(); }
    std::uint32_t GetSize() const { return m_file.GetSize(); }

private:
    filesystem::CFile m_file;
};

} // namespace storage
