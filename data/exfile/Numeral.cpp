#include "data/exfile/Numeral.h"

#include "foundation/common/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

CNumeral CNumeral::FromText(std::string_view text)
{
    if (IsEXIntegerText(text)) {
        std::uint32_t value = 0;
        for (char c : text.substr(text[0] == '+' || text[0] == '-' ? 1 : 0))
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (text[0] == '-')
            value = 0u - value;
        return Int(static_cast<std::int32_t>(value));
    }
    if (IsEXDecimalText(text)) {
        const std::string copy(text);
        char* end = nullptr;
        const float value = std::strtof(copy.c_str(), &end);
        if (end == copy.c_str() + copy.size())
            return Float(value);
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
