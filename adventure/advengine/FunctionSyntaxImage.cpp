/*
 * Rebuilds a scenario function from its compiled image. ReadImage checks the uncompressed header,
 * inflates the zlib stream behind it into a temporary buffer and passes that to ReadBody, which
 * takes attributes, character table and lines in stream order. Success needs every step to
 * succeed; there is no partial result.
 */
#include "adventure/advengine/FunctionSyntax.h"

#include "adventure/advengine/ScenarioImage.h"
#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/nutria/ZlibCodecHolder.h"

#include <memory>

namespace advengine {

bool CFunctionSyntax::ReadImage(const std::uint8_t* bytes, std::size_t size)
{
    // Clearing first means the old content is gone even when the new image turns out to be
    // unreadable.
    Clear();
    fileimage::CFileImageBitAnalyser header(bytes, bytes + size);
    std::string tag;
    std::int32_t version = 0;
    std::int32_t packedSize = 0;
    std::int32_t unpackedSize = 0;
    if (!header.ReadTag(tag) || tag != kScenarioImageTag || !header.ReadInt32(version) ||
        version != kScenarioImageVersion || !header.ReadInt32(packedSize) || !header.ReadInt32(unpackedSize))
        return false;
    // Both sizes are checked before anything is made of them, and the
    // stream must fill the buffer exactly: a damaged entry is unreadable,
    // never an empty or partial function.
    if (packedSize <= 0 || unpackedSize <= 0 || static_cast<std::size_t>(packedSize) > size - kScenarioImageHeaderSize ||
        !nutria::IsPossibleInflatedSize(static_cast<std::uint64_t>(packedSize), static_cast<std::uint64_t>(unpackedSize)))
        return false;
    // The buffer starts uninitialised, so nothing may read it before DecompressExact has filled
    // all of it.
    const auto unpacked = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(unpackedSize));
    nutria::CZlibDecompressorHolder decompressor;
    decompressor.Create();
    if (!decompressor->DecompressExact(unpacked.get(), unpackedSize, bytes + kScenarioImageHeaderSize, packedSize))
        return false;
    fileimage::CFileImageBitAnalyser reader(unpacked.get(), unpacked.get() + unpackedSize);
    // ReadBody stores entries as it goes, so a failure halfway must be cleared here. The returns
    // above come before anything is stored.
    if (!ReadBody(reader)) {
        Clear();
        return false;
    }
    m_linesBuilt = true;
    return true;
}

bool CFunctionSyntax::ReadBody(fileimage::CFileImageBitAnalyser& reader)
{
    std::uint8_t attributes = 0;
    if (!reader.SkipBits(kScenarioImageLeadBits) || !reader.ReadBits(attributes, kScenarioImageCountBits))
        return false;
    // The count has five bits, so there are at most 31 rounds.
    for (int i = 0; i < attributes; ++i) {
        CCharMap::IndexList key;
        CCharMap::IndexList value;
        if (!reader.SkipBits(1) || !CCharMap::ReadIndices(reader, key) || !CCharMap::ReadIndices(reader, value))
            return false;
        // A key met again keeps its first value.
        m_attributes.emplace(std::move(key), std::move(value));
    }
    // ReadIndices needs no map, which is why attributes can precede the table that turns their
    // indices into text.
    std::int32_t lines = 0;
    if (!m_map.ReadTable(reader) || !reader.ReadInt32(lines))
        return false;
    for (std::int32_t i = 0; i < lines; ++i) {
        CLineSyntax line;
        if (!reader.SkipBits(1) || !line.Read(reader))
            return false;
        m_lines.push_back(std::move(line));
    }
    return true;
}

} // namespace advengine
