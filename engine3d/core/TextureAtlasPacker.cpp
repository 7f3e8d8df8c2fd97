/*
 * Fills pages first-fit, keeping a fresh page only once it has accepted its surface. Packing drops
 * pages and so shifts the later ones down, which makes page indices lasting only after it.
 */
#include "engine3d/core/TextureAtlasPacker.h"

namespace sealengine {

bool CTextureAtlasPacker::Add(ISurface* surface)
{
    // A page refuses a surface it already holds, so a second Add of it goes on to another page;
    // Contains tells beforehand.
    for (const auto& page : m_pages) {
        if (page->Add(surface))
            return true;
    }
    auto page = std::make_unique<CTextureAtlasPage>(m_pageSize);
    if (!page->Add(surface))
        return false;
    m_pages.push_back(std::move(page));
    return true;
}

void CTextureAtlasPacker::Pack()
{
    // A page of one surface saves no texture change: that surface draws
    // from its own texture.
    std::erase_if(m_pages, [](const auto& page) { return page->GetCount() < 2; });
    for (const auto& page : m_pages)
        page->Finish();
}

int CTextureAtlasPacker::GetPageIndex(ISurface* surface) const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->Contains(surface))
            return static_cast<int>(i);
    }
    return -1;
}

bool CTextureAtlasPacker::GetUVTransform(ISurface* surface, SAtlasUVTransform& transform) const
{
    const int index = GetPageIndex(surface);
    return index >= 0 && m_pages[static_cast<std::size_t>(index)]->GetUVTransform(surface, transform);
}

} // namespace sealengine
