#pragma once

#include "debug/dpanalysis/TokenResult.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace dpanalysis {

class CDebugVM;

// One node of a parsed watch expression; it owns its operands.
class IToken {
public:
    virtual ~IToken() = default;

    // Takes the next parsed token into the tree that root roots and returns
    // the new root, or null (both destroyed) when they cannot be combined.
    static std::unique_ptr<IToken> Combine(std::unique_ptr<IToken> root, std::unique_ptr<IToken> token)
    {
        IToken* self = root.get();
        return self->CombineWith(std::move(root), std::move(token));
    }

    // The binding class: a smaller number binds tighter.
    virtual int Priority() const = 0;
    // Nothing in the machine changes; without a context variables are
    // unknown.
    virtual CTokenResult Evaluate(CDebugVM* context) const = 0;

    // The levels of the tree below and including this token; the parser
    // refuses deep trees, as parsing, evaluating and destroying them
    // recurse.
    int Height() const { return m_height; }

protected:
    // self owns this token.
    virtual std::unique_ptr<IToken> CombineWith(std::unique_ptr<IToken> self, std::unique_ptr<IToken> token) = 0;

    static int HeightOf(const std::unique_ptr<IToken>& token) { return token ? token->m_height : 0; }
    void SetHeight(int below) { m_height = below + 1; }

private:
    int m_height = 1;
};

using TokenPtr = std::unique_ptr<IToken>;

// Literals, NULL, variables and parenthesised groups.
class CValueToken : public IToken {
public:
    int Priority() const override { return 0; }

protected:
    TokenPtr CombineWith(TokenPtr self, TokenPtr token) override;
};

template <class T>
class CValueLiteralToken final : public CValueToken {
public:
    explicit CValueLiteralToken(T value) : m_value(std::move(value)) {}
    CTokenResult Evaluate(CDebugVM* context) const override;

private:
    T m_value;
};

template <>
CTokenResult CValueLiteralToken<std::int32_t>::Evaluate(CDebugVM* context) const;
template <>
CTokenResult CValueLiteralToken<float>::Evaluate(CDebugVM* context) const;
template <>
CTokenResult CValueLiteralToken<bool>::Evaluate(CDebugVM* context) const;
template <>
CTokenResult CValueLiteralToken<std::string>::Evaluate(CDebugVM* context) const;

class CNullToken final : public CValueToken {
public:
    CTokenResult Evaluate(CDebugVM* context) const override;
};

class CVariableToken final : public CValueToken {
public:
    explicit CVariableToken(std::string name) : m_name(std::move(name)) {}
    CTokenResult Evaluate(CDebugVM* context) const override;

private:
    std::string m_name;
};

class CParenthesisToken final : public CValueToken {
public:
    explicit CParenthesisToken(TokenPtr inner) : m_inner(std::move(inner)) { SetHeight(HeightOf(m_inner)); }
    CTokenResult Evaluate(CDebugVM* context) const override;

private:
    TokenPtr m_inner;
};

// Tokens with a left and a right operand (the conditional's are its
// condition and its else-branch).
class CTwoOperandToken : public IToken {
protected:
    TokenPtr CombineWith(TokenPtr self, TokenPtr token) override;
    virtual void UpdateHeight() { SetHeight(std::max(HeightOf(m_left), HeightOf(m_right))); }

    TokenPtr m_left;
    TokenPtr m_right;
};

using BinaryOperation = CTokenResult (*)(const CTokenResult&, const CTokenResult&);
using UnaryOperation = CTokenResult (*)(const CTokenResult&);

template <BinaryOperation Operation, int Level>
class CBinaryOperatorToken final : public CTwoOperandToken {
public:
    int Priority() const override { return Level; }
    CTokenResult Evaluate(CDebugVM* context) const override
    {
        // Both operands are always evaluated.
        CTokenResult left = m_left ? m_left->Evaluate(context) : CTokenResult::Invalid();
        CTokenResult right = m_right ? m_right->Evaluate(context) : CTokenResult::Invalid();
        if (!m_left || !m_right)
            return CTokenResult::Invalid();
        return Operation(left, right);
    }
};

using CModulusToken = CBinaryOperatorToken<&CTokenResult::Modulus, 4>;

class CDotOperatorToken final : public CTwoOperandToken {
public:
    int Priority() const override { return 2; }
    CTokenResult Evaluate(CDebugVM* context) const override;
};

// "===" (Same) and "!==".
template <bool Same>
class CRefCompareToken final : public CTwoOperandToken {
public:
    int Priority() const override { return 8; }
    CTokenResult Evaluate(CDebugVM* context) const override
    {
        if (!m_left || !m_right)
            return CTokenResult::Invalid();
        const CTokenResult left = m_left->Evaluate(context);
        const CTokenResult right = m_right->Evaluate(context);
        bool same = false;
        if (!CTokenResult::SameReference(left, right, same))
            return CTokenResult::Invalid();
        return CTokenResult::MakeBool(same == Same);
    }
};

class CConditionalToken final : public CTwoOperandToken {
public:
    explicit CConditionalToken(TokenPtr thenBranch) : m_then(std::move(thenBranch)) { UpdateHeight(); }
    int Priority() const override { return 14; }
    CTokenResult Evaluate(CDebugVM* context) const override;

protected:
    void UpdateHeight() override { SetHeight(std::max({HeightOf(m_left), HeightOf(m_right), HeightOf(m_then)})); }

private:
    TokenPtr m_then;
};

class CArraySubscriptToken final : public IToken {
public:
    explicit CArraySubscriptToken(TokenPtr index) : m_index(std::move(index)) { UpdateHeight(); }
    int Priority() const override { return 2; }
    CTokenResult Evaluate(CDebugVM* context) const override;

protected:
    TokenPtr CombineWith(TokenPtr self, TokenPtr token) override;

private:
    void UpdateHeight() { SetHeight(std::max(HeightOf(m_left), HeightOf(m_index))); }

    TokenPtr m_left;
    TokenPtr m_index;
};

// Unary operators and casts.
class COneOperandToken : public IToken {
protected:
    TokenPtr CombineWith(TokenPtr self, TokenPtr token) override;

    TokenPtr m_operand;
};

template <UnaryOperation Operation>
class CUnaryOperatorToken final : public COneOperandToken {
public:
    int Priority() const override { return 3; }
    CTokenResult Evaluate(CDebugVM* context) const override
    {
        return m_operand ? Operation(m_operand->Evaluate(context)) : CTokenResult::Invalid();
    }
};

// Target: the variable type code of "int" (10), "float" (11), "string"
// (12) or "bool" (47).
template <int Target>
class CCastToken final : public COneOperandToken {
public:
    int Priority() const override { return 2; }
    CTokenResult Evaluate(CDebugVM* context) const override
    {
        return m_operand ? CTokenResult::Cast(Target, m_operand->Evaluate(context)) : CTokenResult::Invalid();
    }
};

} // namespace dpanalysis
