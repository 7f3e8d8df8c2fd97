#include "parts/sprites/text/SurfacePack.h"

#include <algorithm>
#include <cstdint>

namespace partsengine {

namespace {

// A surface's size with its one-pixel border on every side, in 64 bits.
std::int64_t PaddedWidth(ISurface* surface) { return std::int64_t(surface->GetWidth()) + 2; }
std::int64_t PaddedHeight(ISurface* surface) { return std::int64_t(surface->GetHeight()) + 2; }

int LongerSide(ISurface* surface) { return std::max(surface->GetWidth(), surface->GetHeight()); }

} // namespace

CSurfacePackNode::~CSurfacePackNode()
{
    if (m_surface)
        m_surface->Release();
}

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

void CSurfacePackNode::Place(ISurface* surface)
{
    const int c = int(PaddedWidth(surface));
    const int d = int(PaddedHeight(surface));
    if (size.cx == c && size.cy == d) {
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

void CSurfacePackNode::CopyInto(ISurface* pack, IGraph* graph) const
{
    if (m_first) {
        m_first->CopyInto(pack, graph);
        m_second->CopyInto(pack, graph);
        return;
    }
    if (!m_surface)
        return;
    ISurface* s = m_surface;
    const int w = s->GetWidth();
    const int h = s->GetHeight();
    const int left = pos.x, top = pos.y;
    const int right = pos.x + size.cx - 1, bottom = pos.y + size.cy - 1;
    graph->CopyWithAlpha(pack, left + 1, top + 1, s, 0, 0, w, h);
    graph->CopyWithAlpha(pack, left + 1, top, s, 0, 0, w, 1);
    graph->CopyWithAlpha(pack, left + 1, bottom, s, 0, h - 1, w, 1);
    graph->CopyWithAlpha(pack, left, top + 1, s, 0, 0, 1, h);
    graph->CopyWithAlpha(pack, right, top + 1, s, w - 1, 0, 1, h);
    graph->CopyWithAlpha(pack, left, top, s, 0, 0, 1, 1);
    graph->CopyWithAlpha(pack, right, top, s, w - 1, 0, 1, 1);
    graph->CopyWithAlpha(pack, left, bottom, s, 0, h - 1, 1, 1);
    graph->CopyWithAlpha(pack, right, bottom, s, w - 1, h - 1, 1, 1);
}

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

bool CSurfacePack::Finish(ISurfaceFactory* factory, IGraph* graph)
{
    if (m_surface) {
        m_surface->Release();
        m_surface = nullptr;
    }
    if (!m_root || m_root->IsEmpty())
        return true;
    int right = 0, bottom = 0;
    m_root->GetUsedExtent(right, bottom);
    m_root->size = common::CSize(right, bottom);
    if (!factory || !graph)
        return false;
    m_surface = m_hasAlpha ? factory->Create(right, bottom, 32) : factory->CreateColorOnly(right, bottom, 32);
    if (!m_surface)
        return false;
    m_root->CopyInto(m_surface, graph);
    return true;
}

bool CSurfacePack::Find(ISurface* surface, common::CPoint& position) const
{
    return m_root && m_root->Find(surface, position);
}

bool CSurfacePackList::Build(const std::vector<ISurface*>& surfaces, ISurfaceFactory* factory, IGraph* graph)
{
    std::vector<ISurface*> sorted(surfaces);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](ISurface* a, ISurface* b) { return LongerSide(a) > LongerSide(b); });
    for (ISurface* surface : sorted)
        if (!Add(surface))
            return false;
    for (const auto& pack : m_packs)
        if (!pack->Finish(factory, graph))
            return false;
    return true;
}

bool CSurfacePackList::Add(ISurface* surface)
{
    for (const auto& pack : m_packs)
        if (pack->Add(surface))
            return true;
    auto pack = std::make_unique<CSurfacePack>(m_packSize);
    if (!pack->Add(surface))
        return false;
    m_packs.push_back(std::move(pack));
    return true;
}

CSurfacePack* CSurfacePackList::Find(ISurface* surface, common::CPoint& position) const
{
    for (const auto& pack : m_packs)
        if (pack->Find(surface, position))
            return pack.get();
    return nullptr;
}

} // namespace partsengine
