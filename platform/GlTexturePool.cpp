/*
 * Holds released texture names in a queue ordered by age: new ones join at the back, while
 * eviction and expiry take from the front. Each removal also takes the entry's stored size off
 * m_bytes, which therefore stays the sum over the queue. A name leaves either through Take, which
 * passes it to the caller for reuse, or through a deleted list, whose names the caller must
 * delete.
 */
#include "platform/GlTexturePool.h"

#include <algorithm>

namespace platform {

bool CGlTexturePool::IsKept(const SGpuTextureDesc& desc)
{
    // The format test comes before BytesOf, which counts four bytes per texel and so is only right
    // for Rgba8.
    return desc.samples <= 1 && !desc.renderTarget && desc.format == EGpuFormat::Rgba8 && desc.width > 0 &&
           desc.height > 0 && desc.levels > 0 && BytesOf(desc) <= kMaxBytes;
}

std::size_t CGlTexturePool::BytesOf(const SGpuTextureDesc& desc)
{
    std::size_t bytes = 0;
    // Each level halves both sides, but never below 1: a 4 x 2 texture with 3 levels takes 32 + 8
    // + 4 = 44 bytes.
    for (int level = 0; level < desc.levels; ++level)
        bytes += std::size_t(std::max(1, desc.width >> level)) * std::size_t(std::max(1, desc.height >> level)) * 4;
    return bytes;
}

std::uint32_t CGlTexturePool::Take(const SGpuTextureDesc& desc)
{
    // The most recently kept first: the oldest are the next to go.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        const SGpuTextureDesc& kept = it->desc;
        if (kept.width == desc.width && kept.height == desc.height && kept.levels == desc.levels &&
            kept.format == desc.format) {
            const std::uint32_t name = it->name;
            m_bytes -= it->bytes;
            // A reverse iterator's base() points one element past the one it refers to, so
            // stepping on first gives the forward iterator of this very entry. The name and size
            // are read before this, as erasing ends the entry.
            m_entries.erase(std::next(it).base());
            return name;
        }
    }
    return 0;
}

void CGlTexturePool::Keep(const SGpuTextureDesc& desc, std::uint32_t name, std::vector<std::uint32_t>& deleted)
{
    const std::size_t bytes = BytesOf(desc);
    // Room is made before the new entry joins, so it can't evict itself. A one-level 1920 x 1080
    // picture takes 8,294,400 bytes: four fit in the 33,554,432 allowed, and a fifth pushes out
    // the oldest.
    while (!m_entries.empty() && m_bytes + bytes > kMaxBytes) {
        deleted.push_back(m_entries.front().name);
        m_bytes -= m_entries.front().bytes;
        m_entries.pop_front();
    }
    m_entries.push_back({desc, name, bytes, m_presents});
    m_bytes += bytes;
}

void CGlTexturePool::AfterPresent(std::vector<std::uint32_t>& deleted)
{
    ++m_presents;
    // Stamps never decrease towards the back, so the loop can stop at the first entry that is
    // young enough. One kept when the count was 10 goes in the call that raises it to 70.
    while (!m_entries.empty() && m_presents - m_entries.front().present >= std::uint64_t(kMaxFrames)) {
        deleted.push_back(m_entries.front().name);
        m_bytes -= m_entries.front().bytes;
        m_entries.pop_front();
    }
}

void CGlTexturePool::Empty(std::vector<std::uint32_t>& deleted)
{
    for (const SEntry& entry : m_entries)
        deleted.push_back(entry.name);
    m_entries.clear();
    // The present count is left running, since only differences from it matter and no stamped
    // entry remains.
    m_bytes = 0;
}

} // namespace platform
