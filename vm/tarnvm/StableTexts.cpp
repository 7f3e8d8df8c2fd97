/*
 * Packs texts back to back into heap blocks, starting a new block when a text does not fit and
 * leaving the old one's tail unused.
 */
#include "vm/tarnvm/StableTexts.h"

#include <algorithm>
#include <cstring>

namespace tarnvm {

std::string_view CStableTexts::Add(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > m_room) {
        // A text over 64 KiB gets a block of exactly its size.
        const std::size_t bytes = std::max(kBlockBytes, text.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        m_free = m_blocks.back().get();
        m_room = bytes;
    }
    std::memcpy(m_free, text.data(), text.size());
    const std::string_view stored(m_free, text.size());
    m_free += text.size();
    m_room -= text.size();
    return stored;
}

void CStableTexts::Clear()
{
    m_blocks.clear();
    m_free = nullptr;
    m_room = 0;
}

} // namespace tarnvm
