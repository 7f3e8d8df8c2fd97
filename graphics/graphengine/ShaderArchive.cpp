/*
 * Reads numbered shader entries out of an archive kept in a file or in memory. Open and OpenMemory
 * check the 12-byte header and hand the table to ParseTable, which fills the map from id to entry;
 * only after that is the mode set. Read looks an id up, fetches its stored bytes from the source
 * the mode names and unpacks them when the entry's kind asks for it. Both ways of opening close
 * the previous archive first, so a failed open leaves the object closed and empty.
 */
#include "graphics/graphengine/ShaderArchive.h"

#include "foundation/nutria/ZlibCodec.h"
#include "foundation/storage/StorageFile.h"

#include <cstring>

namespace graphengine {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kEntrySize = 20;

std::uint32_t ReadU32(const std::uint8_t* p)
{
    // Put together byte by byte, least significant first, so neither the alignment of p nor the
    // byte order of the machine matters.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool IsArchiveStart(const std::uint8_t* p)
{
    // Four bytes are compared, so the literal's closing zero counts as part of the mark. The
    // caller must have 8 readable bytes at p.
    return std::memcmp(p, "SLK", 4) == 0 && ReadU32(p + 4) == kShaderArchiveVersion;
}

// Offsets and sizes come from the file: add them without 32-bit wrap.
bool FitsWithin(std::uint32_t offset, std::uint32_t size, std::uint64_t total)
{
    // In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass; in 64 bits the sum
    // stays too large.
    return std::uint64_t(offset) + size <= total;
}

} // namespace

CShaderArchive::~CShaderArchive()
{
    Close();
}

void CShaderArchive::Close()
{
    m_mode = EMode::Closed;
    m_path.clear();
    m_memory.clear();
    m_memory.shrink_to_fit();
    m_entries.clear();
}

bool CShaderArchive::Open(const std::string& path)
{
    Close();
    storage::CStorageFile file;
    if (!file.Open(path))
        return false;
    std::uint8_t header[kHeaderSize];
    // Only 8 of the 12 header bytes are read here. The table size is the remaining four, and
    // reading it leaves the file positioned at the table.
    if (!file.Read(header, 8) || !IsArchiveStart(header))
        return false;
    std::int32_t tableSize = 0;
    if (!file.ReadInt32(tableSize))
        return false;
    if (tableSize <= 0)
        return true;
    // A damaged size must not make us allocate more than the file holds.
    if (std::uint64_t(tableSize) > file.GetSize() - file.GetPosition())
        return false;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(tableSize));
    if (!file.Read(table.data(), static_cast<std::uint32_t>(table.size())) || !ParseTable(table.data(), table.size()))
        return false;
    m_mode = EMode::File;
    // The file object ends with this function, so the path is what later reads use to reach the
    // data.
    m_path = path;
    return true;
}

bool CShaderArchive::OpenMemory(const std::vector<std::uint8_t>& bytes)
{
    Close();
    if (bytes.empty())
        return true;
    if (bytes.size() < kHeaderSize || !IsArchiveStart(bytes.data()))
        return false;
    // Read as signed, so a size with the top bit set counts as negative and is treated as an empty
    // archive.
    const auto tableSize = static_cast<std::int32_t>(ReadU32(bytes.data() + 8));
    if (tableSize <= 0)
        return true;
    // The table is bounded only by the end of the block, not by its size.
    if (!ParseTable(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize))
        return false;
    m_mode = EMode::Memory;
    // A copy is kept, so the caller's block may go away after the call.
    m_memory = bytes;
    return true;
}

bool CShaderArchive::ParseTable(const std::uint8_t* table, std::size_t size)
{
    // A failed parse leaves no entries behind.
    if (size < 4)
        return false;
    const auto count = static_cast<std::int32_t>(ReadU32(table));
    // An empty table is a success: the archive then counts as open, but every Read fails.
    if (count <= 0)
        return true;
    // The count takes the first 4 bytes, so 3 entries need 60 more. This is checked before the
    // first insertion, which keeps a refused table from leaving some entries behind.
    if (std::uint64_t(count) * kEntrySize > size - 4)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = table + 4 + std::size_t(i) * kEntrySize;
        // The id is the last of the five numbers in an entry. When an id appears twice, the later
        // entry replaces the earlier one.
        m_entries[ReadU32(p + 16)] = SEntry{ReadU32(p), ReadU32(p + 4), ReadU32(p + 8), ReadU32(p + 12)};
    }
    return true;
}

bool CShaderArchive::Read(std::uint32_t id, std::vector<std::uint8_t>& out)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.storedSize == 0)
        return false;
    const SEntry& entry = found->second;
    if (m_mode == EMode::Closed || (entry.kind != kShaderEntryStored && entry.kind != kShaderEntryZlib))
        return false;
    if (m_mode == EMode::Memory) {
        // Offsets count from the start of the whole block, header included, just as they count
        // from the start of the file in file mode.
        if (m_memory.empty() || !FitsWithin(entry.offset, entry.storedSize, m_memory.size()))
            return false;
        const std::uint8_t* stored = m_memory.data() + entry.offset;
        if (entry.kind == kShaderEntryStored) {
            out.assign(stored, stored + entry.storedSize);
            return true;
        }
        return Inflate(entry, stored, out);
    }
    if (entry.kind == kShaderEntryStored)
        return ReadStoredBytes(entry, out);
    // Inflate would refuse this too, but checking here saves opening and reading the file.
    if (entry.unpackedSize == 0)
        return false;
    std::vector<std::uint8_t> stored;
    return ReadStoredBytes(entry, stored) && Inflate(entry, stored.data(), out);
}

bool CShaderArchive::ReadStoredBytes(const SEntry& entry, std::vector<std::uint8_t>& out)
{
    if (m_path.empty())
        return false;
    storage::CStorageFile file;
    if (!file.Open(m_path) || entry.offset >= file.GetSize() || !file.Seek(entry.offset))
        return false;
    // A size reaching past the end would come up short anyway; refuse it
    // before the buffer is made.
    if (!FitsWithin(entry.offset, entry.storedSize, file.GetSize()))
        return false;
    out.resize(entry.storedSize);
    // out already has its full size when the read is tried, so its contents mean nothing unless
    // the result is true.
    return file.Read(out.data(), entry.storedSize);
}

bool CShaderArchive::Inflate(const SEntry& entry, const std::uint8_t* stored, std::vector<std::uint8_t>& out)
{
    if (entry.unpackedSize == 0)
        return false;
    // A shader's code: one of more is damaged.
    constexpr std::uint64_t kMaxEntryBytes = 64u << 20;
    // The size promised by the table goes along with the stored size and a limit of 64 MiB. Only
    // the Inflated result counts as success.
    return InflateChecked(stored, entry.storedSize, entry.unpackedSize, kMaxEntryBytes, "a shader archive's entry",
                          EShortStream::ZeroFilled, out) == EInflated::Inflated;
}

} // namespace graphengine
