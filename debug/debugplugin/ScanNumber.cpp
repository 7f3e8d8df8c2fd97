#include "debug/debugplugin/ScanNumber.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace debugplugin {

namespace {

std::string_view SkipSpace(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    return text;
}

} // namespace

bool ScanInt(std::string_view text, int& value)
{
    // A copy: the text need not end with a NUL.
    const std::string copy(SkipSpace(text));
    const char* begin = copy.c_str();
    char* end = nullptr;
    const long long number = std::strtoll(begin, &end, 10);
    if (end == begin)
        return false;
    value = static_cast<int>(static_cast<std::uint32_t>(number));
    return true;
}

bool ScanFloat(std::string_view text, float& value)
{
    text = SkipSpace(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data();
}

} // namespace debugplugin
