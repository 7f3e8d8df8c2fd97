#pragma once

#include <string>

namespace advengine {

// One token of scenario text with the position of its first byte.
class CToken {
public:
    enum EKind : int {
        kEnd = -3,
        // Also a "/" that starts no comment: no line accepts it.
        kNone = 0,
        kWord = 1,
        kInteger = 2,
        kReal = 3,
        kString = 4,
        kMessage = 5,
        kOpenParen = 6,
        kCloseParen = 7,
        kComma = 8,
        kPeriod = 9,
        kSemicolon = 12,
        kOpenBracket = 13,
        kCloseBracket = 14,
        kOpenBrace = 15,
        kCloseBrace = 16,
        kMinus = 18,
        kEquals = 28,
    };

    CToken() = default;
    CToken(int kind, std::string text, int line = 0, int column = 0)
        : kind(kind), text(std::move(text)), line(line), column(column)
    {
    }
    virtual ~CToken() = default;

    bool Is(int wanted) const { return kind == wanted; }

    int kind = kNone;
    // A word or number as written, a literal without its quotes, or the
    // punctuation character.
    std::string text;
    // 1-based; 0 where no text gave it.
    int line = 0;
    int column = 0;
};

} // namespace advengine
