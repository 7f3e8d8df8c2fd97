#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class IMemory;

// Whole files in one call each: open, work, close (the close must succeed
// too). Names are engine paths; nothing is reported but a file refused for
// its size.

// A whole file is read against a bound its reader states, fit for what it
// reads: a settings file a few KiB, a save, a script or a picture more, but
// never whatever a file claims by its size. A file past the bound is
// refused before anything is made for it, with one line in the log naming
// it and its size, and its reader goes on as with a damaged file: a damaged
// file, or a sparse gigabyte that costs its maker nothing, is not to cost
// the game its copy.
enum class EBoundedRead { Read, Failed, TooLarge };

namespace debuglog {
class CFloodTeller;
}

// out gets the file's bytes (empty unless Read). A file that changes size
// while it is read fails: what was read is of no one state of it.
EBoundedRead ReadWholeFile(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out);
// As above, a file past its bound told through the teller: for a file a
// program can have the game read again and again.
EBoundedRead ReadWholeFile(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out,
                           debuglog::CFloodTeller& refusals);
// A new memory block (one reference, the caller's) with the file's bytes,
// empty for an empty file; null when the file cannot be read or is past
// the bound (told as ReadWholeFile tells it).
IMemory* ReadWholeFileToMemory(std::string_view name, std::uint32_t maxBytes);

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
