/*
 * Implements a growing byte writer and a checked reader for in-memory images. Appending writes
 * make room through Reserve, copy at m_position and then advance it, so the position doubles as
 * the image's size. The reader gets its image by copying or by borrowing, then moves its position
 * through it. The save-folder methods pass whole images to and from files.
 */
#include "vm/tarnvm/MemoryFile.h"

#include "foundation/fileimage/ImageBytes.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/ProcessGlobals.h"
#include "vm/tarnvm/MemoryFileCompress.h"

#include <climits>
#include <cstring>
#include <vector>

namespace tarnvm {

namespace {

// Fixes the byte order whatever the host's is: 0x12345678 is stored as 78 56 34 12.
void StoreLittleEndian(std::uint8_t* out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(bits);
    out[1] = static_cast<std::uint8_t>(bits >> 8);
    out[2] = static_cast<std::uint8_t>(bits >> 16);
    out[3] = static_cast<std::uint8_t>(bits >> 24);
}

} // namespace

// Makes the buffer hold at least end bytes, growing by step or to end, whichever is larger. A
// first 4-byte Write on an empty buffer passes a step of 0x40004 and so reserves 262148 bytes.
bool CWriteFile::Reserve(std::uint64_t end, unsigned step)
{
    // Positions are ints in every image format.
    if (end > INT_MAX)
        return false;
    if (end <= m_buffer.Size())
        return true;
    std::uint64_t grown = std::uint64_t{m_buffer.Size()} + step;
    if (grown < end)
        grown = end;
    // The sum is made in 64 bits so that it cannot wrap. If it exceeds what Resize can take, the
    // bare demand is used, which the first test has already bounded.
    if (grown > UINT32_MAX)
        grown = end;
    return m_buffer.Resize(static_cast<unsigned>(grown));
}

bool CWriteFile::Write(const void* source, int n)
{
    // Tested before the pointer, so a null source with a count of 0 succeeds.
    if (n == 0)
        return true;
    if (n < 0 || !source)
        return false;
    if (!Reserve(std::uint64_t(m_position) + unsigned(n), kGrowthStep + unsigned(n)))
        return false;
    std::memcpy(m_buffer.Data() + m_position, source, static_cast<std::size_t>(n));
    m_position += n;
    return true;
}

bool CWriteFile::WriteInt32(std::int32_t value)
{
    std::uint8_t bytes[4];
    StoreLittleEndian(bytes, value);
    return Write(bytes, 4);
}

// A NUL inside the text is written as it stands, and reading the string back would stop there.
bool CWriteFile::WriteString(std::string_view text)
{
    // Leaves room for the NUL and keeps the narrowing cast of the step below in range.
    if (text.size() >= INT_MAX)
        return false;
    // One write, so that a failure leaves no text without its NUL.
    const std::uint64_t end = std::uint64_t(m_position) + text.size() + 1;
    if (!Reserve(end, kGrowthStep + static_cast<unsigned>(text.size() + 1)))
        return false;
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (!text.empty())
        std::memcpy(m_buffer.Data() + m_position, text.data(), text.size());
    m_buffer.Data()[m_position + text.size()] = 0;
    m_position = static_cast<int>(end);
    return true;
}

bool CWriteFile::WriteHeaderAt(int offset, const void* header)
{
    if (offset < 0 || !header)
        return false;
    // Grows to cover the block even when the offset lies beyond the
    // usual step.
    if (!Reserve(std::uint64_t(offset) + kHeaderSize, kGrowthStep + kHeaderSize))
        return false;
    // A block lying past m_position is not yet counted by GetSize(); it joins the image only once
    // later writes have moved the position beyond it.
    std::memcpy(m_buffer.Data() + offset, header, kHeaderSize);
    return true;
}

bool CWriteFile::SaveToSaveFolder(const char* name) const
{
    std::string path;
    // Stores m_position bytes rather than the buffer's full size, so reserved room stays out of
    // the file.
    return name && host::MakeSaveFilePath(name, path) && WriteWholeFile(path, m_buffer.Data(), m_position);
}

bool CReadFile::LoadFromSaveFolder(const char* name)
{
    std::string path;
    std::vector<std::uint8_t> bytes;
    // A plain image of the machine, held to the bound of a compressed one.
    if (!name || !host::MakeSaveFilePath(name, path) ||
        ReadWholeFile(path, CMemoryFileCompress::kMaxExpandedSize, bytes) != EBoundedRead::Read)
        return false;
    // An empty file leaves the reader empty and counts as success.
    return SetData(bytes.data(), static_cast<int>(bytes.size()));
}

bool CReadFile::SetData(const void* source, int n)
{
    // Bytes borrowed before are let go unread: growing would copy them.
    if (m_buffer.IsBorrowed()) {
        // The swap hands the borrowed bytes to a local that ends with this block, leaving the
        // reader an empty buffer of its own.
        memory::CFastMemory own;
        m_buffer.Swap(own);
    }
    if (n <= 0) {
        m_buffer.Resize(0);
        m_position = 0;
        return true;
    }
    if (!source || !m_buffer.Resize(static_cast<unsigned>(n)))
        return false;
    m_position = 0;
    // The source must not overlap this reader's own buffer, which memcpy does not allow.
    std::memcpy(m_buffer.Data(), source, static_cast<std::size_t>(n));
    return true;
}

void CReadFile::Borrow(std::uint8_t* source, int n)
{
    // A null source empties the reader too; SetData also ends an earlier borrowing.
    if (n <= 0 || !source)
        SetData(nullptr, 0);
    else
        m_buffer.Borrow(source, static_cast<unsigned>(n));
    m_position = 0;
}

bool CReadFile::ReadString(std::string& out)
{
    std::string_view view;
    if (!ReadStringView(view))
        return false;
    // Assigned only after a successful read, so a failure leaves the caller's string as it was.
    out.assign(view);
    return true;
}

bool CReadFile::ReadTextView(std::string_view& out)
{
    if (GetRemaining() <= 0)
        return false;
    const std::uint8_t* start = m_buffer.Data() + m_position;
    const auto remaining = static_cast<std::size_t>(GetRemaining());
    const std::size_t length = fileimage::detail::NulOffset(start, remaining);
    // NulOffset gives the full length when there is no NUL, so an unterminated text is refused.
    if (length == remaining)
        return false;
    out = std::string_view(reinterpret_cast<const char*>(start), length);
    // Steps over the NUL as well: "abc" moves the position by 4.
    m_position += static_cast<int>(length) + 1;
    return true;
}

bool CReadFile::Seek(int offset)
{
    // An empty image therefore refuses offset 0 too.
    if (offset < 0 || offset >= GetSize())
        return false;
    m_position = offset;
    return true;
}

} // namespace tarnvm
