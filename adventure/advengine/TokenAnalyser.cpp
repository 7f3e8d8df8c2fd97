/*
 * Cuts scenario text into tokens in one forward pass over the caller's bytes. The constructor
 * works out the position of every byte; Next then skips comments and blanks, picks a reader by the
 * first character and looks up where the token began. All scanning of double-byte text goes
 * through CharLength, because the second byte of a Shift-JIS character can equal a backslash,
 * bracket or brace. Saved positions are plain pointers into the text.
 */
#include "adventure/advengine/TokenAnalyser.h"

#include "platform/ShiftJIS.h"

#include <string_view>

namespace advengine {

namespace {

// These end a word. "=" and "#" are not among them, so "a=b" is one word, while "a = b" gives
// three tokens.
constexpr std::string_view kDelimiters("\t\n\r \"'(),-./;[]{}");

bool IsLead(char c)
{
    return IsShiftJISLeadByte(static_cast<unsigned char>(c));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The two bytes of the double-byte space.
bool IsWideSpace(const char* p, const char* end)
{
    return end - p >= 2 && p[0] == '\x81' && p[1] == '\x40';
}

bool IsDelimiter(const char* p, const char* end)
{
    return kDelimiters.find(*p) != std::string_view::npos || IsWideSpace(p, end);
}

// kEnd here means that the character is not a token by itself, and Next then tries the other
// readers. Since "-" is listed, number tokens have no sign.
int SingleCharacterKind(char c)
{
    switch (c) {
    case '(': return CToken::kOpenParen;
    case ')': return CToken::kCloseParen;
    case ',': return CToken::kComma;
    case '-': return CToken::kMinus;
    case '.': return CToken::kPeriod;
    case ';': return CToken::kSemicolon;
    case '=': return CToken::kEquals;
    case '[': return CToken::kOpenBracket;
    case ']': return CToken::kCloseBracket;
    case '{': return CToken::kOpenBrace;
    case '}': return CToken::kCloseBrace;
    // No rule reads it; as a token of its own it still moves the cursor.
    case '/': return CToken::kNone;
    default: return CToken::kEnd;
    }
}

} // namespace

CTokenAnalyser::CTokenAnalyser(const char* begin, const char* end)
    : m_begin(begin), m_end(end < begin ? begin : end), m_cursor(m_begin), m_previous(m_begin)
{
    const std::size_t size = static_cast<std::size_t>(m_end - m_begin);
    // The extra entry is the position just past the text, which the end token needs.
    m_lines.resize(size + 1);
    m_columns.resize(size + 1);
    std::int32_t line = 1;
    std::int32_t column = 1;
    std::size_t i = 0;
    while (i < size) {
        m_lines[i] = line;
        m_columns[i] = column;
        if (m_begin[i] == '\n') {
            ++line;
            column = 1;
            ++i;
            continue;
        }
        // Both bytes of a pair get the same column: a single byte, a pair and a single byte have
        // the columns 1, 2, 2, 3. A line feed is not taken as a second byte, or the line count
        // would fall behind.
        if (IsLead(m_begin[i]) && i + 1 < size && m_begin[i + 1] != '\n') {
            m_lines[i + 1] = line;
            m_columns[i + 1] = column;
            ++i;
        }
        ++i;
        ++column;
    }
    m_lines[size] = line;
    m_columns[size] = column;
}

std::size_t CTokenAnalyser::CharLength(const char* p, const char* stops) const
{
    // With empty stops, a lead byte takes whatever byte follows it. Callers pass the bytes that a
    // stray lead byte must not swallow.
    if (IsLead(*p) && p + 1 < m_end && std::string_view(stops).find(p[1]) == std::string_view::npos)
        return 2;
    return 1;
}

void CTokenAnalyser::SkipLine()
{
    while (m_cursor < m_end) {
        if (*m_cursor == '\n') {
            ++m_cursor;
            return;
        }
        m_cursor += CharLength(m_cursor, "\n");
    }
}

void CTokenAnalyser::SkipBlockComment()
{
    m_cursor += 2;
    int depth = 1;
    while (m_cursor < m_end) {
        const std::string_view rest(m_cursor, static_cast<std::size_t>(m_end - m_cursor));
        if (rest.starts_with("/*")) {
            ++depth;
            m_cursor += 2;
        } else if (rest.starts_with("*/")) {
            m_cursor += 2;
            if (--depth == 0)
                return;
        } else {
            m_cursor += CharLength(m_cursor, "*/");
        }
    }
}

bool CTokenAnalyser::SkipComment()
{
    if (m_cursor >= m_end)
        return false;
    const char c = *m_cursor;
    const char next = m_cursor + 1 < m_end ? m_cursor[1] : '\0';
    if ((c == '#' && next == '#') || (c == '/' && next == '/')) {
        SkipLine();
        return true;
    }
    if (c == '/' && next == '*') {
        SkipBlockComment();
        return true;
    }
    // A period as the first character of a line makes the whole line a comment. After a blank it
    // is a normal period token. Testing for m_begin first avoids reading before the text.
    if (c == '.' && (m_cursor == m_begin || m_cursor[-1] == '\n' || m_cursor[-1] == '\0')) {
        SkipLine();
        return true;
    }
    return false;
}

bool CTokenAnalyser::SkipBlank()
{
    if (m_cursor >= m_end)
        return false;
    if (IsWideSpace(m_cursor, m_end)) {
        m_cursor += 2;
        return true;
    }
    const char c = *m_cursor;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
        ++m_cursor;
        return true;
    }
    return false;
}

CToken CTokenAnalyser::Next()
{
    // Set before blanks are skipped, so Rewind returns to the gap in front of the token.
    m_previous = m_cursor;
    // A comment may follow blanks and blanks a comment, so both are skipped until a round moves
    // nothing.
    for (const char* before = nullptr; before != m_cursor;) {
        before = m_cursor;
        while (SkipComment()) {
        }
        while (SkipBlank()) {
        }
    }
    // Taken after the skipping and before the reading, so it is the token's first byte, or the
    // extra table entry at the end.
    const auto offset = static_cast<std::size_t>(m_cursor - m_begin);
    CToken token;
    if (m_cursor >= m_end) {
        token = CToken(CToken::kEnd, std::string());
    } else if (const int kind = SingleCharacterKind(*m_cursor); kind != CToken::kEnd) {
        token = CToken(kind, std::string(1, *m_cursor));
        ++m_cursor;
    } else if (IsDigit(*m_cursor)) {
        token = ReadNumber();
    } else if (*m_cursor == '"') {
        token = ReadLiteral(CToken::kString, '"');
    } else if (*m_cursor == '\'') {
        token = ReadLiteral(CToken::kMessage, '\'');
    } else {
        token = ReadWord();
    }
    token.line = m_lines[offset];
    token.column = m_columns[offset];
    return token;
}

bool CTokenAnalyser::IsAtEnd()
{
    // Next changes both pointers. Restoring m_previous as well keeps a later Rewind tied to the
    // caller's own last Next.
    const char* cursor = m_cursor;
    const char* previous = m_previous;
    const bool atEnd = Next().Is(CToken::kEnd);
    m_cursor = cursor;
    m_previous = previous;
    return atEnd;
}

void CTokenAnalyser::Pop()
{
    if (m_saved.empty())
        return;
    m_cursor = m_saved.back();
    m_saved.pop_back();
}

void CTokenAnalyser::Drop()
{
    if (!m_saved.empty())
        m_saved.pop_back();
}

CToken CTokenAnalyser::ReadWord()
{
    // The first character is taken without a test, so a word is never empty and the cursor always
    // moves on.
    const char* p = m_cursor + CharLength(m_cursor, "");
    while (p < m_end && !IsDelimiter(p, m_end))
        p += CharLength(p, "");
    CToken token(CToken::kWord, std::string(m_cursor, p));
    m_cursor = p;
    return token;
}

CToken CTokenAnalyser::ReadNumber()
{
    const char* p = m_cursor;
    bool real = false;
    // Only one period belongs to a number: "1.2.3" gives 1.2, a period and 3. Letters end it too,
    // so "12ab" is 12 and the word "ab".
    while (p < m_end && (IsDigit(*p) || (*p == '.' && !real))) {
        real = real || *p == '.';
        ++p;
    }
    CToken token(real ? CToken::kReal : CToken::kInteger, std::string(m_cursor, p));
    // "1.5f" is the real 1.5; "1.5fx" is 1.5 and the word "fx".
    if (real && p < m_end && *p == 'f' && (p + 1 == m_end || IsDelimiter(p + 1, m_end)))
        ++p;
    m_cursor = p;
    return token;
}

CToken CTokenAnalyser::ReadLiteral(int kind, char quote)
{
    // The quote and line ends are stops, so a stray lead byte cannot hide the end of the literal.
    const char stops[] = {quote, '\r', '\n', '\0'};
    std::string text;
    const char* p = m_cursor + 1;
    while (p < m_end) {
        const char c = *p;
        if (c == quote) {
            ++p;
            break;
        }
        // An unclosed literal ends with its line.
        if (c == '\r' || c == '\n')
            break;
        if (c == '\\') {
            if (p + 1 == m_end) {
                text.push_back('\\');
                ++p;
                break;
            }
            // Only an escaped quote loses its backslash. Before other characters the backslash
            // stays in the text.
            if (p[1] == quote) {
                text.push_back(quote);
                p += 2;
                continue;
            }
            text.push_back('\\');
            ++p;
        }
        // After a backslash this takes the next character as well, so in a doubled backslash the
        // second one does not escape a following quote.
        const std::size_t length = CharLength(p, stops);
        text.append(p, length);
        p += length;
    }
    m_cursor = p;
    return CToken(kind, std::move(text));
}

} // namespace advengine
