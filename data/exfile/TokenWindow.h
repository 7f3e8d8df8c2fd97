#pragma once

#include "data/exfile/TextToken.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace exfile {

// The tokens a reader is between, in blocks that never move: tokens are
// appended at the back and whole blocks forgotten at the front, and a
// token's address stays valid until its block is forgotten. Forgotten
// blocks are used again, so a long text is read in the same few blocks.
class CTokenWindow {
public:
    static constexpr std::size_t kBlockSize = 1024;

    // The token at offset from the first block kept.
    STextToken& At(std::size_t offset) { return m_blocks[m_front + offset / kBlockSize][offset % kBlockSize]; }
    const STextToken& At(std::size_t offset) const
    {
        return m_blocks[m_front + offset / kBlockSize][offset % kBlockSize];
    }

    // Room for the token at offset, the one after the last appended.
    STextToken& Append(std::size_t offset)
    {
        if (offset % kBlockSize == 0 && m_front + offset / kBlockSize == m_blocks.size())
            AddBlock();
        return At(offset);
    }

    // Forgets the first count blocks: offsets then count from the next.
    void ForgetFront(std::size_t count)
    {
        for (; count > 0 && m_front < m_blocks.size(); --count)
            m_spare.push_back(std::move(m_blocks[m_front++]));
        // The slots of forgotten blocks are given up once they are the
        // most, so that each is moved about once.
        if (m_front * 2 > m_blocks.size()) {
            m_blocks.erase(m_blocks.begin(), m_blocks.begin() + static_cast<std::ptrdiff_t>(m_front));
            m_front = 0;
        }
    }

private:
    void AddBlock()
    {
        if (m_spare.empty()) {
            m_blocks.push_back(std::make_unique<STextToken[]>(kBlockSize));
        } else {
            m_blocks.push_back(std::move(m_spare.back()));
            m_spare.pop_back();
        }
    }

    // Blocks before m_front are forgotten (their slots are empty).
    std::vector<std::unique_ptr<STextToken[]>> m_blocks;
    std::size_t m_front = 0;
    std::vector<std::unique_ptr<STextToken[]>> m_spare;
};

} // namespace exfile
