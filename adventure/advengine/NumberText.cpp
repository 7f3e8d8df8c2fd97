/*
 * Converts scenario numbers from text, and between types, with a defined result where plain C++
 * arithmetic or casts would overflow. Integers are worked out in unsigned arithmetic, which wraps.
 */
#include "adventure/advengine/NumberText.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace advengine {

namespace {

// Past leading blanks and one sign; true for a minus.
bool SkipBlanksAndSign(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    text.remove_prefix(i);
    return negative;
}

} // namespace

bool ReadIntText(std::string_view text, int& out)
{
    const bool negative = SkipBlanksAndSign(text);
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        value = value * 10u + static_cast<std::uint32_t>(text[digits] - '0');
    if (digits == 0)
        return false;
    // Negating as unsigned also covers the smallest int. 4294967295 gives -1, and 4294967297 has
    // already wrapped to 1.
    out = static_cast<int>(negative ? 0u - value : value);
    return true;
}

bool ReadFloatText(std::string_view text, float& out)
{
    // The "C" numbers whatever locale the program runs in: the point is
    // always '.'.
    static const locale_t cNumbers = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
    // strtof_l needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const float value = ::strtof_l(copy.c_str(), &end, cNumbers);
    if (end == copy.c_str())
        return false;
    out = value;
    return true;
}

int TruncateToInt(double value)
{
    // The limits lie one past the int range because the cast drops the fraction: -2147483648.5
    // still gives -2147483648, and 2147483647.5 gives 2147483647.
    if (std::isnan(value) || value <= -2147483649.0 || value >= 2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

int ApplySign(int value, bool negative)
{
    // Negating INT_MIN as an int would be undefined behaviour.
    return negative ? static_cast<int>(0u - static_cast<std::uint32_t>(value)) : value;
}

} // namespace advengine
