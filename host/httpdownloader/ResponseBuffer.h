#pragma once

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace httpdownloader {

// The bytes of a response as they arrive, growing without exceptions, with
// a NUL kept after them so that the script's string is set straight from
// the block. A piece is taken up to the limit; Append is false when the
// limit cut it or memory could not hold it (which keeps only what arrived
// before it).
class CResponseBuffer {
public:
    explicit CResponseBuffer(std::size_t limit = INT_MAX) : m_limit(limit) {}

    bool Append(const char* data, std::size_t size);
    void Clear();
    std::size_t Size() const { return m_size; }
    // The bytes as a C text, read up to the first NUL byte; valid until the
    // next Append or Clear.
    const char* Text() const { return m_block ? m_block.get() : ""; }

private:
    struct SFree {
        void operator()(char* block) const { std::free(block); }
    };

    std::size_t m_limit;
    std::unique_ptr<char, SFree> m_block;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace httpdownloader
