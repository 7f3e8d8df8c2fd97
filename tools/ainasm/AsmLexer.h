#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ainasm {

enum class EToken { End, Identifier, Integer, Float, String, Punct, Error };

struct SToken {
    EToken kind = EToken::End;
    std::string text;        // identifier, the bytes of a string, the punctuation, or an error
    std::int64_t integer = 0;
    double real = 0.0;
    bool hex = false; // an integer written in hexadecimal
    int line = 1;

    bool Is(EToken k, std::string_view t) const { return kind == k && text == t; }
    bool IsPunct(char c) const { return kind == EToken::Punct && text.size() == 1 && text[0] == c; }
    bool IsWord(std::string_view word) const { return Is(EToken::Identifier, word); }
};

// Splits assembler text into tokens. Text is code page 932: inside a quoted
// string a lead byte takes its trail byte with it, so a trail byte 0x5C is
// never read as an escape.
class CAsmLexer {
public:
    explicit CAsmLexer(std::string_view text) : m_text(text) { Advance(); }

    const SToken& Peek() const { return m_token; }
    SToken Next()
    {
        SToken token = m_token;
        Advance();
        return token;
    }

private:
    void Advance();
    void SkipSpaceAndComments();
    void LexNumber();
    void LexString();

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    SToken m_token;
};

} // namespace ainasm
