#include "adventure/advengine/TokenList.h"

namespace advengine {

const CToken& CTokenList::Next()
{
    // Reading past the end still moves the cursor, so that Back undoes
    // every Next alike.
    const std::size_t at = m_cursor++;
    return at < m_tokens.size() ? m_tokens[at] : m_end;
}

void CTokenList::Back()
{
    if (m_cursor > 0)
        --m_cursor;
}

void CTokenList::Restore()
{
    if (m_saved.empty())
        return;
    m_cursor = m_saved.back();
    m_saved.pop_back();
}

void CTokenList::Drop()
{
    if (!m_saved.empty())
        m_saved.pop_back();
}

} // namespace advengine
