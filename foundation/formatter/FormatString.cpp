/*
 * Splits a printf-style format into literal text and single conversions, and formats each
 * conversion with its own values. ScanToConversion advances the caller's cursor and hands out one
 * conversion's text; FormatValues parses that text, rebuilds a plain specification from the parts
 * it accepts and gives it to snprintf with a value whose kind has been checked. Text that fails a
 * check comes back as written. FormatHasStarArgument looks ahead without moving the cursor, so
 * that the caller knows whether to supply one value or two.
 */
#include "foundation/formatter/FormatString.h"

#include <cstdio>
#include <cstring>

namespace formatter {

namespace {

// One conversion never yields more than this many bytes; longer output is
// cut here. Widths and precisions are held to the same bound so that a
// format or argument asking for a huge field costs no more than that.
constexpr int kMaxConversionBytes = 12287;

bool IsConversionLetter(char c)
{
    // strchr also finds the terminating NUL, so that character has to be ruled out first.
    return c != '\0' && std::strchr("diouxXfeEgGcspn%", c) != nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A conversion taken apart: the forms the C library defines without doubt,
// reduced to flags, width, precision and letter. Length modifiers are
// dropped, because the arguments arrive already widened to int, unsigned,
// double or a text.
struct SConversion {
    std::string flags;
    bool widthStar = false;
    // -1 means that no width was written, which differs from a written 0.
    int width = -1;
    bool hasPrecision = false;
    bool precisionStar = false;
    int precision = -1;
    char letter = '\0';

    int StarCount() const { return (widthStar ? 1 : 0) + (precisionStar ? 1 : 0); }
};

// Consumes every digit but stops adding once the value is past the bound, so a long number can
// neither overflow nor leave digits behind for the parser. "99999" gives 12287. No digits give 0,
// which is what C means by a bare "." precision.
int ReadBoundedNumber(std::string_view text, std::size_t& i)
{
    int value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (value <= kMaxConversionBytes)
            value = value * 10 + (text[i] - '0');
    }
    return value > kMaxConversionBytes ? kMaxConversionBytes : value;
}

bool SkipLengthModifier(std::string_view text, std::size_t& i)
{
    // "I64" and "I32" must come before "I": otherwise "I" would match alone and the digits left
    // over would make the conversion fail.
    static const char* const kModifiers[] = {"hh", "ll", "I64", "I32", "h", "l", "L", "j", "z", "t", "q", "w", "I"};
    for (const char* m : kModifiers) {
        const std::size_t n = std::strlen(m);
        if (text.compare(i, n, m) == 0) {
            i += n;
            return true;
        }
    }
    return false;
}

// Takes the parts in the order C prescribes: flags, width, precision, length, letter. "%-08.3lld"
// yields flags "-0", width 8, precision 3 and letter 'd', which BuildSpec turns into "%-08.3d".
// The letter is not checked against the supported ones here; PrintValue refuses those it does not
// know.
bool ParseConversion(std::string_view text, SConversion& out)
{
    if (text.size() < 2 || text[0] != '%')
        return false;
    std::size_t i = 1;
    while (i < text.size() && text[i] != '\0' && std::strchr("-+ #0", text[i]))
        out.flags += text[i++];
    if (i < text.size() && text[i] == '*') {
        out.widthStar = true;
        ++i;
    } else if (i < text.size() && IsDigit(text[i])) {
        out.width = ReadBoundedNumber(text, i);
    }
    if (i < text.size() && text[i] == '.') {
        out.hasPrecision = true;
        ++i;
        if (i < text.size() && text[i] == '*') {
            out.precisionStar = true;
            ++i;
        } else {
            out.precision = ReadBoundedNumber(text, i);
        }
    }
    while (i < text.size() && SkipLengthModifier(text, i)) {
    }
    // Exactly one character, the letter, must be left; an unknown character before it fails the
    // whole conversion.
    if (i + 1 != text.size())
        return false;
    out.letter = text[i];
    return out.letter != '%' && out.letter != 'n';
}

std::string BuildSpec(const SConversion& c)
{
    std::string spec = "%" + c.flags;
    if (c.widthStar)
        spec += '*';
    else if (c.width >= 0)
        spec += std::to_string(c.width);
    if (c.hasPrecision) {
        spec += '.';
        if (c.precisionStar)
            spec += '*';
        else
            spec += std::to_string(c.precision);
    }
    spec += c.letter;
    return spec;
}

// snprintf with a bounded result that ends at its first NUL, as "%c" of 0
// yields nothing.
template <class... Args>
std::string Print(const std::string& spec, Args... args)
{
    char small[256];
    small[0] = '\0';
    const int needed = std::snprintf(small, sizeof(small), spec.c_str(), args...);
    if (needed < 0)
        return std::string();
    if (static_cast<std::size_t>(needed) < sizeof(small))
        return std::string(small);
    // The first call told the full length, so the second buffer is sized by it up to the bound. A
    // result of 300 bytes gets 301 with its NUL; one of 20000 gets 12288 and is cut to 12287
    // bytes.
    std::string big(static_cast<std::size_t>(needed < kMaxConversionBytes ? needed : kMaxConversionBytes) + 1, '\0');
    if (std::snprintf(big.data(), big.size(), spec.c_str(), args...) < 0)
        return std::string();
    big.resize(std::strlen(big.c_str()));
    return big;
}

bool IsInteger(const SFormatValue& v)
{
    return v.kind == SFormatValue::EKind::Int || v.kind == SFormatValue::EKind::Unsigned;
}

int ClampedStar(const SFormatValue& v)
{
    // Widening to long long keeps an unsigned 4000000000 positive, so it clamps to 12287. Negative
    // values stay negative because C gives them a meaning: left alignment for a width, no
    // precision for a precision.
    const long long n = v.kind == SFormatValue::EKind::Int ? v.i : static_cast<long long>(v.u);
    if (n > kMaxConversionBytes)
        return kMaxConversionBytes;
    if (n < -kMaxConversionBytes)
        return -kMaxConversionBytes;
    return static_cast<int>(n);
}

// The value formatted with spec, or nothing when the letter cannot take it.
template <class... Stars>
bool PrintValue(const std::string& spec, char letter, const SFormatValue& v, std::string& out, Stars... stars)
{
    switch (letter) {
    case 'd':
    case 'i':
    case 'c':
        if (!IsInteger(v))
            return false;
        out = Print(spec, stars..., v.i);
        return true;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (!IsInteger(v))
            return false;
        out = Print(spec, stars..., v.u);
        return true;
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        if (v.kind != SFormatValue::EKind::Double)
            return false;
        out = Print(spec, stars..., v.d);
        return true;
    case 's':
        if (v.kind != SFormatValue::EKind::Text)
            return false;
        // A null text prints as "(null)" instead of being handed to "%s".
        out = Print(spec, stars..., v.s ? v.s : "(null)");
        return true;
    case 'p':
        if (v.kind != SFormatValue::EKind::Text)
            return false;
        out = Print(spec, stars..., static_cast<const void*>(v.s));
        return true;
    default:
        return false;
    }
}

} // namespace

bool ScanToConversion(const char*& cursor, std::string& out, std::string& conversion)
{
    while (*cursor != '\0') {
        if (*cursor != '%') {
            const char* start = cursor;
            while (*cursor != '\0' && *cursor != '%')
                ++cursor;
            out.append(start, cursor);
            continue;
        }
        const char* end = cursor + 1;
        // Runs to the next known letter whatever lies between, so "%k is" gives the conversion "%k
        // i". FormatValues then fails to parse it and returns it unchanged.
        while (*end != '\0' && !IsConversionLetter(*end))
            ++end;
        if (*end == '\0') {
            // An unfinished conversion at the end stays as written.
            out.append(cursor, end);
            cursor = end;
            return false;
        }
        ++end;
        // Only an adjacent "%%" is literal; "%5%" goes out as a conversion and uses up an
        // argument.
        if (end - cursor == 2 && cursor[1] == '%') {
            out += '%';
            cursor = end;
            continue;
        }
        conversion.assign(cursor, end);
        cursor = end;
        return true;
    }
    return false;
}

std::string FormatValues(std::string_view conversion, const SFormatValue* values, int count)
{
    SConversion c;
    // The values must match the stars exactly: "%*d" needs two, "%d" one. "%*.*f" would need
    // three, so with two values it stays as written.
    if (!ParseConversion(conversion, c) || c.StarCount() + 1 != count)
        return std::string(conversion);
    for (int k = 0; k + 1 < count; ++k) {
        if (!IsInteger(values[k]))
            return std::string(conversion);
    }
    const std::string spec = BuildSpec(c);
    const SFormatValue& value = values[count - 1];
    std::string out;
    const bool done = count == 1 ? PrintValue(spec, c.letter, value, out)
                                 : PrintValue(spec, c.letter, value, out, ClampedStar(values[0]));
    return done ? out : std::string(conversion);
}

} // namespace formatter

bool FormatHasStarArgument(const char* text)
{
    if (!text)
        return false;
    // This walk must find the same conversion as ScanToConversion, or values would be paired with
    // the wrong one. "100%% %*d" gives true; "%d %*d" gives false because the search ends at the
    // first 'd'.
    for (const char* p = std::strchr(text, '%'); p; p = std::strchr(p, '%')) {
        ++p;
        // "%%" is literal text to the walk, so the conversion that matters
        // is the one after it.
        if (*p == '%') {
            ++p;
            continue;
        }
        for (; *p != '\0'; ++p) {
            if (*p == '*')
                return true;
            if (formatter::IsConversionLetter(*p))
                return false;
        }
        return false;
    }
    return false;
}
