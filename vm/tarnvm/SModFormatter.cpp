#include "vm/tarnvm/SModFormatter.h"

#include "platform/ShiftJIS.h"

#include <array>
#include <cstdio>

namespace tarnvm {

namespace {

constexpr std::size_t kConversionBufferSize = 12288;
constexpr std::size_t kNone = std::string_view::npos;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The parts of one conversion after its '%'.
struct SConversion {
    std::size_t letter = 0;    // position of the conversion letter (may be the end)
    std::size_t star = kNone;  // position of the first '*'
    std::size_t width = 0;     // saturated at the buffer size
    std::size_t precision = 0; // likewise
};

std::size_t ReadNumber(std::string_view format, std::size_t& at)
{
    std::size_t value = 0;
    while (at < format.size() && IsDigit(format[at])) {
        if (value < kConversionBufferSize)
            value = value * 10 + static_cast<std::size_t>(format[at] - '0');
        ++at;
    }
    return value;
}

// [+|-] [* | 0* | digits] [. (* | digits)] letter
SConversion ParseConversion(std::string_view format, std::size_t percent)
{
    SConversion conversion;
    std::size_t at = percent + 1;
    const std::size_t n = format.size();
    if (at < n && (format[at] == '+' || format[at] == '-'))
        ++at;
    if (at < n && format[at] == '*') {
        conversion.star = at++;
    } else if (at + 1 < n && format[at] == '0' && format[at + 1] == '*') {
        conversion.star = at + 1;
        at += 2;
    } else {
        conversion.width = ReadNumber(format, at);
    }
    if (at < n && format[at] == '.') {
        ++at;
        if (at < n && format[at] == '*') {
            if (conversion.star == kNone)
                conversion.star = at;
            ++at;
        } else {
            conversion.precision = ReadNumber(format, at);
        }
    }
    conversion.letter = at;
    return conversion;
}

// Bounded formatting into the conversion buffer; false when the result does
// not fit. Widths and precisions that alone exceed the buffer are refused
// before the runtime library is asked to produce them.
template <class T>
bool FormatBounded(const std::string& conversion, T value, std::string& out)
{
    std::array<char, kConversionBufferSize> buffer{};
    const int written = std::snprintf(buffer.data(), buffer.size(), conversion.c_str(), value);
    if (written < 0 || static_cast<std::size_t>(written) >= buffer.size())
        return false;
    out.assign(buffer.data(), static_cast<std::size_t>(written));
    return true;
}

std::string FullWidth(std::string_view number)
{
    std::string out;
    out.reserve(number.size() * 2);
    for (char c : number) {
        if (c == ' ') {
            out += "\x81\x40";
        } else if (c == '-') {
            out += "\x81\x7C";
        } else if (c == '.') {
            out += "\x81\x44";
        } else if (IsDigit(c)) {
            out += '\x82';
            out += static_cast<char>(0x4F + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

std::string CharacterText(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    std::string out;
    if (value > 255) {
        out += static_cast<char>((bits >> 8) & 0xFF);
        out += static_cast<char>(bits & 0xFF);
    } else {
        out += static_cast<char>(bits & 0xFF);
    }
    // A zero byte ends the character's text.
    const std::size_t end = out.find('\0');
    if (end != std::string::npos)
        out.resize(end);
    return out;
}

// The conversion's own text when the runtime library refuses it.
std::string Bounded(const std::string& text, bool fits, std::string formatted)
{
    return fits ? std::move(formatted) : text;
}

// The filled conversion, or false when the letter is not one the argument's
// kind takes.
bool FormatConversion(const SSModArgument& argument, const SConversion& conversion, std::string_view spec,
                      char letter, std::string& out)
{
    std::string text;
    text.reserve(spec.size() + 2);
    text += '%';
    text.append(spec);
    text += letter;
    // Width or precision alone longer than the buffer cannot fit.
    const bool numberFits =
        conversion.width < kConversionBufferSize && conversion.precision < kConversionBufferSize;
    std::string formatted;
    switch (argument.kind) {
    case SSModArgument::EKind::Int:
        if (letter == 'd' || letter == 'x' || letter == 'X' || letter == 'D') {
            std::string asked = text;
            if (letter == 'D')
                asked.back() = 'd';
            const bool hex = letter == 'x' || letter == 'X';
            const bool fits = numberFits && (hex ? FormatBounded(asked, static_cast<unsigned>(argument.intValue), formatted)
                                                 : FormatBounded(asked, argument.intValue, formatted));
            if (fits && letter == 'D')
                formatted = FullWidth(formatted);
            out = Bounded(text, fits, std::move(formatted));
            return true;
        }
        if (letter == 'b') {
            out = argument.intValue != 0 ? "true" : "false";
            return true;
        }
        if (letter == 'c') {
            out = CharacterText(argument.intValue);
            return true;
        }
        return false;
    case SSModArgument::EKind::Float:
        if (letter == 'f' || letter == 'F') {
            std::string asked = text;
            asked.back() = 'f';
            const bool fits = numberFits && FormatBounded(asked, static_cast<double>(argument.floatValue), formatted);
            if (fits && letter == 'F')
                formatted = FullWidth(formatted);
            out = Bounded(text, fits, std::move(formatted));
            return true;
        }
        return false;
    case SSModArgument::EKind::String:
        if (letter == 's') {
            const std::string value(argument.text);
            const bool fits = value.size() < kConversionBufferSize && conversion.width < kConversionBufferSize &&
                              FormatBounded(text, value.c_str(), formatted);
            out = Bounded(text, fits, std::move(formatted));
            return true;
        }
        return false;
    }
    return false;
}

} // namespace

std::string FormatSMod(std::string_view format, const SSModArgument& argument)
{
    std::string out;
    out.reserve(format.size() + 16);
    const std::size_t n = format.size();
    std::size_t at = 0;
    while (at < n) {
        const auto c = static_cast<unsigned char>(format[at]);
        if (IsShiftJISLeadByte(c)) {
            const std::size_t length = at + 1 < n ? 2 : 1;
            out.append(format.substr(at, length));
            at += length;
            continue;
        }
        if (c != '%') {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        if (at + 1 < n && format[at + 1] == '%') {
            out += '%';
            at += 2;
            continue;
        }

        const SConversion conversion = ParseConversion(format, at);
        const std::string_view spec = format.substr(at + 1, conversion.letter - (at + 1));
        if (conversion.star != kNone) {
            // The value becomes the width or precision; the conversion itself
            // waits for the next S_MOD. Floats and strings cannot be a width.
            out += '%';
            if (argument.kind == SSModArgument::EKind::Int) {
                out.append(format.substr(at + 1, conversion.star - (at + 1)));
                out += std::to_string(argument.intValue);
                out.append(format.substr(conversion.star + 1, conversion.letter - (conversion.star + 1)));
            } else {
                out.append(spec);
            }
            out.append(format.substr(conversion.letter));
            return out;
        }

        std::string filled;
        if (conversion.letter < n &&
            FormatConversion(argument, conversion, spec, format[conversion.letter], filled)) {
            out += filled;
            out.append(format.substr(conversion.letter + 1));
            return out;
        }
        // Not a conversion for this value: the '%' stays plain text and the
        // scan goes on right after it.
        out += '%';
        ++at;
    }
    return out;
}

} // namespace tarnvm
