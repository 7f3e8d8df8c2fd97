/*
 * Reads an integer or a float from the start of a text with from_chars, after dealing with the
 * blanks and plus signs that from_chars does not take itself.
 */
#include "debug/debugplugin/ScanNumber.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace debugplugin {

std::string_view SkipScanBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    return text;
}

bool ScanInt(std::string_view text, int& value)
{
    text = SkipScanBlanks(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (negative || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    // As strtoll: the digits are read to their end, and a number beyond
    // a 64-bit integer's range is its bound; the result keeps the low 32 bits.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude = 0;
    // from_chars leaves magnitude untouched on overflow, so the largest value is put in for the
    // clamp below.
    if (std::from_chars(text.data(), text.data() + text.size(), magnitude).ec != std::errc())
        magnitude = std::numeric_limits<std::uint64_t>::max();
    // Negation wraps in unsigned arithmetic: for "-5" the low 32 bits are 0xFFFFFFFB, which is -5
    // again, while "4294967297" gives 1.
    const std::uint64_t number = negative ? 0 - std::min(magnitude, kLargest + 1) : std::min(magnitude, kLargest);
    value = static_cast<int>(static_cast<std::uint32_t>(number));
    return true;
}

bool ScanFloat(std::string_view text, float& value)
{
    text = SkipScanBlanks(text);
    // from_chars refuses a plus sign, so one is dropped, but not before a second sign, or "+-5"
    // would read as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data();
}

} // namespace debugplugin
