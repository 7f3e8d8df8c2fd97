#include "host/httpdownloader/DownloaderText.h"

#include "platform/ShiftJIS.h"
#include "platform/TextCodec.h"

#include <cstddef>
#include <string_view>

namespace httpdownloader {

namespace {

constexpr char kUnconverted = '*';
// What the platform conversion writes for a code page 932 byte sequence it
// cannot map; no code page 932 character maps to U+FFFD itself.
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

bool IsTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

bool IsSingleCharacter(unsigned char byte)
{
    return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF);
}

// One whole code page 932 character (one byte, or lead and trail) to UTF-8;
// false when it has no character. The second block of NEC-selected IBM
// codes repeats characters held elsewhere and is left out, so that every
// character has one code.
bool CharacterToUtf8(std::string_view character, std::string& utf8)
{
    if (character.size() == 2) {
        const unsigned code = static_cast<unsigned char>(character[0]) << 8 | static_cast<unsigned char>(character[1]);
        if (code >= 0xED40 && code <= 0xEEFC)
            return false;
    }
    utf8 = platform::Cp932ToUtf8(character);
    return !utf8.empty() && utf8.find(kReplacementUtf8) == std::string::npos;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at the start of the text
// (2 to 4; the first byte is 0x80 or above), or, as a negative number, the
// length of the bad or cut-off run to replace by one mark: the bytes that
// could still have begun a character.
int MeasureUtf8(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= text.size())
            return -i;
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool fits = i == 1 ? byte >= low && byte <= high : IsContinuation(byte);
        if (!fits)
            return -i;
    }
    return length;
}

// The length of the code page 932 character at the start of the text (the
// first byte is 0x80 or above), or -1 for a byte that starts none here.
int MeasureCp932(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (IsSingleCharacter(lead))
        return 1;
    if (IsShiftJISLeadByte(lead) && text.size() > 1 && IsTrailByte(static_cast<unsigned char>(text[1])))
        return 2;
    return -1;
}

// Walks the text a character at a time. Bytes below 0x80 are copied;
// measure(rest) gives the length of the character at the start of rest, or
// minus the length of a run that cannot be one; convert(character, out)
// appends the converted character, or is false. Each run or character that
// does not convert becomes one mark.
template <class TMeasure, class TConvert>
bool ConvertByCharacter(std::string& text, TMeasure measure, TConvert convert)
{
    std::string out;
    out.reserve(text.size() * 3 / 2);
    bool all = true;
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        const std::string_view rest = std::string_view(text).substr(i);
        const int length = measure(rest);
        const auto size = static_cast<std::size_t>(length < 0 ? -length : length);
        if (length < 0 || !convert(rest.substr(0, size), out)) {
            out += kUnconverted;
            all = false;
        }
        i += size;
    }
    text = std::move(out);
    return all;
}

} // namespace

bool ConvertUtf8ToCp932(std::string& text)
{
    std::string back;
    return ConvertByCharacter(text, MeasureUtf8, [&back](std::string_view character, std::string& out) {
        // The conversion module maps a few characters to a near one (the yen
        // sign to the backslash); only a code that maps back to the same
        // character counts.
        const std::string cp932 = platform::Utf8ToCp932(character);
        if (cp932.empty() || cp932.size() > 2 || !CharacterToUtf8(cp932, back) || back != character)
            return false;
        out += cp932;
        return true;
    });
}

bool ConvertCp932ToUtf8(std::string& text)
{
    std::string utf8;
    return ConvertByCharacter(text, MeasureCp932, [&utf8](std::string_view character, std::string& out) {
        if (!CharacterToUtf8(character, utf8))
            return false;
        out += utf8;
        return true;
    });
}

void EncodeLetters(std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += static_cast<char>('A' + byte / 26);
        out += static_cast<char>('A' + byte % 26);
    }
    text = std::move(out);
}

bool DecodeLetters(std::string& text)
{
    if (text.size() % 2 != 0)
        return false;
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const unsigned p = static_cast<unsigned char>(text[i]);
        const unsigned q = static_cast<unsigned char>(text[i + 1]);
        out += static_cast<char>((p * 26 + q + 37) & 0xFF);
    }
    text = std::move(out);
    return true;
}

} // namespace httpdownloader
