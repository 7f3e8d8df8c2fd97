#pragma once

#include "debug/dpanalysis/Token.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace dpanalysis {

class CDebugVM;

// Watch expressions and breakpoint conditions: a small C-like language over
// the running script's variables, parsed into a tree of tokens and
// evaluated against the stopped machine.
class CTokenAnalyser {
public:
    // Expressions nested deeper than this do not parse (a tree of more
    // levels below its top token): parsing, evaluating and destroying
    // recurse, and a condition comes from a file.
    static constexpr int kMaxNesting = 256;

    struct SParsed {
        TokenPtr root;
        // 0 with no root: the text does not parse.
        std::size_t consumed = 0;
    };

    virtual ~CTokenAnalyser() = default;

    // Parses from the start of text to the terminator at this level or to
    // the end of the text. The count may pass the end by the closing
    // bracket a group at the end lacks.
    static SParsed ParseExpression(std::string_view text, char terminator, int nesting = 0);

    // Keeps the tree of the whole text; false (and no tree) when the text
    // does not parse or does not parse to its end.
    bool Parse(std::string_view text);
    const IToken* Root() const { return m_root.get(); }

    // The value as text; false when there is no tree or no valid value.
    bool EvaluateToText(CDebugVM* context, std::string& text) const;
    // Whether a condition holds: an invalid value does not, a number holds
    // when it is not zero, any other value holds.
    bool EvaluateToBool(CDebugVM* context) const;

private:
    TokenPtr m_root;
};

} // namespace dpanalysis
