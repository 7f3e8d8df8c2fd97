/*
 * Cuts the effect text into tokens and turns number tokens into values. The Read, Match and Expect
 * methods go through ReadToken, which notes where it began and lets Scan skip space and comments
 * and collect one token. Rewind uses that note, so just the last read can be undone. The
 * conversions are free functions that take the whole token text or refuse it, and write their
 * output only on success.
 */
#include "engine3d/particles/EffectTokenReader.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/particles/EffectTexts.h"
#include "foundation/formatter/FormatString.h"
#include "platform/ShiftJIS.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace sealengine {

namespace {

// Compares plain ASCII ranges, so the locale has no say and bytes from 0x80 up are not letters.
bool IsLetter(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

bool IsPunctuation(std::uint8_t c)
{
    // strchr also finds the terminating NUL of its list, so a zero byte has to be refused
    // separately.
    return std::strchr("()*+,/=[]{}", c) != nullptr && c != '\0';
}

} // namespace

void CEffectTokenReader::SkipSpace()
{
    while (m_position < m_end) {
        const std::uint8_t c = m_text[m_position];
        // Line feeds and the other control bytes count as space here, so a line end separates
        // tokens but has no meaning of its own.
        if (c <= 0x20 || c == 0x7F) {
            ++m_position;
            continue;
        }
        // Both slashes must be there; a single '/' is left in place and becomes a Punctuation
        // token.
        if (c == '/' && m_position + 1 < m_end && m_text[m_position + 1] == '/') {
            // The result is dropped on purpose: a "//" comment may run to the end of the text,
            // where a ';' comment may not.
            SkipLine();
            continue;
        }
        return;
    }
}

bool CEffectTokenReader::SkipLine()
{
    while (m_position < m_end) {
        const std::uint8_t c = m_text[m_position];
        if (c == 0x0A) {
            ++m_position;
            return true;
        }
        // A lead byte that ends the text stands alone.
        m_position += IsShiftJISLeadByte(c) && m_position + 1 < m_end ? 2 : 1;
    }
    return false;
}

EEffectToken CEffectTokenReader::Scan(std::string& text)
{
    // Loops because a ';' comment can be followed by more space and further comments before the
    // next token.
    for (;;) {
        SkipSpace();
        if (m_position >= m_end)
            return EEffectToken::End;
        const std::uint8_t first = m_text[m_position];
        if (first != ';')
            break;
        // A ';' comment must end with its line.
        if (!SkipLine())
            return EEffectToken::Error;
    }
    const std::size_t start = m_position;
    const std::uint8_t first = m_text[start];
    EEffectToken type;
    // A digit may follow but not start an identifier. Two-byte characters and ASCII mix freely, so
    // "生成距離1" is one token.
    if (IsLetter(first) || IsShiftJISLeadByte(first)) {
        while (m_position < m_end) {
            const std::uint8_t c = m_text[m_position];
            if (IsLetter(c) || IsDigit(c))
                ++m_position;
            else if (IsShiftJISLeadByte(c))
                m_position += m_position + 1 < m_end ? 2 : 1;
            else
                break;
        }
        text.assign(reinterpret_cast<const char*>(m_text + start), m_position - start);
        type = EEffectToken::Identifier;
    } else if (IsDigit(first) || first == '-') {
        // Only the first point belongs to the number: "1.2.3" gives the Decimal "1.2", and the
        // next read fails at the second point. A '-' is taken only in front, so "1-2" reads as 1
        // and then -2. A lone '-' comes out as an Integer that the conversion later refuses.
        bool point = false;
        ++m_position;
        while (m_position < m_end) {
            const std::uint8_t c = m_text[m_position];
            if (c == '.' && !point)
                point = true;
            else if (!IsDigit(c))
                break;
            ++m_position;
        }
        text.assign(reinterpret_cast<const char*>(m_text + start), m_position - start);
        type = point ? EEffectToken::Decimal : EEffectToken::Integer;
    } else if (first == '"') {
        ++m_position;
        const std::size_t body = m_position;
        // There are no escape sequences, so the first quote that is not part of a two-byte
        // character closes the string; line ends inside it are kept.
        for (;;) {
            if (m_position >= m_end)
                return EEffectToken::Error;
            const std::uint8_t c = m_text[m_position];
            if (c == '"')
                break;
            if (IsShiftJISLeadByte(c)) {
                // Its partner byte must lie inside the text.
                if (m_position + 1 >= m_end)
                    return EEffectToken::Error;
                m_position += 2;
            } else
                ++m_position;
        }
        text.assign(reinterpret_cast<const char*>(m_text + body), m_position - body);
        // Steps over the closing quote after the text is copied, so the quote is in neither the
        // token nor the next scan.
        ++m_position;
        type = EEffectToken::String;
    } else if (IsPunctuation(first)) {
        ++m_position;
        text.assign(1, static_cast<char>(first));
        type = EEffectToken::Punctuation;
    } else
        return EEffectToken::Error;
    // The token buffer keeps one byte for its NUL.
    if (text.size() >= kTokenBufferSize)
        return EEffectToken::Error;
    return type;
}

bool CEffectTokenReader::ReadToken(std::string& text, EEffectToken& type)
{
    // Set before space and comments are skipped, so a Rewind goes back in front of them and the
    // next read skips them again.
    m_tokenStart = m_position;
    text.clear();
    type = Scan(text);
    // Scan may already have filled the text when it finds the token too long, so a failed read is
    // cleared to leave no partial token.
    if (type == EEffectToken::Error || type == EEffectToken::End)
        text.clear();
    return type != EEffectToken::Error && type != EEffectToken::End;
}

bool CEffectTokenReader::MatchToken(const char* expected)
{
    std::string text;
    EEffectToken type;
    // The token type is not compared, so a quoted string with the same characters matches as well.
    if (ReadToken(text, type) && text == expected)
        return true;
    // Also undoes a read that hit an error or the end, so the caller can try another word from the
    // same place.
    Rewind();
    return false;
}

bool CEffectTokenReader::ExpectToken(const char* expected)
{
    if (MatchToken(expected))
        return true;
    // MatchToken has already rewound, so the unexpected token is still the next one to read after
    // the report.
    return ReportError(FormatString(effecttexts::kMissingToken, expected));
}

bool CEffectTokenReader::ReadInt(std::int32_t& value)
{
    std::string text;
    EEffectToken type;
    // The type is checked before the conversion, so "1.0" is refused although its value is whole.
    // The value is left as it was on failure.
    return ReadToken(text, type) && type == EEffectToken::Integer && EffectTextToInt(text, value);
}

bool CEffectTokenReader::ReadFloat(float& value)
{
    std::string text;
    EEffectToken type;
    if (!ReadToken(text, type))
        return false;
    // Whole numbers go through the int conversion and keep its range: "3000000000" fails, while
    // "3000000000.0" is read as a Decimal. Above 2^24 the cast rounds, so "16777217" becomes
    // 16777216.
    if (type == EEffectToken::Integer) {
        std::int32_t i = 0;
        if (!EffectTextToInt(text, i))
            return false;
        value = static_cast<float>(i);
        return true;
    }
    return type == EEffectToken::Decimal && EffectTextToFloat(text, value);
}

bool EffectTextToInt(const std::string& text, std::int32_t& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    std::int32_t result = 0;
    // from_chars takes a leading '-' but no '+' or space, and ignores the locale. An empty text or
    // a lone '-' gives an error, as does a number outside the 32-bit range.
    const auto [stop, error] = std::from_chars(begin, end, result);
    // Without the stop test "12a" would read as 12.
    if (error != std::errc() || stop != end)
        return false;
    value = result;
    return true;
}

bool EffectTextToFloat(const std::string& text, float& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    float result = 0.0f;
    // The fixed format takes no exponent, so "1e5" stops at the 'e' and is refused by the test
    // below.
    const auto [stop, error] = std::from_chars(begin, end, result, std::chars_format::fixed);
    // Tested before the error, since from_chars moves past the whole number even when it is out of
    // range; text left over is refused either way.
    if (stop != end)
        return false;
    // The same error code stands for overflow and underflow, and the result is not written, so the
    // digits have to tell them apart. A nonzero digit before the point means a magnitude of at
    // least 1, which can only be too large; "0." with fifty zeros and a 1 has none and becomes
    // zero.
    if (error == std::errc::result_out_of_range) {
        // Too small for a float reads as zero; too large does not read.
        for (const char* c = begin; c != end && *c != '.'; ++c) {
            if (*c >= '1' && *c <= '9')
                return false;
        }
        // Keeps the sign of a number that vanished, so a tiny negative one gives -0.0. The text
        // cannot be empty here, as a range error needs digits.
        result = text[0] == '-' ? -0.0f : 0.0f;
    } else if (error != std::errc() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

} // namespace sealengine
