#pragma once

#include "adventure/advengine/Token.h"

#include <cstdint>
#include <vector>

namespace advengine {

// Splits scenario text (code page 932) into tokens, skipping blanks and the
// three kinds of comment, and gives each token its line and column. The
// bytes belong to the caller and must outlive the analyser.
class CTokenAnalyser {
public:
    CTokenAnalyser(const char* begin, const char* end);
    virtual ~CTokenAnalyser() = default;

    // The end token (kind -3) once the text is used up.
    CToken Next();
    // Whether only blanks and comments are left; the cursor does not move.
    bool IsAtEnd();
    // Back to where the last Next started.
    void Rewind() { m_cursor = m_previous; }
    void Push() { m_saved.push_back(m_cursor); }
    // Back to the last pushed position, which is forgotten.
    void Pop();
    // Forgets the last pushed position.
    void Drop();

private:
    bool SkipComment();
    bool SkipBlank();
    // Past the rest of the line: after the next line feed, or to the end.
    void SkipLine();
    void SkipBlockComment();
    // The length of the character at p: 2 for a lead byte unless the next
    // byte is the end or one of `stops`, else 1.
    std::size_t CharLength(const char* p, const char* stops) const;

    CToken ReadWord();
    CToken ReadNumber();
    CToken ReadLiteral(int kind, char quote);

    const char* m_begin;
    const char* m_end;
    const char* m_cursor;
    const char* m_previous;
    std::vector<const char*> m_saved;
    // Per byte: its line and its column (1-based), a two-byte character
    // counting as one column. Made once, so positions cost nothing while
    // the parsers go back and forth.
    std::vector<std::int32_t> m_lines;
    std::vector<std::int32_t> m_columns;
};

} // namespace advengine
