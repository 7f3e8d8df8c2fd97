#pragma once

#include "data/exfile/TokenTexts.h"

#include <string_view>

namespace exfile {

// Kinds of the tokens of the EX text form.
enum EXTokenKind : int {
    kTokError = 0,
    kTokEndOfText = 1,
    kTokKeyword = 2,
    kTokDirective = 3,
    kTokSemicolon = 4,
    kTokComma = 5,
    kTokOpenParen = 6,
    kTokCloseParen = 7,
    kTokOpenBrace = 8,
    kTokCloseBrace = 9,
    kTokOpenBracket = 10,
    kTokCloseBracket = 11,
    kTokAssign = 12,
    kTokAsterisk = 13,
    kTokSlash = 14,
    kTokPlus = 15,
    kTokMinus = 16,
    kTokNumber = 17,
    kTokString = 18,
    kTokName = 19,
    kTokLess = 20,
    kTokGreater = 21,
    // Made only by the expression converter.
    kTokUnary = 22,
    kTokShiftLeft = 23,
    kTokShiftRight = 24,
    kTokPercent = 25,
    kTokAmpersand = 26,
    kTokBar = 27,
    kTokCaret = 28,
    kTokTilde = 29,
    kTokAt = 30,
    // "::" and a name; the text is the name alone.
    kTokToolConstant = 31,
    // A line feed inside braces; its text is ";".
    kTokLineBreak = 32,
};

// A token is a view: of the text it was cut from, of a literal, or of a
// string its token list keeps (an escaped string, a hex number's decimal
// form, a rewritten constant). A text holds hundreds of thousands of tokens;
// as views they cost no allocation and copy as plain bytes.
struct STextToken {
    STextToken() = default;
    STextToken(std::string_view word, int tokenKind, int tokenLine) : text(word), kind(tokenKind), line(tokenLine) {}

    // What the later stages read; constants rewrite it.
    std::string_view text;
    int kind = kTokError;
    // 1-based; 0 for tokens made up by the preprocessor.
    int line = 0;

    bool Is(int tokenKind) const { return kind == tokenKind; }
    // The token as written; every message names a token by it.
    std::string_view Source() const { return m_written ? *m_written : text; }
    // rewritten must outlive the token; the written form is kept in texts
    // (the token list's), once.
    void Rewrite(std::string_view rewritten, CTokenTexts& texts)
    {
        if (!m_written)
            m_written = &texts.KeepView(text);
        text = rewritten;
    }

private:
    // As written, kept apart only once the text is rewritten: few tokens
    // ever are.
    const std::string_view* m_written = nullptr;
};

static_assert(sizeof(STextToken) <= 32, "a text holds hundreds of thousands of tokens");

} // namespace exfile
