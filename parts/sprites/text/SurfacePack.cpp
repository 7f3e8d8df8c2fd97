/*
 * Packs many small surfaces into a few large ones with a tree of rectangles, where a node is an
 * empty leaf, a leaf filled exactly by one padded surface, or split in two. The list sorts the
 * surfaces and gives each to the first pack that takes it. Only when all are in does each pack cut
 * itself to the room used, make its surface and copy the pixels. Places are then gathered in a
 * map, so later lookups walk no tree.
 */
#include "parts/sprites/text/SurfacePack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace partsengine {

namespace {

// A surface's size with its one-pixel border on every side, in 64 bits.
std::int64_t PaddedWidth(ISurface* surface) { return std::int64_t(surface->GetWidth()) + 2; }
std::int64_t PaddedHeight(ISurface* surface) { return std::int64_t(surface->GetHeight()) + 2; }

int LongerSide(ISurface* surface) { return std::max(surface->GetWidth(), surface->GetHeight()); }

} // namespace

// The surface must be at least 1x1 with four bytes to a pixel, and the pack must have w + 2 by h +
// 2 pixels free at (x, y). With h = 2, rows -1 to 2 read source rows 0, 0, 1, 1 and write pack
// rows y to y + 3.
void CopyPadded(ISurface* pack, int x, int y, ISurface* surface)
{
    // Row by row over the padded rectangle: each row is the nearest row of
    // the surface with its first and last pixel repeated on either side,
    // the same pixels as copying the surface, its four edges and its four
    // corners one by one, at a fraction of the calls.
    const int w = surface->GetWidth();
    const int h = surface->GetHeight();
    const std::size_t rowBytes = std::size_t(w) * 4;
    for (int row = -1; row <= h; ++row) {
        const std::uint8_t* from = surface->GetPixelAddress(0, std::clamp(row, 0, h - 1));
        std::uint8_t* to = pack->GetPixelAddress(x, y + 1 + row);
        std::memcpy(to, from, 4);
        std::memcpy(to + 4, from, rowBytes);
        std::memcpy(to + 4 + rowBytes, from + rowBytes - 4, 4);
    }
}

CSurfacePackNode::~CSurfacePackNode()
{
    if (m_surface)
        m_surface->Release();
}

// The size test comes before the descent, so a whole subtree too small for the surface is passed
// over at once. The second half is tried only when the first refuses.
bool CSurfacePackNode::Insert(ISurface* surface)
{
    if (m_surface)
        return false;
    if (size.cx < PaddedWidth(surface) || size.cy < PaddedHeight(surface))
        return false;
    if (m_first)
        return m_first->Insert(surface) || m_second->Insert(surface);
    Place(surface);
    return true;
}

// Expects an empty leaf at least as large as the padded surface, which Insert has checked. At most
// two splits lead to an exact fit: a padded 4x3 in a 10x10 leaf has 6 left across and 7 down, so
// it takes the top 10x3 first, then the left 4x3 of that, leaving 6x3 and 10x7 free.
void CSurfacePackNode::Place(ISurface* surface)
{
    const int c = int(PaddedWidth(surface));
    const int d = int(PaddedHeight(surface));
    if (size.cx == c && size.cy == d) {
        // The leaf's reference keeps the surface alive until the node is destroyed, as the pixels
        // are read only later by CopyInto.
        surface->AddRef();
        m_surface = surface;
        return;
    }
    if (size.cy - d < size.cx - c) {
        // More room is left across than down.
        m_first = std::make_unique<CSurfacePackNode>(pos.x, pos.y, c, size.cy);
        m_second = std::make_unique<CSurfacePackNode>(pos.x + c, pos.y, size.cx - c, size.cy);
    } else {
        m_first = std::make_unique<CSurfacePackNode>(pos.x, pos.y, size.cx, d);
        m_second = std::make_unique<CSurfacePackNode>(pos.x, pos.y + d, size.cx, size.cy - d);
    }
    m_first->Place(surface);
}

void CSurfacePackNode::CopyInto(ISurface* pack) const
{
    if (m_first) {
        m_first->CopyInto(pack);
        m_second->CopyInto(pack);
        return;
    }
    if (m_surface)
        CopyPadded(pack, pos.x, pos.y, m_surface);
}

void CSurfacePackNode::ForEachHeld(const std::function<void(ISurface*, const common::CPoint&)>& visit) const
{
    // Nodes sit at the border's corner, so one is added to reach the surface's own first pixel.
    if (m_surface)
        visit(m_surface, common::CPoint(pos.x + 1, pos.y + 1));
    if (m_first) {
        m_first->ForEachHeld(visit);
        m_second->ForEachHeld(visit);
    }
}

// Only widens the values it is given, so the caller starts them at 0. A leaf's size includes the
// border, which therefore stays inside the extent.
void CSurfacePackNode::GetUsedExtent(int& right, int& bottom) const
{
    if (m_surface) {
        right = std::max(right, pos.x + size.cx);
        bottom = std::max(bottom, pos.y + size.cy);
    }
    if (m_first) {
        m_first->GetUsedExtent(right, bottom);
        m_second->GetUsedExtent(right, bottom);
    }
}

bool CSurfacePackNode::Find(ISurface* surface, common::CPoint& position) const
{
    if (m_surface && m_surface == surface) {
        position = common::CPoint(pos.x + 1, pos.y + 1);
        return true;
    }
    return m_first && (m_first->Find(surface, position) || m_second->Find(surface, position));
}

CSurfacePack::~CSurfacePack()
{
    if (m_surface)
        m_surface->Release();
}

// The first surface taken decides whether the pack has alpha, and later ones of the other kind are
// refused. A first surface too large leaves the pack without a tree, still open to either kind.
bool CSurfacePack::Add(ISurface* surface)
{
    if (m_root) {
        if (surface->HasAlpha() != m_hasAlpha)
            return false;
        return m_root->Insert(surface);
    }
    m_root = std::make_unique<CSurfacePackNode>(0, 0, m_packSize, m_packSize);
    if (!m_root->Insert(surface)) {
        m_root.reset();
        return false;
    }
    m_hasAlpha = surface->HasAlpha();
    return true;
}

// May be called again: the surface made before is let go first. A pack holding nothing succeeds
// without a surface.
bool CSurfacePack::Finish(ISurfaceFactory* factory)
{
    if (m_surface) {
        m_surface->Release();
        m_surface = nullptr;
    }
    if (!m_root || m_root->IsEmpty())
        return true;
    int right = 0, bottom = 0;
    m_root->GetUsedExtent(right, bottom);
    // Room is cut only at the right and bottom, so no place moves. Two surfaces padded to 10x12 in
    // a pack of 512 lie one below the other, and the pack's surface becomes 10x24.
    m_root->size = common::CSize(right, bottom);
    if (!factory)
        return false;
    m_surface = m_hasAlpha ? factory->Create(right, bottom, 32) : factory->CreateColorOnly(right, bottom, 32);
    if (!m_surface)
        return false;
    m_root->CopyInto(m_surface);
    return true;
}

bool CSurfacePack::Find(ISurface* surface, common::CPoint& position) const
{
    return m_root && m_root->Find(surface, position);
}

void CSurfacePack::ForEachHeld(const std::function<void(ISurface*, const common::CPoint&)>& visit) const
{
    if (m_root)
        m_root->ForEachHeld(visit);
}

bool CSurfacePackList::Build(const std::vector<ISurface*>& surfaces, ISurfaceFactory* factory)
{
    // Largest longer side first; among equal ones the larger shorter side
    // first, so that narrower glyphs fill the columns the wider ones open
    // instead of opening columns of their own.
    struct SEntry {
        int longer, shorter;
        ISurface* surface;
    };
    std::vector<SEntry> sorted;
    sorted.reserve(surfaces.size());
    for (ISurface* surface : surfaces)
        sorted.push_back({LongerSide(surface), std::min(surface->GetWidth(), surface->GetHeight()), surface});
    // A stable sort keeps surfaces of equal sides in the order given, so the same input is packed
    // the same way each time. Sizes 18x18, 20x10 and 20x16 come out as 20x16, 20x10, 18x18.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SEntry& a, const SEntry& b) {
        return a.longer != b.longer ? a.longer > b.longer : a.shorter > b.shorter;
    });
    for (const SEntry& entry : sorted)
        if (!Add(entry.surface))
            return false;
    for (const auto& pack : m_packs) {
        if (!pack->Finish(factory))
            return false;
        CSurfacePack* holder = pack.get();
        pack->ForEachHeld([&](ISurface* surface, const common::CPoint& place) {
            // A surface listed more than once is packed each time, but emplace keeps the first
            // place visited. The pack pointer stays good when the list of packs grows, as each
            // pack is allocated on its own.
            m_places.emplace(surface, SPlace{holder, place});
        });
    }
    return true;
}

bool CSurfacePackList::Add(ISurface* surface)
{
    for (const auto& pack : m_packs)
        if (pack->Add(surface))
            return true;
    // A new pack joins the list only after taking the surface, so one that fits not even an empty
    // pack leaves no empty pack behind.
    auto pack = std::make_unique<CSurfacePack>(m_packSize);
    if (!pack->Add(surface))
        return false;
    m_packs.push_back(std::move(pack));
    return true;
}

// Knows only what Build has recorded; for any other surface it returns null and leaves the
// position untouched.
CSurfacePack* CSurfacePackList::Find(ISurface* surface, common::CPoint& position) const
{
    const auto found = m_places.find(surface);
    if (found == m_places.end())
        return nullptr;
    position = found->second.position;
    return found->second.pack;
}

} // namespace partsengine
