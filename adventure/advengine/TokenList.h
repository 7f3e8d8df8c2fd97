#pragma once

#include "adventure/advengine/Token.h"

#include <cstddef>
#include <vector>

namespace advengine {

// A cursor over tokens it does not own, with saved positions for parsers
// that try one reading and go back to try another.
class CTokenList {
public:
    explicit CTokenList(const std::vector<CToken>& tokens) : m_tokens(tokens) {}
    virtual ~CTokenList() = default;

    // The token at the cursor, which moves on; an empty token of kind 0
    // once none is left.
    const CToken& Next();
    // One token back, never before the first.
    void Back();
    bool HasMore() const { return m_cursor < m_tokens.size(); }

    void Save() { m_saved.push_back(m_cursor); }
    // Back to the last saved position, which is forgotten.
    void Restore();
    // Forgets the last saved position.
    void Drop();

private:
    const std::vector<CToken>& m_tokens;
    const CToken m_end;
    std::size_t m_cursor = 0;
    std::vector<std::size_t> m_saved;
};

} // namespace advengine
