#pragma once

#include "data/exfile/TextToken.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace exfile {

class CEXErrorLog;
class CTokenTexts;

// Cuts EX text (code page 932) into tokens: names, keywords and
// directives, strings with their escapes, decimal and hexadecimal numbers,
// the authoring tool's constants ("::name"), punctuation, and line breaks,
// which are tokens only inside braces. Blanks and comments are skipped.
class CEXLexer {
public:
    explicit CEXLexer(CEXErrorLog& log) : m_log(log) {}

    // Appends the tokens of the text to out; on an error, logged as one
    // line, false and nothing appended. The tokens view the text, which must
    // outlive them, or strings kept in texts.
    bool Tokenize(const std::uint8_t* bytes, std::size_t size, std::vector<STextToken>& out, CTokenTexts& texts);

    // The same one token at a time: after Begin, each Read gives the next
    // token to store, or one of kind kTokEndOfText at the end, or of kind
    // kTokError after logging the error (reading stops there).
    void Begin(const std::uint8_t* bytes, std::size_t size, CTokenTexts& texts);
    STextToken Read()
    {
        STextToken token = ReadToken();
        if (token.Is(kTokOpenBrace))
            ++m_braceDepth;
        else if (token.Is(kTokCloseBrace))
            --m_braceDepth;
        return token;
    }

private:
    // False when a block comment runs to the end of the text.
    bool SkipBlanksAndComments();
    bool SkipBlockComment();
    void SkipLineComment();
    bool IsDelimiterAt(const std::uint8_t* at) const;
    // Counts the line feeds inside two-byte characters.
    const std::uint8_t* NameEnd(const std::uint8_t* from);

    // The token at the current position, of kind kTokError or
    // kTokEndOfText when there is none to store.
    STextToken ReadToken();
    STextToken ReadName(int line);
    STextToken ReadString(int line);
    STextToken ReadToolConstant(int line);
    STextToken ReadNumber(int line);
    STextToken ReadHexNumber(int line);

    std::string_view View(const std::uint8_t* from, const std::uint8_t* to) const
    {
        return std::string_view(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
    }

    CEXErrorLog& m_log;
    CTokenTexts* m_texts = nullptr;
    const std::uint8_t* m_begin = nullptr;
    const std::uint8_t* m_position = nullptr;
    const std::uint8_t* m_end = nullptr;
    int m_braceDepth = 0;
    // The line of m_position: every line feed passed is counted where it is
    // passed, blanks, comments and the insides of tokens alike.
    int m_line = 1;
};

} // namespace exfile
