#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Constants of the EX formats that are ours to choose, and the transforms
// built on them. The byte-form maker (tools/ex) uses the same definitions:
// images made with other constants cannot be read, which is intended.

namespace exfile {

// Type codes of EX values, shared by the byte form and the readers.
enum EEXType : int {
    kEXNone = 0,
    kEXInt = 1,
    kEXFloat = 2,
    kEXString = 3,
    kEXTable = 4,
    kEXArray = 5,
    kEXTree = 6,
    // Type queries only: an inner tree node reached by a dotted path.
    kEXInnerNode = 7,
};

// The byte every name, string and number is XOR-ed with while it sits in
// memory.
inline constexpr std::uint8_t kEXScrambleKey = 0xA7;

// How far a byte of the packed byte-form stream is rotated, by the number of
// its 1-bits. A rotation keeps that number, so the reader finds the amount
// in the scrambled byte itself.
inline constexpr std::array<std::uint8_t, 9> kEXRotationByBitCount = {0, 5, 3, 7, 1, 6, 2, 4, 0};

// Limits that keep a damaged or hostile file from exhausting the stack or
// the memory.
// Values inside values and tree levels, counted together, in the byte form.
inline constexpr int kMaxEXNestingDepth = 1024;
// Tree levels of the text form; with the definition and a node's table the
// byte form of such a tree stays within kMaxEXNestingDepth.
inline constexpr int kMaxEXTreeLevels = 1000;
static_assert(kMaxEXTreeLevels + 3 <= kMaxEXNestingDepth);
// No zlib stream expands more than 1032 times; a larger unpacked size is a
// lie of the header.
inline constexpr std::uint64_t kMaxEXInflateRatio = 1032;
inline constexpr std::uint32_t kMaxEXUnpackedSize = 256u << 20;
// Tokens of one constant's value, and of a whole text once its constants are
// replaced: constants made of constants grow fast (each may double).
inline constexpr std::uint64_t kMaxEXConstantTokens = 1u << 16;
inline constexpr std::uint64_t kMaxEXTextTokens = 1u << 22;

// Whole groups of four bytes XOR-ed with the key; the last one to three
// bytes stay plain. Its own inverse.
std::string ScrambleEXString(std::string_view text);
// The same into text, reusing its buffer.
void AssignScrambledEXString(std::string& text, std::string_view plain);
// The same from size bytes at in to as many at out, which are either the
// same bytes or do not overlap.
void ScrambleEXBytes(const char* in, std::size_t size, char* out);
inline std::string UnscrambleEXString(std::string_view text) { return ScrambleEXString(text); }
// Each of the four bytes XOR-ed with the key; its own inverse.
constexpr std::uint32_t ScrambleEXInt(std::uint32_t value)
{
    return value ^ (0x01010101u * kEXScrambleKey);
}

// The reader's step over the packed stream: each byte rotated right.
void UnscrambleEXData(std::uint8_t* bytes, std::size_t count);
// The same step from one buffer into another of count bytes.
void UnscrambleEXData(const std::uint8_t* from, std::uint8_t* to, std::size_t count);
// The maker's step: each byte rotated left.
void ScrambleEXData(std::uint8_t* bytes, std::size_t count);

} // namespace exfile
