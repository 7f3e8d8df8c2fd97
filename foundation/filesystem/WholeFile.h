#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class IMemory;

// Whole files in one call each: open, work, close (the close must succeed
// too). Names are engine paths; nothing is reported.

// out gets the file's size and bytes. After a failed read it has the size
// and unspecified contents.
bool ReadWholeFile(std::string_view name, std::vector<std::uint8_t>& out);

// A whole file that may hold no more than a bound, judged by its size
// before a byte is read.
enum class EBoundedRead { Read, Failed, TooLarge };
// As ReadWholeFile; a regular file larger than maxBytes is not read
// (TooLarge, out empty), and size is the file's size then as when read.
EBoundedRead ReadWholeFileUpTo(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out,
                               std::uint64_t& size);

// A new memory block (one reference, the caller's) with the file's bytes,
// empty for an empty file; null when the file cannot be read or is larger
// than a block can hold.
IMemory* ReadWholeFileToMemory(std::string_view name);

// Creates or replaces the file with size bytes of buffer (none for a size
// below 1). The file is replaced whole or not at all: a failure or a crash
// leaves the old file, never a partial one.
bool WriteWholeFile(std::string_view name, const void* buffer, int size);

// Copies a regular file over the destination the way WriteWholeFile
// writes: the copy is made beside it and renamed over it, so a failure
// leaves the old destination whole.
bool CopyFileReplacing(std::string_view destination, std::string_view source);

// Removes the file (never a folder); true when it is gone afterwards, also
// when there was none.
bool DeleteFileByName(std::string_view name);

// The file's size, or 0 when it cannot be opened.
std::uint32_t GetFileSizeByName(std::string_view name);
