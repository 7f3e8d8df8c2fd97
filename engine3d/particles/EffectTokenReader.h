#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sealengine {

enum class EEffectToken {
    Error = 0,       // an illegal byte, an unclosed string or comment, a token too long
    End = 1,         // no token left
    Integer = 2,
    Decimal = 3,     // a number with a decimal point
    Identifier = 4,
    String = 5,      // the text without its quotes
    Punctuation = 6,
};

// Tokens of the effect text over bytes it does not own. Two-byte
// characters of code page 932 are taken whole wherever text is collected,
// so a trail byte is never taken for a quote or a line end.
class CEffectTokenReader {
public:
    // A token's text, its buffer's terminating NUL included, fits this.
    static constexpr std::size_t kTokenBufferSize = 12288;

    CEffectTokenReader(const std::uint8_t* text, std::size_t length) : m_text(text), m_end(length) {}

    // The next token; false for Error and End.
    bool ReadToken(std::string& text, EEffectToken& type);
    // True when the next token's text is expected; otherwise back to where
    // the read began.
    bool MatchToken(const char* expected);
    // MatchToken, reporting a missing token.
    bool ExpectToken(const char* expected);
    // An Integer token within the int range; consumed also when it fails.
    bool ReadInt(std::int32_t& value);
    // An Integer or a finite Decimal token; consumed also when it fails.
    bool ReadFloat(float& value);

    // Back to the start of the last token read.
    void Rewind() { m_position = m_tokenStart; }

private:
    EEffectToken Scan(std::string& text);
    // Skips white space and "//" comments.
    void SkipSpace();
    // Past the end of the line; false when the text ends first.
    bool SkipLine();

    const std::uint8_t* m_text;
    std::size_t m_position = 0;
    std::size_t m_tokenStart = 0;
    std::size_t m_end;
};

// The text as an int: an optional '-' and digits, all of it, within range.
bool EffectTextToInt(const std::string& text, std::int32_t& value);
// The text as a float: digits with at most one point, finite as a float.
bool EffectTextToFloat(const std::string& text, float& value);

} // namespace sealengine
