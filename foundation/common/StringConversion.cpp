/*
 * Converts between numbers and text and edits Shift-JIS strings without splitting two-byte
 * characters. Number parsing follows scanf's habits: leading white space and a sign are accepted,
 * and whatever follows the digits is ignored.
 */
#include "foundation/common/StringConversion.h"

#include "foundation/common/PathString.h"
#include "foundation/formatter/FormatString.h"

#include <climits>

namespace {

bool IsScanfSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string ReplaceOne(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
            continue;
        }
        const std::size_t length =
            IsShiftJISLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        out.append(text, i, length);
        i += length;
    }
    return out;
}

} // namespace

// Leaves out untouched when it returns false.
bool StringToInt(std::string_view text, int& out)
{
    std::size_t i = 0;
    while (i < text.size() && IsScanfSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    // Accumulate towards the sign's limit so that INT_MIN reads exactly.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps value far from overflow however long the number:
        // "99999999999" gives 2147483647.
        if (value > limit)
            value = limit;
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

std::string IntToString(int value)
{
    return FormatString("%d", value);
}

std::string FloatToString(float value)
{
    return FormatString("%f", value);
}

std::string ReplaceStrings(std::string_view text, const StringReplacements& pairs)
{
    std::string result(text);
    // Pairs run in order, each over the previous result: with a to b, then b to c, "a" ends as
    // "c".
    for (const auto& [from, to] : pairs) {
        // An empty from would match everywhere without advancing, and ReplaceOne would never end.
        if (!from.empty())
            result = ReplaceOne(result, from, to);
    }
    return result;
}

std::string_view WithoutLoneLeadByte(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size())
        at += IsShiftJISLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    // The walk oversteps the end only when the last byte is a lead byte without its trail.
    return at > text.size() ? text.substr(0, text.size() - 1) : text;
}
