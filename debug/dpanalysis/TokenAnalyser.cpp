/*
 * Turns the text of a watch expression or breakpoint condition into a token tree and evaluates
 * that tree. The parser keeps one piece of state between tokens, whether an operand or an operator
 * comes next, and picks the scanner by it; each scanner returns a token, its length in bytes and
 * the next state. Brackets and the middle of a conditional call the parser again on the rest of
 * the text, one nesting level deeper. A null token or root at any depth makes the whole parse
 * fail, so Parse must succeed before the evaluating methods can give a value.
 */
#include "debug/dpanalysis/TokenAnalyser.h"

#include "platform/ShiftJIS.h"

#include <cstdint>

namespace dpanalysis {

namespace {

// A token as a scanner read it.
struct SScanned {
    // Null when the text does not scan.
    TokenPtr token;
    // Bytes taken from the text, quotes and brackets included; it must not be 0 with a token, or
    // the parser would not advance.
    std::size_t length = 0;
    // What the parser expects after it.
    bool operandNext = false;
};

bool IsLeadByte(char c)
{
    return IsShiftJISLeadByte(static_cast<unsigned char>(c));
}

bool IsBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// These characters end a word or a number. The characters ! ? : and the quotes are not among them,
// so a name runs on through them: a != b needs the blank before the operator, as a!=b starts with
// the name a!.
bool IsDelimiter(char c)
{
    switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '%': case '&': case '(': case ')': case '*': case '+':
    case ',': case '-': case '.': case '/': case ';': case '<': case '=': case '>': case '[': case ']':
    case '^': case '{': case '|': case '}': case '~':
        return true;
    default:
        return false;
    }
}

// The character an escape stands for, or -1 for no escape of the language.
int Escaped(char c)
{
    switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case '\\': return '\\';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return -1;
    }
}

template <class Token, class... Arguments>
SScanned Make(std::size_t length, bool operandNext, Arguments&&... arguments)
{
    return {std::make_unique<Token>(std::forward<Arguments>(arguments)...), length, operandNext};
}

SScanned ScanString(std::string_view text)
{
    std::string value;
    std::size_t i = 1;
    // Byte by byte: a second byte of a two-byte character that is a
    // backslash or a quote counts as one.
    while (i < text.size() && text[i] != '"') {
        // A backslash before any other character stays in the value as itself, and that character
        // is read on the next turn.
        const int escaped = text[i] == '\\' && i + 1 < text.size() ? Escaped(text[i + 1]) : -1;
        if (escaped >= 0) {
            value += static_cast<char>(escaped);
            i += 2;
        } else {
            value += text[i++];
        }
    }
    // The closing quote was not found before the end of the text.
    if (i >= text.size())
        return {};
    return Make<CValueLiteralToken<std::string>>(i + 1, false, std::move(value));
}

// The value is an int. 'A' gives 65 with the closing quote at index 2; an escape or a two-byte
// character moves the quote to index 3. The two-byte character 0x82 0xA0 gives 130 * 256 + 160 =
// 33440.
SScanned ScanCharacter(std::string_view text)
{
    std::int32_t value = 0;
    std::size_t close = 2;
    if (text.size() > 2 && text[1] == '\\') {
        value = Escaped(text[2]);
        close = 3;
    } else if (text.size() > 2 && IsLeadByte(text[1])) {
        value = static_cast<unsigned char>(text[1]) * 256 + static_cast<unsigned char>(text[2]);
        close = 3;
    } else if (text.size() > 1) {
        value = static_cast<unsigned char>(text[1]);
    } else {
        return {};
    }
    // An unknown escape leaves -1 and is refused here, while a string would keep its backslash.
    if (value < 0 || close >= text.size() || text[close] != '\'')
        return {};
    return Make<CValueLiteralToken<std::int32_t>>(close + 1, false, value);
}

int DigitValue(char c, int base)
{
    int digit = 99;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    // 99 lies above every base, so a character that is no digit fails the same test as a digit too
    // large for the base, such as 2 in binary.
    return digit < base ? digit : -1;
}

// Digits of the base from i up to a delimiter or the end, accumulated in
// 32 bits without an overflow check; false at any other character.
bool ScanDigits(std::string_view text, std::size_t& i, int base, std::uint32_t& value, std::size_t& count)
{
    for (; i < text.size() && !IsDelimiter(text[i]); ++i, ++count) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return false;
        // Unsigned arithmetic wraps without undefined behaviour; 4294967295 then becomes the int
        // -1 in the caller.
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    return true;
}

SScanned ScanNumber(std::string_view text)
{
    std::uint32_t value = 0;
    std::size_t count = 0;
    // A prefix needs room for a digit and something after it.
    if (text.size() >= 4 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X' || text[1] == 'b')) {
        const bool hex = text[1] != 'b';
        std::size_t i = 2;
        if (!ScanDigits(text, i, hex ? 16 : 2, value, count) || (hex && count == 0))
            return {};
        return Make<CValueLiteralToken<std::int32_t>>(i, false, static_cast<std::int32_t>(value));
    }
    std::size_t i = 0;
    if (!ScanDigits(text, i, 10, value, count))
        return {};
    // The dot is a delimiter, so ScanDigits stopped at it. A dot directly after decimal digits is
    // thus a decimal point and not the member operator.
    if (i >= text.size() || text[i] != '.')
        return Make<CValueLiteralToken<std::int32_t>>(i, false, static_cast<std::int32_t>(value));
    double fraction = 0.0;
    double scale = 1.0;
    // For 1.25 the scale goes 0.1, 0.01 and the fraction 0.2, 0.25. No digit is needed after the
    // point, so 1. is the float 1; a suffix such as f is refused.
    for (++i; i < text.size() && !IsDelimiter(text[i]); ++i) {
        const int digit = DigitValue(text[i], 10);
        if (digit < 0)
            return {};
        scale /= 10.0;
        fraction += digit * scale;
    }
    const double whole = static_cast<std::int32_t>(value) + fraction;
    return Make<CValueLiteralToken<float>>(i, false, static_cast<float>(whole));
}

SScanned ScanWord(std::string_view text)
{
    std::size_t i = 0;
    // The first character is taken whatever it is, so the scan always advances. A lead byte takes
    // its second byte along, because that byte can equal a delimiter such as [ or | and would cut
    // the name in two.
    do {
        i += IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
    } while (i < text.size() && !IsDelimiter(text[i]));
    const std::string_view word = text.substr(0, i);
    // Keywords match the whole word and its case: integer and True are variables.
    if (word == "true" || word == "false")
        return Make<CValueLiteralToken<bool>>(i, false, word == "true");
    if (word == "NULL")
        return Make<CNullToken>(i, false);
    // A type name is a prefix operator, so a cast is written int x or int(x); the parser expects
    // its operand next.
    if (word == "int")
        return Make<CCastToken<10>>(i, true);
    if (word == "float")
        return Make<CCastToken<11>>(i, true);
    if (word == "string")
        return Make<CCastToken<12>>(i, true);
    if (word == "bool")
        return Make<CCastToken<47>>(i, true);
    return Make<CVariableToken>(i, false, std::string(word));
}

// Reads a token where a value must start, so + and - are signs here and binary operators in
// ScanOperator. Signs and casts ask for another operand, which lets them stack, as in - -a.
SScanned ScanOperand(std::string_view text, int nesting)
{
    switch (text[0]) {
    case '!': return Make<CUnaryOperatorToken<&CTokenResult::LogicalNot>>(1, true);
    case '+': return Make<CUnaryOperatorToken<&CTokenResult::Plus>>(1, true);
    case '-': return Make<CUnaryOperatorToken<&CTokenResult::Negate>>(1, true);
    case '~': return Make<CUnaryOperatorToken<&CTokenResult::Complement>>(1, true);
    case '"': return ScanString(text);
    case '\'': return ScanCharacter(text);
    case '(': {
        CTokenAnalyser::SParsed inner = CTokenAnalyser::ParseExpression(text.substr(1), ')', nesting + 1);
        // Empty brackets have no root either and are refused.
        if (!inner.root)
            return {};
        // Also when the closing bracket is missing at the end.
        return Make<CParenthesisToken>(inner.consumed + 2, false, std::move(inner.root));
    }
    default:
        if (text[0] >= '0' && text[0] <= '9')
            return ScanNumber(text);
        return ScanWord(text);
    }
}

template <BinaryOperation Operation, int Level>
SScanned Binary(std::size_t length)
{
    return Make<CBinaryOperatorToken<Operation, Level>>(length, true);
}

// Reads a token where a value has just ended. Longer operators are tried first, or === would scan
// as == followed by a stray =. A single = or ! is refused, so an expression has no assignment.
SScanned ScanOperator(std::string_view text, int nesting)
{
    // Past the end this gives a NUL, which matches no operator, so the look-ahead needs no length
    // tests.
    const auto next = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const char second = next(1);
    switch (text[0]) {
    case '!':
        if (second == '=' && next(2) == '=')
            return Make<CRefCompareToken<false>>(3, true);
        return second == '=' ? Binary<&CTokenResult::NotEqual, 8>(2) : SScanned{};
    case '=':
        if (second == '=' && next(2) == '=')
            return Make<CRefCompareToken<true>>(3, true);
        return second == '=' ? Binary<&CTokenResult::Equal, 8>(2) : SScanned{};
    case '&':
        return second == '&' ? Binary<&CTokenResult::LogicalAnd, 12>(2) : Binary<&CTokenResult::BitAnd, 9>(1);
    case '|':
        return second == '|' ? Binary<&CTokenResult::LogicalOr, 13>(2) : Binary<&CTokenResult::BitOr, 11>(1);
    case '<':
        if (second == '<')
            return Binary<&CTokenResult::LeftShift, 6>(2);
        return second == '=' ? Binary<&CTokenResult::LessEqual, 7>(2) : Binary<&CTokenResult::Less, 7>(1);
    case '>':
        if (second == '>')
            return Binary<&CTokenResult::RightShift, 6>(2);
        return second == '=' ? Binary<&CTokenResult::GreaterEqual, 7>(2) : Binary<&CTokenResult::Greater, 7>(1);
    case '%': return Make<CModulusToken>(1, true);
    case '*': return Binary<&CTokenResult::Multiply, 4>(1);
    case '+': return Binary<&CTokenResult::Add, 5>(1);
    case '-': return Binary<&CTokenResult::Subtract, 5>(1);
    case '/': return Binary<&CTokenResult::Divide, 4>(1);
    case '^': return Binary<&CTokenResult::BitNot, 10>(1);
    case '.': return Make<CDotOperatorToken>(1, true);
    case '?': {
        // The middle part is parsed up to its own colon and stored in the token; the text after
        // the colon becomes the right operand. The 2 counts the question mark and the colon.
        CTokenAnalyser::SParsed branch = CTokenAnalyser::ParseExpression(text.substr(1), ':', nesting + 1);
        if (!branch.root)
            return {};
        return Make<CConditionalToken>(branch.consumed + 2, true, std::move(branch.root));
    }
    case '[': {
        CTokenAnalyser::SParsed index = CTokenAnalyser::ParseExpression(text.substr(1), ']', nesting + 1);
        if (!index.root)
            return {};
        // The subscript is complete with its bracket, so an operator comes next, which may be
        // another subscript.
        return Make<CArraySubscriptToken>(index.consumed + 2, false, std::move(index.root));
    }
    default:
        return {};
    }
}

} // namespace

// Goes left to right, letting each token regroup the tree built so far. The tree may lack operands
// at the end: a + parses, and only its evaluation is invalid.
CTokenAnalyser::SParsed CTokenAnalyser::ParseExpression(std::string_view text, char terminator, int nesting)
{
    // Stops the recursion of nested brackets before it uses up the stack.
    if (nesting > kMaxNesting)
        return {};
    SParsed parsed;
    bool operandNext = true;
    std::size_t position = 0;
    while (position < text.size() && text[position] != terminator) {
        if (IsBlank(text[position])) {
            ++position;
            continue;
        }
        const std::string_view rest = text.substr(position);
        SScanned scanned = operandNext ? ScanOperand(rest, nesting) : ScanOperator(rest, nesting);
        if (!scanned.token)
            return {};
        operandNext = scanned.operandNext;
        parsed.root = parsed.root ? IToken::Combine(std::move(parsed.root), std::move(scanned.token))
                                  : std::move(scanned.token);
        // The nesting count does not see flat chains, which also deepen the tree: 1+1+1 adds a
        // level on the left for each plus. 256 such operators make 257 levels and pass; one more
        // is refused.
        if (!parsed.root || parsed.root->Height() > kMaxNesting + 1)
            return {};
        position += scanned.length;
    }
    // The terminator itself is not counted. Blank text has a count but no root, so callers test
    // the root.
    parsed.consumed = position;
    return parsed;
}

bool CTokenAnalyser::Parse(std::string_view text)
{
    SParsed parsed = ParseExpression(text, '\0');
    // The comparison is >= because a group that lacks its closing bracket counts one past the end.
    // A NUL between tokens stops the parser early, and the text is refused.
    m_root = parsed.consumed >= text.size() ? std::move(parsed.root) : nullptr;
    return m_root != nullptr;
}

bool CTokenAnalyser::EvaluateToText(CDebugVM* context, std::string& text) const
{
    if (!m_root)
        return false;
    const CTokenResult result = m_root->Evaluate(context);
    // On failure the caller's text keeps its old content.
    if (result.valid)
        text = result.ToText();
    return result.valid;
}

bool CTokenAnalyser::EvaluateToBool(CDebugVM* context) const
{
    if (!m_root)
        return false;
    const CTokenResult result = m_root->Evaluate(context);
    if (!result.valid)
        return false;
    if (result.IsIntLikeOrBool())
        return result.GetInt() != 0;
    if (result.IsFloat())
        return result.floatValue != 0.0f;
    return true;
}

} // namespace dpanalysis
