/*
 * Percent-encodes a name byte by byte into one file name.
 */
#include "platform/ObjectName.h"

namespace platform {

std::string EscapeObjectName(std::string_view name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // A leading dot is escaped, so the result can't be "." or "..": "..a" becomes "%2E.a". '%'
        // is not plain either, which keeps different names different.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '_' || byte == '-' ||
                           (byte == '.' && !escaped.empty());
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return escaped;
}

} // namespace platform
