/*
 * Packs surfaces of one kind into a page by halving free cells, and answers where each one lies.
 * Add takes a cell, then records the surface with it in the entry list and the entry's index in a
 * hash table beside the list. Finish shrinks the page, so UV transforms and the composed surface
 * must be asked for after it, as both read the page size.
 */
#include "engine3d/core/TextureAtlasPage.h"

#include "foundation/graphics/Graph.h"
#include "foundation/graphics/SurfaceFactory.h"

#include <algorithm>

namespace sealengine {

namespace {

// 0 and 1 give 1, 300 gives 512; the cap at 1 << 30 stops the doubling before an int overflows.
int PowerOfTwoAtLeast(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power *= 2;
    return power;
}

} // namespace

CTextureAtlasPage::CTextureAtlasPage(const common::CSize& size) : m_size(size)
{
    m_freeCells.emplace_back(0, 0, size.cx, size.cy);
}

bool CTextureAtlasPage::Add(ISurface* surface)
{
    if (!surface)
        return false;
    const bool colour = surface->HasColor();
    const bool alpha = surface->HasAlpha();
    if (!m_entries.empty() && (colour != m_hasColour || alpha != m_hasAlpha))
        return false;
    if (Contains(surface))
        return false;
    // FindCell takes the cell off the free list, so it comes after every check that can still
    // refuse the surface.
    common::CRect cell;
    if (!FindCell({surface->GetWidth(), surface->GetHeight()}, cell))
        return false;
    if (m_entries.empty()) {
        m_hasColour = colour;
        m_hasAlpha = alpha;
    }
    // Grows before the table is more than half full: 16 slots hold 8 entries, the ninth makes it
    // 32. The free slots left over are what ends the search in FindSlot.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        Rehash(std::max<std::size_t>(16, m_slots.size() * 2));
    m_slots[FindSlot(surface)] = static_cast<std::int32_t>(m_entries.size());
    m_entries.push_back({common::CCountedRef<ISurface>(surface), cell});
    return true;
}

bool CTextureAtlasPage::FindCell(const common::CSize& size, common::CRect& cell)
{
    const int w = size.cx;
    const int h = size.cy;
    if (w > m_size.cx / 2 || h > m_size.cy / 2)
        return false;
    auto choice = m_freeCells.end();
    for (auto candidate = m_freeCells.begin(); candidate != m_freeCells.end(); ++candidate) {
        const common::CSize& s = candidate->size;
        if (s.cx < w || s.cy < h)
            continue;
        // Cells are the page halved some times over, so a narrower one is lower too: the smallest
        // fit wins, the earliest among equals.
        if (choice == m_freeCells.end() || s.cx < choice->size.cx || s.cy < choice->size.cy)
            choice = candidate;
    }
    if (choice == m_freeCells.end())
        return false;
    common::CRect found = *choice;
    m_freeCells.erase(choice);
    // Each round keeps the top-left quarter and frees the other three. In a 1024x1024 page a
    // 200x100 surface halves twice and stops at 256x256, since 128 is below 200.
    while (found.size.cx / 2 >= w && found.size.cy / 2 >= h) {
        const common::CPoint& at = found.pos;
        const common::CSize half = found.size.Half();
        m_freeCells.emplace_back(at.x + half.cx, at.y, half.cx, half.cy);
        m_freeCells.emplace_back(at.x, at.y + half.cy, half.cx, half.cy);
        m_freeCells.emplace_back(at.x + half.cx, at.y + half.cy, half.cx, half.cy);
        found = common::CRect(at, half);
    }
    cell = found;
    return true;
}

void CTextureAtlasPage::Finish()
{
    int usedWidth = 0;
    int usedHeight = 0;
    for (const SEntry& entry : m_entries) {
        usedWidth = std::max(usedWidth, entry.cell.pos.x + entry.cell.size.cx);
        usedHeight = std::max(usedHeight, entry.cell.pos.y + entry.cell.size.cy);
    }
    // The min keeps a page size that is no power of two: 600 used of 768 rounds up to 1024 and
    // stays 768.
    m_size.cx = std::min(m_size.cx, PowerOfTwoAtLeast(usedWidth));
    m_size.cy = std::min(m_size.cy, PowerOfTwoAtLeast(usedHeight));
    m_freeCells.clear();
}

const common::CRect* CTextureAtlasPage::FindPlacement(ISurface* surface) const
{
    // FindSlot needs at least one slot to probe: with an empty table its mask would wrap around.
    if (m_slots.empty())
        return nullptr;
    const std::int32_t at = m_slots[FindSlot(surface)];
    return at < 0 ? nullptr : &m_entries[static_cast<std::size_t>(at)].cell;
}

std::size_t CTextureAtlasPage::FindSlot(ISurface* surface) const
{
    // Surfaces are aligned: their low bits say nothing.
    std::uint64_t hash = reinterpret_cast<std::uintptr_t>(surface);
    hash = (hash ^ hash >> 17) * 0x9E3779B97F4A7C15ull;
    // The mask works as a remainder only while the slot count is a power of two, which 16 and its
    // doublings are.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash ^ hash >> 32) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t at = m_slots[slot];
        if (at < 0 || m_entries[static_cast<std::size_t>(at)].surface.Get() == surface)
            return slot;
    }
}

void CTextureAtlasPage::Rehash(std::size_t slots)
{
    m_slots.assign(slots, -1);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_slots[FindSlot(m_entries[i].surface.Get())] = static_cast<std::int32_t>(i);
}

bool CTextureAtlasPage::Contains(ISurface* surface) const
{
    return FindPlacement(surface) != nullptr;
}

bool CTextureAtlasPage::GetUVTransform(ISurface* surface, SAtlasUVTransform& transform) const
{
    const common::CRect* cell = FindPlacement(surface);
    if (!cell)
        return false;
    const auto width = static_cast<float>(m_size.cx);
    const auto height = static_cast<float>(m_size.cy);
    // Scaled by the surface's own size, not the cell's: 200 wide at x = 256 in a page 512 wide
    // gives scale 0.390625 and offset 0.5.
    transform.scaleU = static_cast<float>(surface->GetWidth()) / width;
    transform.offsetU = static_cast<float>(cell->pos.x) / width;
    transform.scaleV = static_cast<float>(surface->GetHeight()) / height;
    transform.offsetV = static_cast<float>(cell->pos.y) / height;
    return true;
}

ISurface* CTextureAtlasPage::ComposeSurface(ISurfaceFactory* factory, IGraph* graph) const
{
    if (!factory || !graph)
        return nullptr;
    ISurface* page = nullptr;
    if (m_hasColour && m_hasAlpha)
        page = factory->Create(m_size.cx, m_size.cy, 32);
    else if (m_hasColour)
        page = factory->CreateColorOnly(m_size.cx, m_size.cy, 32);
    else if (m_hasAlpha)
        page = factory->CreateAlphaOnly(m_size.cx, m_size.cy);
    if (!page)
        return nullptr;
    // The factory's surfaces are born zero-filled, colour and alpha: the
    // cells no source covers are clear already, and clearing a page of a
    // few megabytes again costs as much as the copies into it.
    for (const SEntry& entry : m_entries) {
        ISurface* source = entry.surface.Get();
        graph->CopyWithAlpha(page, entry.cell.pos.x, entry.cell.pos.y, source, 0, 0, source->GetWidth(),
                             source->GetHeight());
    }
    return page;
}

} // namespace sealengine
