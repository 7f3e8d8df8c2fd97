#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exfile {
class CDefineDataFactory;
}

namespace ex {

// The byte form of a definition set, the form games ship: entries in the
// set's index order, packed and scrambled with the constants the engine's
// reader uses. False, with the reason, for what the byte form cannot hold:
// a definition without a value, a name the reader would take for another
// (a dot, quotes), a NUL byte in a name or string (the reader ends texts
// there), a table whose rows differ in length or hold no cells, a column
// default of another type than int, float or string, nesting deeper than
// the reader takes, or more data than it unpacks.
bool WriteEXBinary(const exfile::CDefineDataFactory& definitions, std::vector<std::uint8_t>& image,
                   std::string& error);

// The two chunks around entries already laid out (count of them): a header
// chunk "HEAD" with "EXTF", version 1 and the count, then a data chunk
// "DATA" with the packed sizes and the scrambled zlib stream. Empty when
// the entries cannot be packed.
std::vector<std::uint8_t> PackEXImage(const std::vector<std::uint8_t>& entries, int count);

} // namespace ex
