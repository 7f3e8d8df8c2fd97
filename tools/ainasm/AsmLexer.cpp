/*
 * Cuts assembler text into tokens on demand, holding one token of look-ahead. Advance skips blanks
 * and comments, and the first character left then picks the rule: word, number, quoted string or
 * single punctuation mark. Bad input does not stop the lexer; it becomes an Error token whose text
 * is the message, for the parser to report when it gets there. At the end of the text the token is
 * End, however often it is asked for.
 */
#include "tools/ainasm/AsmLexer.h"

#include "foundation/common/StringConversion.h"
#include "platform/ShiftJIS.h"

#include <cerrno>
#include <cstdlib>

namespace ainasm {

namespace {
bool IsIdentifierStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Digits, '.', '@' and '$' may follow the first character but not begin a word. Bytes above 0x7F
// never count, so names in Japanese must be quoted.
bool IsIdentifierChar(char c)
{
    return IsIdentifierStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '@' || c == '$';
}

} // namespace

void CAsmLexer::SkipSpaceAndComments()
{
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (c == '\n') {
            ++m_line;
            ++m_pos;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++m_pos;
        } else if (c == ';') {
            // Stops at the newline without taking it, so that the loop above counts the line.
            while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                ++m_pos;
        } else {
            break;
        }
    }
}

void CAsmLexer::Advance()
{
    SkipSpaceAndComments();
    m_token = SToken{};
    // Set after the skipping, so the token carries the line it starts on.
    m_token.line = m_line;
    if (m_pos >= m_text.size())
        return;
    const char c = m_text[m_pos];
    if (IsIdentifierStart(c)) {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && IsIdentifierChar(m_text[m_pos]))
            ++m_pos;
        m_token.kind = EToken::Identifier;
        m_token.text = std::string(m_text.substr(start, m_pos - start));
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '+') {
        LexNumber();
    } else if (c == '"') {
        LexString();
    } else if (std::string_view("{}()<>,=:").find(c) != std::string_view::npos) {
        // One character per token: ">>" gives two tokens, which lets nested element types close
        // without a space.
        m_token.kind = EToken::Punct;
        m_token.text = std::string(1, c);
        ++m_pos;
    } else {
        m_token.kind = EToken::Error;
        m_token.text = "unexpected character '" + std::string(1, c) + "'";
        // Steps past the bad character so that the next call makes progress.
        ++m_pos;
    }
}

void CAsmLexer::LexNumber()
{
    const std::size_t start = m_pos;
    // Offset of the first digit: 1 after a sign, otherwise 0.
    const std::size_t digits = (m_text[m_pos] == '-' || m_text[m_pos] == '+') ? 1 : 0;
    m_pos += digits;
    const bool hex = m_pos + 1 < m_text.size() && m_text[m_pos] == '0' && (m_text[m_pos + 1] == 'x' || m_text[m_pos + 1] == 'X');
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        const char previous = m_text[m_pos - 1];
        // Takes in every word character, so 12ab is one bad number and not 12 followed by ab. A
        // sign goes on only after a decimal exponent's e: 1e-5 is one token, while 0x1E-5 is 0x1E
        // and then -5.
        if (IsIdentifierChar(c) || (!hex && (c == '+' || c == '-') && (previous == 'e' || previous == 'E')))
            ++m_pos;
        else
            break;
    }
    const std::string text(m_text.substr(start, m_pos - start));
    const bool isFloat = !hex && text.find_first_of(".eE") != std::string::npos;
    char* end = nullptr;
    errno = 0;
    m_token.text = text;
    if (isFloat) {
        m_token.kind = EToken::Float;
        m_token.real = std::strtod(text.c_str(), &end);
    } else {
        m_token.kind = EToken::Integer;
        m_token.hex = hex;
        // The base is explicit, so a leading zero does not mean octal: 010 is 10.
        const unsigned long long magnitude = std::strtoull(text.c_str() + digits, &end, hex ? 16 : 10);
        m_token.integer = text[0] == '-' ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    }
    // The conversion must use up the whole text. A lone sign leaves an empty string, which the end
    // pointer would accept, hence the size test.
    if (!end || *end != '\0' || errno == ERANGE || text.size() == digits) {
        m_token.kind = EToken::Error;
        m_token.text = "bad number '" + text + "'";
    }
}

void CAsmLexer::LexString()
{
    ++m_pos; // opening quote
    std::string bytes;
    while (true) {
        if (m_pos >= m_text.size() || m_text[m_pos] == '\n') {
            m_token.kind = EToken::Error;
            m_token.text = "unterminated string";
            return;
        }
        const auto c = static_cast<std::uint8_t>(m_text[m_pos]);
        if (c == '"') {
            ++m_pos;
            break;
        }
        // Looks at the source text only: a lead byte written as \x83 does not take the next
        // character with it.
        if (IsShiftJISLeadByte(c) && m_pos + 1 < m_text.size()) {
            bytes.append(m_text.substr(m_pos, 2));
            m_pos += 2;
            continue;
        }
        if (c != '\\') {
            bytes.push_back(static_cast<char>(c));
            ++m_pos;
            continue;
        }
        const char escape = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : '\0';
        m_pos += 2;
        switch (escape) {
        case 'n': bytes.push_back('\n'); break;
        case 't': bytes.push_back('\t'); break;
        case 'r': bytes.push_back('\r'); break;
        case '0': bytes.push_back('\0'); break;
        case '\\': bytes.push_back('\\'); break;
        case '"': bytes.push_back('"'); break;
        case 'x': {
            // m_pos already stands behind the x. \x41 gives 4 * 16 + 1 = 65, the letter A.
            const int high = m_pos < m_text.size() ? HexDigitValue(static_cast<unsigned char>(m_text[m_pos])) : -1;
            const int low = m_pos + 1 < m_text.size() ? HexDigitValue(static_cast<unsigned char>(m_text[m_pos + 1])) : -1;
            if (high < 0 || low < 0) {
                m_token.kind = EToken::Error;
                m_token.text = "\\x needs two hex digits";
                return;
            }
            bytes.push_back(static_cast<char>(high * 16 + low));
            m_pos += 2;
            break;
        }
        default:
            m_token.kind = EToken::Error;
            m_token.text = std::string("unknown escape \\") + escape;
            return;
        }
    }
    m_token.kind = EToken::String;
    m_token.text = std::move(bytes);
}

} // namespace ainasm
