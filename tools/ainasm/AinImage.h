#pragma once

#include "tools/ainasm/AsmDebug.h"
#include "vm/tarnvm/AinFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the script tools write: a program's tables, the order of the chunks
// that carry them, and the container around the chunk stream. Besides the
// well-formed file, the fields below can describe damaged ones, which the
// loader's tests need.
namespace ainasm {

struct SChunk {
    // A tag from tarnvm::ainformat; the chunk's body is written from the
    // program's tables.
    std::uint32_t tag = 0;
    // Set for a run of bytes written into the stream as they are.
    bool isRaw = false;
    std::vector<std::uint8_t> raw;
    // The chunk's lone extra word: the version of "VERS", the reserved word
    // of "MSG1", the unchecked first word of "DELG".
    std::int32_t word = 0;
};

struct SContainer {
    std::string magic = "AI2"; // the first bytes, as many as given
    std::uint8_t terminator = 0;
    std::int32_t reserved = 0;
    std::optional<std::int32_t> expandedSize;   // default: the stream's real size
    std::optional<std::int32_t> compressedSize; // default: the zlib stream's real size
    std::optional<std::size_t> streamCut;       // cut the chunk stream to this many bytes before compressing
    std::optional<std::size_t> fileCut;         // cut the file to this many bytes
    std::vector<std::uint8_t> trailing;         // appended after the zlib stream
};

struct SAinImage {
    tarnvm::SAinProgram program;
    std::vector<std::uint8_t> code;
    std::vector<SChunk> chunks;
    SContainer container;
    // Only for the debug information file; nothing of it goes into the
    // compiled script.
    SAsmDebug debug;
};

} // namespace ainasm
