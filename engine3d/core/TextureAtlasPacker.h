#pragma once

#include "engine3d/core/TextureAtlasPage.h"

#include <memory>
#include <vector>

namespace sealengine {

// Places surfaces on atlas pages of one size, first page that takes each;
// after Pack only pages of two surfaces or more remain, each shrunk to
// what it uses.
class CTextureAtlasPacker {
public:
    explicit CTextureAtlasPacker(const common::CSize& pageSize) : m_pageSize(pageSize) {}

    bool Contains(ISurface* surface) const { return GetPageIndex(surface) >= 0; }
    // False when not even a new page takes the surface.
    bool Add(ISurface* surface);
    // Once, after the last Add.
    void Pack();
    // -1 when no page holds the surface.
    int GetPageIndex(ISurface* surface) const;
    bool GetUVTransform(ISurface* surface, SAtlasUVTransform& transform) const;

    const std::vector<std::unique_ptr<CTextureAtlasPage>>& GetPages() const { return m_pages; }

private:
    common::CSize m_pageSize;
    std::vector<std::unique_ptr<CTextureAtlasPage>> m_pages;
};

} // namespace sealengine
