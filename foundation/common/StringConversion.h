#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Numbers to and from text, and substring replacement over code page 932
// text.

// Reads a decimal integer as "%d" does: white space skipped, an optional
// sign, digits; whatever follows is ignored. out is set only on success.
// A number beyond the range of int reads as INT_MAX or INT_MIN.
bool StringToInt(std::string_view text, int& out);

// The value of one hexadecimal digit (either case), or -1 for any other byte.
constexpr int HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%d"
std::string IntToString(int value);

// "%f": six digits after the point.
std::string FloatToString(float value);

using StringReplacements = std::vector<std::pair<std::string, std::string>>;

// Applies each (from, to) pair in turn to the result of the ones before it,
// left to right without rescanning replaced text. Matches start only on
// character boundaries, so a trail byte is never taken for the start of a
// match. A pair with an empty from text matches nothing.
std::string ReplaceStrings(std::string_view text, const StringReplacements& pairs);

// The text without a lead byte that ends it alone: joined to more text,
// that byte would take the first byte after it for its second.
std::string_view WithoutLoneLeadByte(std::string_view text);
