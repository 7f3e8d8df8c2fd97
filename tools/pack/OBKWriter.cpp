/*
 * Lays the data of the entries end to end, describes it in a table whose offsets count from the
 * start of that data, and puts the compressed table with a header in front. BuildOBKImage checks
 * the entries and gathers the offsets, then calls the table maker and image maker of the chosen
 * version. Version 2 stores plain names; version 3 is bit-packed and spells names as indices into
 * a character map. Building the version 3 table fills that map, so it must come before the header
 * that stores it.
 */
#include "tools/pack/OBKWriter.h"

#include "data/advengine/CharMap.h"
#include "data/obkfactory/OBKEntryName.h"
#include "data/obkfactory/OBKFormat.h"
#include "foundation/fileimage/FileImageBitMaker.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/nutria/ZlibCodec.h"

#include <climits>
#include <cstring>
#include <map>

namespace obkpack {

namespace format = obkfactory::format;

namespace {

// offsets runs parallel to entries, one for each. The table itself holds no entry count, so
// MakeV2Image has to be given it separately.
std::vector<std::uint8_t> MakeV2Table(const std::vector<SPackEntry>& entries,
                                      const std::vector<std::uint32_t>& offsets)
{
    fileimage::CFileImageMaker table;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SPackEntry& entry = entries[i];
        table.WriteInt32(static_cast<int>(entry.name.size()));
        table.WriteInt32(static_cast<int>(entry.name.size()));
        table.WriteRawString(entry.name);
        table.WriteInt32(static_cast<int>(entry.wordA));
        table.WriteInt32(static_cast<int>(entry.wordB));
        table.WriteInt32(static_cast<int>(offsets[i]));
        table.WriteInt32(static_cast<int>(entry.data.size()));
    }
    return table.GetImage();
}

// Interning a name may add characters to charMap, so the same map must go to MakeV3Image
// afterwards, or the indices would not match it. Unlike version 2, the entry count is inside the
// table.
std::vector<std::uint8_t> MakeV3Table(const std::vector<SPackEntry>& entries,
                                      const std::vector<std::uint32_t>& offsets, advengine::CCharMap& charMap)
{
    fileimage::CFileImageBitMaker table;
    table.WriteBits(0, 1);
    table.WriteInt32(static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SPackEntry& entry = entries[i];
        table.WriteBits(0, 2);
        advengine::CCharMap::WriteIndices(table, charMap.InternIndices(entry.name));
        table.WriteInt32(static_cast<int>(entry.wordA));
        table.WriteInt32(static_cast<int>(entry.wordB));
        table.WriteInt32(static_cast<int>(offsets[i]));
        table.WriteInt32(static_cast<int>(entry.data.size()));
    }
    return table.GetImage();
}

} // namespace

// Returns an empty vector when the compressor hands back nothing. The input length passes through
// an int, so it must stay below 2 GiB.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out;
    auto* compressor = new nutria::CZlibCompressor(nutria::CZlibCompressor::kBestLevel);
    if (IMemory* compressed = compressor->Compress(bytes.data(), static_cast<int>(bytes.size()))) {
        // This inner bytes hides the parameter. It points into the memory object, so the copy must
        // be made before Release.
        const std::uint8_t* bytes = compressed->GetBuffer();
        out.assign(bytes, bytes + compressed->GetSize());
        compressed->Release();
    }
    compressor->Release();
    return out;
}

void MakeV2Image(const std::vector<std::uint8_t>& table, std::uint32_t entryCount, bool rebuilt,
                 const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& image)
{
    const std::vector<std::uint8_t> compressed = Compress(table);
    const auto compressedSize = static_cast<std::uint32_t>(compressed.size());
    fileimage::CFileImageMaker out;
    out.WriteBytes(format::kSignature, sizeof format::kSignature);
    out.WriteInt32(0);
    out.WriteBytes(format::kTableSignature, sizeof format::kTableSignature);
    out.WriteInt32(static_cast<int>(format::kVersion2));
    out.WriteInt32(rebuilt ? static_cast<int>(format::v2::kRebuiltValue) : 0);
    // The sizes differ in what they count. A table of 300 bytes packed to 100 gives kHeadSize +
    // 100 here, then 100 + kChunkHeadSize, then the plain 300.
    out.WriteInt32(static_cast<int>(format::v2::kHeadSize + compressedSize));
    out.WriteInt32(0);
    out.WriteInt32(static_cast<int>(compressedSize + format::v2::kChunkHeadSize));
    out.WriteInt32(static_cast<int>(table.size()));
    out.WriteInt32(static_cast<int>(entryCount));
    out.WriteBytes(compressed.data(), static_cast<int>(compressedSize));
    out.WriteBytes(data.data(), static_cast<int>(data.size()));
    image = out.GetImage();
}

void MakeV3Image(const advengine::CCharMap& charMap, bool rebuilt, const std::vector<std::uint8_t>& tableBits,
                 const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& image)
{
    const std::vector<std::uint8_t> compressed = Compress(tableBits);
    // The header is finished in its own bit maker first, because its byte length has to be written
    // in front of it.
    fileimage::CFileImageBitMaker header;
    header.WriteInt32(static_cast<int>(format::kVersion3));
    header.WriteBool(rebuilt);
    charMap.WriteTable(header);
    header.WriteInt32(static_cast<int>(compressed.size()));
    header.WriteInt32(static_cast<int>(tableBits.size()));
    // The stream may stand inside a byte here, so the compressed bytes go through the bit maker
    // rather than being appended as a block.
    for (const std::uint8_t byte : compressed)
        header.WriteByte(byte);
    const std::vector<std::uint8_t>& headerBytes = header.GetImage();
    fileimage::CFileImageMaker out;
    out.WriteBytes(format::kSignature, sizeof format::kSignature);
    out.WriteInt32(static_cast<int>(headerBytes.size()));
    out.WriteBytes(headerBytes.data(), static_cast<int>(headerBytes.size()));
    out.WriteBytes(data.data(), static_cast<int>(data.size()));
    image = out.GetImage();
}

bool BuildOBKImage(const std::vector<SPackEntry>& entries, const SPackOptions& options,
                   std::vector<std::uint8_t>& image, std::string& error)
{
    if (options.version != 2 && options.version != 3) {
        error = "the archive version must be 2 or 3";
        return false;
    }
    std::map<std::string, const std::string*> keys;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> offsets;
    offsets.reserve(entries.size());
    for (const SPackEntry& entry : entries) {
        // emplace keeps the first holder of a key, so the message can name both entries. The
        // stored pointers reach into entries, which does not change during the loop.
        const auto [it, added] = keys.emplace(obkfactory::MakeEntryKey(entry.name), &entry.name);
        if (!added && !options.allowSharedKeys) {
            error = "\"" + entry.name + "\" and \"" + *it->second + "\" name the same entry";
            return false;
        }
        // Offsets, sizes and the file itself must stay within 32 bits, with
        // room for the header in front of the data.
        if (data.size() + entry.data.size() > UINT32_MAX / 2) {
            // The sum may reach 2147483647 bytes, which also fits the int casts in the image
            // makers.
            error = "the archive would exceed the 32-bit offsets of the format";
            return false;
        }
        // Taken before the data is appended: sizes 10, 0 and 4 give offsets 0, 10 and 10, so an
        // empty entry shares its offset with the next.
        offsets.push_back(static_cast<std::uint32_t>(data.size()));
        data.insert(data.end(), entry.data.begin(), entry.data.end());
    }
    if (options.version == 2) {
        MakeV2Image(MakeV2Table(entries, offsets), static_cast<std::uint32_t>(entries.size()), options.rebuilt,
                    data, image);
    } else {
        advengine::CCharMap charMap;
        const std::vector<std::uint8_t> table = MakeV3Table(entries, offsets, charMap);
        MakeV3Image(charMap, options.rebuilt, table, data, image);
    }
    return true;
}

} // namespace obkpack
