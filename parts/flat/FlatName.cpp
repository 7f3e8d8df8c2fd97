/*
 * Copies the name and rewrites it byte by byte, stepping over the byte after each Shift-JIS lead
 * byte: "a/b" comes back as "a\b".
 */
#include "parts/flat/FlatName.h"

#include "platform/ShiftJIS.h"

namespace partsengine {

std::string NormalizeFlatName(std::string_view name)
{
    std::string normalized(name);
    for (std::size_t i = 0; i < normalized.size(); ++i) {
        const auto byte = static_cast<unsigned char>(normalized[i]);
        if (IsShiftJISLeadByte(byte))
            ++i;
        else if (byte == '/')
            normalized[i] = '\\';
    }
    return normalized;
}

} // namespace partsengine
