#pragma once

#include "foundation/fileimage/FileImageAnalyser.h"

#include <cstdint>
#include <string>

// The variable fields that every part of a Flat file is made of. Lengths
// come from the file, so each is worked in 64 bits with its padding and
// checked against the bytes left before anything is read.
namespace partsengine::flatfields {

// A u32 length n and a field of n bytes padded to a multiple of 4: the
// field's text before its first NUL (the whole field when it holds none).
bool ReadPaddedString(fileimage::CFileImageAnalyser& reader, std::string& text);

// A library or atlas name: a u32 length n, n bytes (unscrambled when
// scrambled is set) and padding to a multiple of 4; the text before the
// first NUL.
bool ReadName(fileimage::CFileImageAnalyser& reader, bool scrambled, std::string& name);

// A count: a u32 whose top bit set counts as none.
bool ReadCount(fileimage::CFileImageAnalyser& reader, std::uint32_t& count);

// An int32 flag, true only when it is 1.
bool ReadFlag(fileimage::CFileImageAnalyser& reader, bool& flag);

// Skips the padding after a field of length bytes, when there is room.
bool SkipPadding(fileimage::CFileImageAnalyser& reader, std::uint64_t length);

} // namespace partsengine::flatfields
