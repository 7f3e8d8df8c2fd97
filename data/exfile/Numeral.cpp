#include "data/exfile/Numeral.h"

#include "foundation/common/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

namespace exfile {

namespace {

// Where the digits of a number text start; false for a text of a sign
// alone or nothing.
bool DigitsStart(std::string_view text, std::size_t& from)
{
    from = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    return from < text.size();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsEXIntegerText(std::string_view text)
{
    std::size_t from = 0;
    return DigitsStart(text, from) && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), IsDigit);
}

bool IsEXDecimalText(std::string_view text)
{
    std::size_t from = 0;
    if (!DigitsStart(text, from))
        return false;
    int points = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '.')
            ++points;
        else if (!IsDigit(text[i]))
            return false;
    }
    return points == 1;
}

CNumeral CNumeral::Int(std::int32_t value)
{
    CNumeral numeral;
    numeral.m_type = kInt;
    numeral.m_int = value;
    numeral.m_float = static_cast<float>(value);
    return numeral;
}

CNumeral CNumeral::Float(float value)
{
    CNumeral numeral;
    numeral.m_type = kFloat;
    numeral.m_float = value;
    numeral.m_int = TruncateFloatToInt(value);
    return numeral;
}

namespace {

// Up to 2^24 every integer is a float, and so is every 10^k up to 10^10.
constexpr std::uint64_t kExactFloatMantissa = 1u << 24;
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

} // namespace

CNumeral CNumeral::FromText(std::string_view text)
{
    std::size_t from = 0;
    if (DigitsStart(text, from)) {
        // One pass over the text: the low 32 bits of its digits for an
        // integer, and for a decimal its digits as one integer and how many
        // follow the point.
        std::uint32_t low = 0;
        std::uint64_t mantissa = 0;
        int digits = 0;
        int points = 0;
        int fraction = 0;
        std::size_t i = from;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '.') {
                ++points;
                continue;
            }
            if (!IsDigit(c))
                break;
            const auto digit = static_cast<std::uint32_t>(c - '0');
            low = low * 10 + digit;
            if (mantissa <= kExactFloatMantissa)
                mantissa = mantissa * 10 + digit;
            ++digits;
            fraction += points;
        }
        const bool negative = text[0] == '-';
        if (i == text.size() && points == 0)
            return Int(static_cast<std::int32_t>(negative ? 0u - low : low));
        if (i == text.size() && points == 1) {
            // Both operands exact, so the one rounding of the division is
            // the one rounding of the decimal: the very float strtof gives.
            if (digits > 0 && mantissa <= kExactFloatMantissa && fraction < static_cast<int>(std::size(kExactPowersOfTen))) {
                const float value = static_cast<float>(mantissa) / kExactPowersOfTen[fraction];
                return Float(negative ? -value : value);
            }
            const std::string copy(text);
            char* end = nullptr;
            const float value = std::strtof(copy.c_str(), &end);
            if (end == copy.c_str() + copy.size())
                return Float(value);
        }
    }
    if (text == "true")
        return Int(1);
    if (text == "false")
        return Int(0);
    return CNumeral();
}

void CNumeral::Negate()
{
    if (m_type == kFloat)
        *this = Float(m_float * -1.0f);
    else
        *this = Int(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(m_int)));
}

void CNumeral::Complement()
{
    *this = Int(~m_int);
}

void CNumeral::MakeInt()
{
    *this = Int(m_int);
}

void CNumeral::MakeFloat()
{
    *this = Float(m_float);
}

void CNumeral::ApplyDecibels()
{
    const float level = m_float;
    if (level >= 0.0f)
        *this = Float(1.0f);
    else if (level > -100.0f)
        *this = Float(std::pow(10.0f, level * 0.05f));
    else
        // -100 dB and below, and a level that is not a number.
        *this = Float(0.0f);
}

bool ApplyNumeralType(CNumeral& numeral, std::string_view typeWord)
{
    if (typeWord == "int")
        numeral.MakeInt();
    else if (typeWord == "float")
        numeral.MakeFloat();
    return true;
}

} // namespace exfile
