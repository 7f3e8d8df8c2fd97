/*
 * Lays out a shader archive in memory and builds the source text of a variant. BuildSlkImage packs
 * the entries and works out their offsets, then hands the table to BuildRawSlkImage, which writes
 * whatever numbers it is given without checking them.
 */
#include "tools/slk/SlkWriter.h"

#include <zlib.h>

namespace slkpack {

namespace {

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes)
{
    // compressBound gives the worst case, so compress2 has room enough. It then replaces size with
    // the real length, to which the buffer is cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

} // namespace

std::vector<std::uint8_t> BuildRawSlkImage(std::int32_t tableSize, std::int32_t count,
                                           const std::vector<SSlkRawEntry>& entries,
                                           const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out{'S', 'L', 'K', 0};
    PutU32(out, 2);
    PutU32(out, static_cast<std::uint32_t>(tableSize));
    PutU32(out, static_cast<std::uint32_t>(count));
    for (const SSlkRawEntry& e : entries) {
        PutU32(out, e.kind);
        PutU32(out, e.offset);
        PutU32(out, e.storedSize);
        PutU32(out, e.unpackedSize);
        PutU32(out, e.id);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> BuildSlkImage(const std::vector<SSlkEntry>& entries)
{
    const auto count = static_cast<std::uint32_t>(entries.size());
    // The table size covers the count (4 bytes) and five 32-bit fields per entry. Two entries make
    // 44, and after the 12 bytes of header the first data starts at 56.
    const std::uint32_t tableSize = 4 + 20 * count;
    std::vector<SSlkRawEntry> table;
    std::vector<std::uint8_t> data;
    std::uint32_t offset = 12 + tableSize;
    for (const SSlkEntry& entry : entries) {
        std::vector<std::uint8_t> stored = entry.compress ? Deflate(entry.data) : entry.data;
        table.push_back({entry.compress ? 1u : 0u, offset, static_cast<std::uint32_t>(stored.size()),
                         static_cast<std::uint32_t>(entry.data.size()), entry.id});
        // Offsets count from the start of the image and advance by the stored size, not the
        // unpacked one.
        offset += static_cast<std::uint32_t>(stored.size());
        data.insert(data.end(), stored.begin(), stored.end());
    }
    return BuildRawSlkImage(static_cast<std::int32_t>(tableSize), static_cast<std::int32_t>(count), table, data);
}

std::string MakeVariantSource(const std::string& templateText, std::uint32_t key)
{
    // The #line makes compiler messages count from the template's own first line.
    return "#version 450 core\n#define KEY " + std::to_string(key) + "\n#line 1\n" + templateText;
}

} // namespace slkpack
