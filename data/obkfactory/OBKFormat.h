#pragma once

#include <cstdint>

// The byte layout of archive files, shared by the reader and the tools that
// write archives. All integers are little-endian.
namespace obkfactory::format {

inline constexpr char kSignature[4] = {'O', 'B', 'K', 'H'};
inline constexpr char kTableSignature[8] = {'T', 'o', 'v', 'k', 'A', 'r', 'c', 'h'};

// Enough to tell the version: the signature, and at offset 8 either the
// version-3 header's first field or the version-2 table signature and
// version.
inline constexpr std::uint32_t kProbeSize = 20;
inline constexpr std::uint32_t kVersionOffset = 8;

inline constexpr std::uint32_t kVersion2 = 2;
inline constexpr std::uint32_t kVersion3 = 3;

// Version 2: a fixed head, then the zlib-compressed entry table.
namespace v2 {
inline constexpr std::uint32_t kTableSignatureOffset = 8;
inline constexpr std::uint32_t kVersionOffset = 16;
inline constexpr std::uint32_t kRebuiltOffset = 20;
inline constexpr std::uint32_t kDataBaseOffset = 24;
inline constexpr std::uint32_t kChunkOffset = 28;
inline constexpr std::uint32_t kChunkSizeOffset = 32;
inline constexpr std::uint32_t kTableSizeOffset = 36;
inline constexpr std::uint32_t kEntryCountOffset = 40;
inline constexpr std::uint32_t kHeadSize = 44;
// The chunk size counts the 16 bytes from kChunkOffset to kHeadSize too.
inline constexpr std::uint32_t kChunkHeadSize = 16;
inline constexpr std::uint32_t kRebuiltValue = 1;
// Name length, field size, word A, word B, offset, size.
inline constexpr std::uint32_t kEntryFixedSize = 24;
} // namespace v2

// Version 3: the signature and the header size, then a bit-packed header;
// entry data follows the header.
namespace v3 {
inline constexpr std::uint32_t kPrologueSize = 8;
} // namespace v3

} // namespace obkfactory::format
