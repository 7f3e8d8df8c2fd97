/*
 * Grows the tree of a watch expression one token at a time and evaluates it. A root that binds
 * tighter than the new token becomes that token's operand; otherwise it fills an empty operand,
 * hands the token down to its last operand, gives way at equal priority, or refuses with null.
 * Heights are set again as the tree changes, because the parser checks them after each token.
 * Evaluation runs down from the root, and a missing operand or an unsuitable type comes back as an
 * invalid result.
 */
#include "debug/dpanalysis/Token.h"

#include "debug/dpanalysis/DebugVM.h"

namespace dpanalysis {

TokenPtr CValueToken::CombineWith(TokenPtr self, TokenPtr token)
{
    if (Priority() < token->Priority())
        return Combine(std::move(token), std::move(self));
    // Only another value, also of priority 0, gets here: two values without an operator between
    // them do not combine.
    return nullptr;
}

// In a + b * c the plus (5) already holds a and b when the times (4) arrives; it goes into the
// right operand, takes b as its left, and c follows it down. In a * b + c, 4 is below 5, so the
// plus takes the whole product as its left.
TokenPtr CTwoOperandToken::CombineWith(TokenPtr self, TokenPtr token)
{
    if (Priority() < token->Priority())
        return Combine(std::move(token), std::move(self));
    if (!m_left) {
        m_left = std::move(token);
    } else if (!m_right) {
        m_right = std::move(token);
    } else if (Priority() == token->Priority()) {
        // Left association: the new operator takes this one as its left.
        return Combine(std::move(token), std::move(self));
    } else {
        m_right = Combine(std::move(m_right), std::move(token));
        // The right operand is already gone here, and returning destroys self, so nothing of a
        // refused tree survives.
        if (!m_right)
            return nullptr;
    }
    UpdateHeight();
    return self;
}

TokenPtr CArraySubscriptToken::CombineWith(TokenPtr self, TokenPtr token)
{
    if (Priority() < token->Priority())
        return Combine(std::move(token), std::move(self));
    if (!m_left) {
        m_left = std::move(token);
        UpdateHeight();
        return self;
    }
    // In a[0][1] the second subscript takes the first as its array; a dot after a subscript does
    // the same.
    if (Priority() == token->Priority())
        return Combine(std::move(token), std::move(self));
    return nullptr;
}

TokenPtr COneOperandToken::CombineWith(TokenPtr self, TokenPtr token)
{
    if (Priority() < token->Priority())
        return Combine(std::move(token), std::move(self));
    if (!m_operand) {
        m_operand = std::move(token);
    } else if (Priority() != token->Priority()) {
        // In -a.b the dot (2) binds tighter than the minus (3), so it moves into the operand and
        // takes a; the member is negated.
        m_operand = Combine(std::move(m_operand), std::move(token));
        if (!m_operand)
            return nullptr;
    } else {
        return Combine(std::move(token), std::move(self));
    }
    SetHeight(HeightOf(m_operand));
    return self;
}

template <>
CTokenResult CValueLiteralToken<std::int32_t>::Evaluate(CDebugVM*) const
{
    return CTokenResult::MakeInt(m_value);
}

template <>
CTokenResult CValueLiteralToken<float>::Evaluate(CDebugVM*) const
{
    return CTokenResult::MakeFloat(m_value);
}

template <>
CTokenResult CValueLiteralToken<bool>::Evaluate(CDebugVM*) const
{
    return CTokenResult::MakeBool(m_value);
}

template <>
CTokenResult CValueLiteralToken<std::string>::Evaluate(CDebugVM*) const
{
    return CTokenResult::MakeString(m_value);
}

CTokenResult CNullToken::Evaluate(CDebugVM*) const
{
    // Meaningful only to the reference compare.
    CTokenResult result;
    // The result stays invalid, so NULL alone has no value to show.
    result.type.code = 35;
    return result;
}

CTokenResult CVariableToken::Evaluate(CDebugVM* context) const
{
    if (context)
        return context->ResolveVariable(m_name);
    // The result is not valid but carries the name, which is what the dot operator needs from its
    // right operand.
    CTokenResult result;
    result.name = m_name;
    return result;
}

CTokenResult CParenthesisToken::Evaluate(CDebugVM* context) const
{
    return m_inner ? m_inner->Evaluate(context) : CTokenResult::Invalid();
}

CTokenResult CDotOperatorToken::Evaluate(CDebugVM* context) const
{
    if (!m_left || !m_right)
        return CTokenResult::Invalid();
    const CTokenResult object = m_left->Evaluate(context);
    // The member's name is the right operand's, read without the machine.
    const CTokenResult member = m_right->Evaluate(nullptr);
    CTokenResult result;
    if (!object.valid || (object.type.code != 13 && object.type.code != 21) || member.name.empty() ||
        !object.ChildNamed(member.name, result))
        return CTokenResult::Invalid();
    return result;
}

CTokenResult CConditionalToken::Evaluate(CDebugVM* context) const
{
    if (!m_left || !m_then || !m_right)
        return CTokenResult::Invalid();
    const CTokenResult condition = m_left->Evaluate(context);
    bool chosen = false;
    if (!condition.valid)
        return CTokenResult::Invalid();
    // A string or a struct cannot choose a branch, unlike in CTokenAnalyser::EvaluateToBool, where
    // any valid value that is not a number holds.
    if (condition.IsIntLikeOrBool())
        chosen = condition.GetInt() != 0;
    else if (condition.IsFloat())
        chosen = condition.floatValue != 0.0f;
    else
        return CTokenResult::Invalid();
    // The other branch is not evaluated, so an invalid value in it does no harm.
    return (chosen ? m_then : m_right)->Evaluate(context);
}

CTokenResult CArraySubscriptToken::Evaluate(CDebugVM* context) const
{
    if (!m_left || !m_index)
        return CTokenResult::Invalid();
    const CTokenResult array = m_left->Evaluate(context);
    const CTokenResult index = m_index->Evaluate(context);
    const std::int32_t code = array.type.code;
    CTokenResult element;
    if (!array.valid || (code != 78 && code != 79 && code != 80) || !index.valid ||
        (index.type.code != 2 && index.type.code != 10 && index.type.code != 18) ||
        !array.ChildAt(index.intValue, element))
        return CTokenResult::Invalid();
    return element;
}

} // namespace dpanalysis
