#pragma once

#include <cstddef>
#include <cstdint>

// Constants of the compiled script file that the loader and the tools that
// write such files must share.
namespace tarnvm::ainformat {

// Container header: "AI2", one byte not checked, int32 reserved (0),
// int32 expanded size, int32 compressed size, then the zlib stream.
inline constexpr char kMagic[3] = {'A', 'I', '2'};
inline constexpr int kHeaderSize = 16;
inline constexpr std::int32_t kFormatVersion = 12;

// Chunk tags as little-endian words, so a tag is one comparison.
constexpr std::uint32_t Tag(const char (&text)[5])
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[3])) << 24;
}

inline constexpr std::uint32_t kCode = Tag("CODE");
inline constexpr std::uint32_t kMessages = Tag("MSG1");
inline constexpr std::uint32_t kFunctions = Tag("FUNC");
inline constexpr std::uint32_t kDelegates = Tag("DELG");
inline constexpr std::uint32_t kStructs = Tag("STRT");
inline constexpr std::uint32_t kMain = Tag("MAIN");
inline constexpr std::uint32_t kGlobals = Tag("GLOB");
inline constexpr std::uint32_t kLibraries = Tag("HLL0");
inline constexpr std::uint32_t kSwitches = Tag("SWI0");
inline constexpr std::uint32_t kStrings = Tag("STR0");
inline constexpr std::uint32_t kGameVersion = Tag("GVER");
inline constexpr std::uint32_t kVersion = Tag("VERS");
inline constexpr std::uint32_t kObjectGroups = Tag("OBJG");
inline constexpr std::uint32_t kEnums = Tag("ENUM");

// A library function may declare at most this many arguments: the call into
// a shared object passes a fixed block of 26 words.
inline constexpr std::int32_t kMaxLibraryArguments = 26;
// A script function or delegate type with more argument slots than this
// cannot pass through the machine's argument buffer.
inline constexpr std::int32_t kMaxArgumentSlots = 256;

// Messages are stored with byte i shifted up by i + kMessageScrambleOffset
// (mod 256), so their text is not readable in the expanded file.
inline constexpr std::uint8_t kMessageScrambleOffset = 0x6B;

inline void ScrambleMessage(std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(bytes[i] + i + kMessageScrambleOffset);
}

inline void UnscrambleMessage(std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(bytes[i] - i - kMessageScrambleOffset);
}

} // namespace tarnvm::ainformat
