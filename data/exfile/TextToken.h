#pragma once

#include <memory>
#include <string>
#include <utility>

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

struct STextToken {
    STextToken() = default;
    STextToken(std::string word, int tokenKind, int tokenLine) : text(std::move(word)), kind(tokenKind), line(tokenLine)
    {
    }

    // What the later stages read; constants rewrite it.
    std::string text;
    // As written, kept apart only once the text is rewritten: a text holds
    // hundreds of thousands of tokens, and few are ever rewritten.
    std::shared_ptr<const std::string> written;
    int kind = kTokError;
    // 1-based; 0 for tokens made up by the preprocessor.
    int line = 0;

    bool Is(int tokenKind) const { return kind == tokenKind; }
    // The token as written; every message names a token by it.
    const std::string& Source() const { return written ? *written : text; }
    void Rewrite(std::string rewritten)
    {
        if (!written)
            written = std::make_shared<const std::string>(std::move(text));
        text = std::move(rewritten);
    }
};

} // namespace exfile
