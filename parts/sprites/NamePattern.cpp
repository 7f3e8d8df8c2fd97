/*
 * Checks that a printf-style pattern asks for one integer and nothing else before formatting it
 * with a number; name is written only on success.
 */
#include "parts/sprites/NamePattern.h"

#include "foundation/formatter/FormatString.h"

#include <cstring>

namespace partsengine {

bool FormatNamePattern(const std::string& pattern, int number, std::string& name)
{
    // The scan below works on c_str(), which ends at an embedded null and would leave the rest
    // unchecked.
    if (pattern.find('\0') != std::string::npos)
        return false;
    int conversions = 0;
    const char* cursor = pattern.c_str();
    std::string literal;
    std::string conversion;
    while (formatter::ScanToConversion(cursor, literal, conversion)) {
        // Without the percent sign and the final letter, %05d leaves 05; a star is refused, as it
        // would take a second argument.
        const std::string middle = conversion.substr(1, conversion.size() - 2);
        if (++conversions > 1 || middle.find_first_not_of("-+ #0123456789.hljzt") != std::string::npos ||
            std::strchr("diouxX", conversion.back()) == nullptr)
            return false;
    }
    if (conversions != 1)
        return false;
    name = FormatString(pattern.c_str(), number);
    return true;
}

} // namespace partsengine
