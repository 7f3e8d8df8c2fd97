#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Printf-style formatting into an 8-bit (code page 932) string.
//
// The format is walked one conversion at a time and each argument is
// formatted on its own with the text of the conversion it lands on, so no
// variadic list ever crosses a library border and every argument's type is
// known where it is formatted. A conversion with a '*' takes two arguments
// (the width or precision, then the value). Whatever follows the last
// conversion that received an argument is appended unchanged, "%%" included.
//
// Arguments are 32-bit ints (enumerations and bool as int), 32-bit unsigned
// ints, floats (formatted as double) and texts (const char*). A conversion
// that cannot take its argument (a text for "%d", a number for "%s", "%n",
// an unknown form) is kept in the output as written, and the argument is
// spent on it, so a wrong format never reads or writes memory it should not.

namespace formatter {

// One argument, reduced to the kinds the formatter knows.
struct SFormatValue {
    enum class EKind { Int, Unsigned, Double, Text };

    EKind kind;
    union {
        int i;
        unsigned u;
        double d;
        const char* s;
    };
};

template <class T>
SFormatValue MakeFormatValue(T value)
{
    SFormatValue v;
    if constexpr (std::is_enum_v<T>) {
        v.kind = SFormatValue::EKind::Int;
        v.i = static_cast<int>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        v.kind = SFormatValue::EKind::Int;
        v.i = value ? 1 : 0;
    } else if constexpr (std::is_integral_v<T> && sizeof(T) <= sizeof(int)) {
        if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(int)) {
            v.kind = SFormatValue::EKind::Int;
            v.i = static_cast<int>(value);
        } else {
            v.kind = SFormatValue::EKind::Unsigned;
            v.u = static_cast<unsigned>(value);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        v.kind = SFormatValue::EKind::Double;
        v.d = static_cast<double>(value);
    } else if constexpr (std::is_convertible_v<T, const char*>) {
        v.kind = SFormatValue::EKind::Text;
        v.s = value;
    } else {
        static_assert(std::is_same_v<T, void>,
                      "FormatString takes int, unsigned, float, double, enumerations and const char*; "
                      "cast wider integers and pass std::string as c_str()");
    }
    return v;
}

// Copies literal text from the cursor into out up to the next conversion
// ("%%" becomes '%' on the way). Returns true with the conversion's text in
// conversion and the cursor after it; false at the end of the format, where
// an unfinished conversion is copied as literal text.
bool ScanToConversion(const char*& cursor, std::string& out, std::string& conversion);

// Formats one or two values (width or precision first) with one conversion.
std::string FormatValues(std::string_view conversion, const SFormatValue* values, int count);

} // namespace formatter

// True when the next conversion from text takes its width or precision from
// an argument ('*').
bool FormatHasStarArgument(const char* text);

// The literal text up to the next conversion followed by formatter's output
// for that conversion; formatter takes the conversion's text as a C string.
template <class Formatter>
std::string FormatNextArgument(const char*& cursor, Formatter&& formatter)
{
    std::string out;
    std::string conversion;
    if (formatter::ScanToConversion(cursor, out, conversion))
        out += std::forward<Formatter>(formatter)(conversion.c_str());
    return out;
}

template <class T>
std::string FormatArgument(const char*& cursor, T value)
{
    const formatter::SFormatValue v = formatter::MakeFormatValue(value);
    return FormatNextArgument(cursor, [&v](const char* conversion) {
        return formatter::FormatValues(conversion, &v, 1);
    });
}

template <class T, class U>
std::string FormatWidthAndArgument(const char*& cursor, T first, U second)
{
    const formatter::SFormatValue v[2] = {formatter::MakeFormatValue(first), formatter::MakeFormatValue(second)};
    return FormatNextArgument(cursor, [&v](const char* conversion) {
        return formatter::FormatValues(conversion, v, 2);
    });
}

template <class... Args>
std::string FormatArguments(const char*& cursor, Args... args);

namespace formatter {

template <class T, class U, class... Rest>
std::string FormatTwoOrMore(const char*& cursor, T first, U second, Rest... rest)
{
    std::string out;
    if (FormatHasStarArgument(cursor)) {
        out = FormatWidthAndArgument(cursor, first, second);
        out += FormatArguments(cursor, rest...);
    } else {
        out = FormatArgument(cursor, first);
        out += FormatArguments(cursor, second, rest...);
    }
    return out;
}

} // namespace formatter

template <class... Args>
std::string FormatArguments(const char*& cursor, Args... args)
{
    if constexpr (sizeof...(Args) == 0)
        return std::string();
    else if constexpr (sizeof...(Args) == 1)
        return FormatArgument(cursor, args...);
    else
        return formatter::FormatTwoOrMore(cursor, args...);
}

template <class... Args>
std::string FormatString(const char* format, Args... args)
{
    if (!format)
        return std::string();
    const char* cursor = format;
    std::string out = FormatArguments(cursor, args...);
    out += cursor;
    return out;
}
