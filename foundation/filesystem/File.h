#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace filesystem {

// A file opened either for reading (shared, size known) or for writing,
// with a 32-bit position. Names are engine paths. Every operation answers
// false on failure and reports nothing; the caller words the report.
class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // An existing regular file; the size is taken now, the position is 0.
    // Files of 4 GiB and more do not fit the 32-bit size and are refused.
    bool OpenRead(std::string_view name);
    // Creates the file or truncates it; the size is all ones.
    bool OpenWrite(std::string_view name);
    // True also when nothing was open. The handle is gone afterwards even
    // when the system reports an error (a failed close of a written file
    // means its data may be lost, hence false).
    bool Close();

    // Reads exactly n bytes at the position; false when fewer than n remain.
    bool Read(void* buffer, std::uint32_t n);
    bool ReadInt32(std::int32_t& out);
    // A field of n bytes; out becomes its text up to the first NUL. out is
    // set only on success; on failure the position is past what was read.
    bool ReadString(std::string& out, std::uint32_t n);
    // The bytes up to the next NUL, which is consumed. When the end comes
    // first: false, the position at the end, out untouched.
    bool ReadCString(std::string& out);
    // Only positions below the size (seeking to the end itself fails).
    bool Seek(std::uint32_t position);
    // Whether the file, opened for reading, holds nothing past the size
    // taken at open: one grown since does.
    bool EndsAtSize() const;

    bool Write(const void* buffer, std::uint32_t n);
    bool WriteInt32(std::int32_t value);
    bool WriteString(std::string_view text, bool withNul);

    bool IsOpen() const { return m_handle >= 0; }
    std::uint32_t GetPosition() const { return m_position; }
    std::uint32_t GetSize() const { return m_size; }

private:
    // Up to n bytes at the position; the count actually read.
    std::uint32_t ReadAvailable(void* buffer, std::uint32_t n);

    int m_handle = -1;
    std::uint32_t m_position = 0;
    std::uint32_t m_size = 0;
};

// The size of an existing regular file, of any size; false for anything
// else.
bool GetRegularFileSize(std::string_view name, std::uint64_t& size);

} // namespace filesystem
