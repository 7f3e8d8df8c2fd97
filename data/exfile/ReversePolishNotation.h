#pragma once

#include "data/exfile/Numeral.h"
#include "data/exfile/TextToken.h"

#include <vector>

namespace exfile {

// Evaluates an expression of the EX text form: converts the infix tokens to
// postfix order and computes the result. Prefix "-", "~" and type words
// bind tightest; then "*" "/" "%", "+" "-", "<<" ">>" (two "<" or ">"
// tokens), "&", "^", and "|" loosest; all two-operand operators are
// left-associative. One object serves many expressions in turn, keeping its
// room.
class CReversePolishNotation {
public:
    // The tokens must outlive the evaluation.
    bool Convert(const std::vector<const STextToken*>& tokens);
    // False for too few operands, a division or remainder by zero (or one
    // that does not fit in 32 bits), or a result of more or less than one
    // number.
    bool Evaluate(CNumeral& result);

private:
    struct SItem {
        int kind;
        const STextToken* token;
    };

    static int Precedence(int kind);
    void PushOperator(SItem item);
    static bool Apply(int kind, const CNumeral& left, const CNumeral& right, std::vector<CNumeral>& stack);

    std::vector<SItem> m_output;
    std::vector<SItem> m_stack;
    std::vector<CNumeral> m_values;
    bool m_valid = false;
};

} // namespace exfile
