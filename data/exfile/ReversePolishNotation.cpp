/*
 * Computes the value of an infix expression in two steps. Convert reorders the tokens into postfix
 * order in m_output, holding operators on m_stack until their operands are out. Evaluate then
 * walks m_output with the intermediate numbers on m_values and leaves the two-operand work to
 * Apply. Evaluate fails until Convert has run once; after that it works on the latest conversion.
 * The output holds pointers to the caller's tokens, not copies.
 */
#include "data/exfile/ReversePolishNotation.h"

#include <climits>
#include <cstdint>

namespace exfile {

namespace {

// Sums, differences and products are computed unsigned because signed overflow is undefined in
// C++; converted back, the result has wrapped: 2147483647 + 1 becomes -2147483648.
std::int32_t Wrap(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

std::uint32_t Bits(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

} // namespace

// A higher number binds tighter. Kinds without a case, "|" among them, share 0.
int CReversePolishNotation::Precedence(int kind)
{
    switch (kind) {
    case kTokUnary:
        return 6;
    case kTokAsterisk:
    case kTokSlash:
    case kTokPercent:
        return 5;
    case kTokPlus:
    case kTokMinus:
        return 4;
    case kTokShiftLeft:
    case kTokShiftRight:
        return 3;
    case kTokAmpersand:
        return 2;
    case kTokCaret:
        return 1;
    default:
        return 0;
    }
}

// Moves out the waiting operators that bind at least as tightly, back to the nearest open
// parenthesis. The ">=" is what makes equal operators left-associative: in 7 - 2 - 1 the second
// minus sends the first out, giving 7 2 - 1 -, which is 4.
void CReversePolishNotation::PushOperator(SItem item)
{
    while (!m_stack.empty() && m_stack.back().kind != kTokOpenParen &&
           Precedence(m_stack.back().kind) >= Precedence(item.kind)) {
        m_output.push_back(m_stack.back());
        m_stack.pop_back();
    }
    m_stack.push_back(item);
}

bool CReversePolishNotation::Convert(const std::vector<const STextToken*>& tokens)
{
    m_output.clear();
    m_stack.clear();
    // Starting as if after something other than an operand makes a leading "-" a prefix.
    int previous = kTokEndOfText;
    for (const STextToken* token : tokens) {
        const int before = previous;
        previous = token->kind;
        // A shift is two "<" (or ">") in a row; one alone means nothing.
        if (token->Is(kTokLess) || token->Is(kTokGreater)) {
            if (before == token->kind)
                PushOperator({token->Is(kTokLess) ? kTokShiftLeft : kTokShiftRight, token});
            continue;
        }
        if (before != kTokNumber && before != kTokCloseParen &&
            (token->Is(kTokPlus) || token->Is(kTokMinus) || token->Is(kTokTilde) || token->Is(kTokKeyword))) {
            // A prefix goes on the stack without moving others out, since its operand is still to
            // come: - ~ 5 becomes 5 ~ -. A prefix "+" changes nothing and is dropped.
            if (!token->Is(kTokPlus))
                m_stack.push_back({kTokUnary, token});
            continue;
        }
        if (token->Is(kTokNumber)) {
            m_output.push_back({kTokNumber, token});
        } else if (token->Is(kTokCloseParen)) {
            while (!m_stack.empty() && m_stack.back().kind != kTokOpenParen) {
                m_output.push_back(m_stack.back());
                m_stack.pop_back();
            }
            if (!m_stack.empty())
                m_stack.pop_back();
        } else if (token->Is(kTokOpenParen)) {
            m_stack.push_back({kTokOpenParen, token});
        } else {
            PushOperator({token->kind, token});
        }
    }
    // An unclosed "(" goes out too, and Evaluate meets it as a two-operand operator: "(5" fails
    // for want of a second operand.
    while (!m_stack.empty()) {
        m_output.push_back(m_stack.back());
        m_stack.pop_back();
    }
    m_valid = true;
    return true;
}

bool CReversePolishNotation::Evaluate(CNumeral& result)
{
    if (!m_valid)
        return false;
    std::vector<CNumeral>& stack = m_values;
    stack.clear();
    for (const SItem& item : m_output) {
        if (item.kind == kTokNumber) {
            stack.push_back(CNumeral::FromText(item.token->text));
        } else if (item.kind == kTokUnary) {
            // A prefix without a number is passed over here; a lone "-" still fails at the final
            // count.
            if (stack.empty())
                continue;
            const std::string_view text = item.token->text;
            if (text == "-")
                stack.back().Negate();
            else if (text == "~")
                stack.back().Complement();
            else
                ApplyNumeralType(stack.back(), text);
        } else {
            if (stack.size() < 2)
                return false;
            const CNumeral right = stack.back();
            stack.pop_back();
            const CNumeral left = stack.back();
            stack.pop_back();
            if (!Apply(item.kind, left, right, stack))
                return false;
        }
    }
    if (stack.size() != 1)
        return false;
    // Written only on success, so a failed evaluation leaves the caller's value as it was.
    result = stack.back();
    return true;
}

bool CReversePolishNotation::Apply(int kind, const CNumeral& left, const CNumeral& right,
                                   std::vector<CNumeral>& stack)
{
    const std::int32_t a = left.GetInt();
    const std::int32_t b = right.GetInt();
    switch (kind) {
    case kTokAsterisk:
    case kTokPlus:
    case kTokMinus:
    case kTokSlash:
        // Both forms must be zero: 0.5 has the int form 0 but is a valid divisor, and 1 / 0.5
        // gives 2.
        if (kind == kTokSlash && b == 0 && right.GetFloat() == 0.0f)
            return false;
        if (left.IsFloat() || right.IsFloat()) {
            const float x = left.GetFloat();
            const float y = right.GetFloat();
            const float value = kind == kTokAsterisk ? x * y : kind == kTokPlus ? x + y : kind == kTokMinus ? x - y : x / y;
            stack.push_back(CNumeral::Float(value));
            return true;
        }
        // The one quotient that does not fit in 32 bits fails as a division
        // by zero does.
        if (kind == kTokSlash && a == INT_MIN && b == -1)
            return false;
        stack.push_back(CNumeral::Int(kind == kTokAsterisk ? Wrap(Bits(a) * Bits(b))
                                      : kind == kTokPlus   ? Wrap(Bits(a) + Bits(b))
                                      : kind == kTokMinus  ? Wrap(Bits(a) - Bits(b))
                                                           : a / b));
        return true;
    case kTokPercent:
        // A remainder works on the int forms even of floats: 7.9 % 2 is 7 % 2 = 1, and a right
        // side of 0.5 fails as zero.
        if (b == 0 || (a == INT_MIN && b == -1))
            return false;
        stack.push_back(CNumeral::Int(a % b));
        return true;
    case kTokShiftLeft:
        // Only the low five bits of the count are used, as a shift by 32 or more is undefined: 1
        // << 33 shifts by 1 and gives 2.
        stack.push_back(CNumeral::Int(Wrap(Bits(a) << (Bits(b) & 31u))));
        return true;
    case kTokShiftRight:
        stack.push_back(CNumeral::Int(a >> (Bits(b) & 31u)));
        return true;
    case kTokAmpersand:
        stack.push_back(CNumeral::Int(a & b));
        return true;
    case kTokBar:
        stack.push_back(CNumeral::Int(a | b));
        return true;
    case kTokCaret:
        stack.push_back(CNumeral::Int(a ^ b));
        return true;
    default:
        // Anything else between two numbers (a string, a name) takes both
        // and gives nothing.
        return true;
    }
}

} // namespace exfile
