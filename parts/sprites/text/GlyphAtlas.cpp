#include "parts/sprites/text/GlyphAtlas.h"

#include "graphics/textsurface/TextSurfaceManager.h"

#include <algorithm>
#include <cstring>

namespace partsengine {

namespace {

// How many references to the surface exist besides the caller's.
int OtherHolders(ISurface* surface)
{
    const int count = surface->AddRef() - 1;
    surface->Release();
    return count - 1;
}

} // namespace

CGlyphAtlas::SPage::SPage(SPage&& other) noexcept
    : root(std::move(other.root)), surface(other.surface), hasAlpha(other.hasAlpha),
      pending(std::move(other.pending))
{
    other.surface = nullptr;
}

CGlyphAtlas::SPage::~SPage()
{
    if (surface)
        surface->Release();
}

CGlyphAtlas::SFont::SFont(std::uint64_t source_, const textsurface::CTextSurfaceProperty& property_)
    : source(source_), property(property_)
{
    property.weight = textsurface::UsableWeight(property.weight);
    property.edgeWeight = textsurface::UsableWeight(property.edgeWeight);
}

std::size_t CGlyphAtlas::SFontHash::operator()(const SFont& font) const
{
    return textsurface::CTextSurfaceCacheHash::Hash(font.property, {}) ^ std::size_t(font.source);
}

bool CGlyphAtlas::SFontEqual::operator()(const SFont& a, const SFont& b) const
{
    return a.source == b.source && textsurface::CTextSurfaceCacheEqual::Equal(a.property, {}, b.property, {});
}

void CGlyphAtlas::Restart()
{
    m_lastFont = nullptr;
    m_lastCharacters = nullptr;
    m_fonts.clear();
    m_entries.clear();
    m_pages.clear();
}

void CGlyphAtlas::Clear()
{
    std::lock_guard guard(m_lock);
    Restart();
}

bool CGlyphAtlas::Insert(ISurface* glyph)
{
    const bool alpha = glyph->HasAlpha();
    // Only the last page of a kind takes new glyphs: the earlier ones are
    // as full as the order of arrival let them be.
    for (std::size_t k = m_pages.size(); k-- > 0;) {
        SPage& page = m_pages[k];
        if (page.hasAlpha != alpha)
            continue;
        if (page.root->Insert(glyph)) {
            page.pending.push_back(glyph);
            return true;
        }
        break;
    }
    SPage page;
    page.root = std::make_unique<CSurfacePackNode>(0, 0, kPageSize, kPageSize);
    page.hasAlpha = alpha;
    if (!page.root->Insert(glyph))
        return false;
    page.pending.push_back(glyph);
    m_pages.push_back(std::move(page));
    return true;
}

bool CGlyphAtlas::Flush(SPage& page, ISurfaceFactory* factory)
{
    if (page.pending.empty())
        return true;
    if (!page.surface || OtherHolders(page.surface) > 0) {
        ISurface* fresh = page.hasAlpha ? factory->Create(kPageSize, kPageSize, 32)
                                        : factory->CreateColorOnly(kPageSize, kPageSize, 32);
        if (!fresh)
            return false;
        if (page.surface) {
            const std::size_t rowBytes = std::size_t(kPageSize) * 4;
            for (int y = 0; y < kPageSize; ++y)
                std::memcpy(fresh->GetPixelAddress(0, y), page.surface->GetPixelAddress(0, y), rowBytes);
            page.surface->Release();
        }
        page.surface = fresh;
    }
    for (ISurface* glyph : page.pending) {
        common::CPoint position;
        page.root->Find(glyph, position);
        CopyPadded(page.surface, position.x - 1, position.y - 1, glyph);
        m_entries[glyph] = SEntry{std::size_t(&page - m_pages.data()),
                                  common::CRect(position.x, position.y, glyph->GetWidth(), glyph->GetHeight())};
    }
    page.pending.clear();
    return true;
}

bool CGlyphAtlas::FindPlaces(const std::pmr::vector<ISurface*>& glyphs, std::pmr::vector<SPlace>& places) const
{
    places.resize(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        ISurface* glyph = glyphs[i];
        SPlace& place = places[i];
        if (!glyph) {
            place = SPlace();
            continue;
        }
        const auto found = m_entries.find(glyph);
        if (found == m_entries.end())
            return false;
        const SEntry& entry = found->second;
        place.page = m_pages[entry.page].surface;
        place.area = entry.area;
    }
    return true;
}

bool CGlyphAtlas::Place(const std::pmr::vector<ISurface*>& glyphs, ISurfaceFactory* factory,
                        std::pmr::vector<SPlace>& places)
{
    std::lock_guard guard(m_lock);
    places.clear();
    if (!factory)
        return false;
    // Mostly every character of a text is in already.
    if (FindPlaces(glyphs, places))
        return true;
    places.clear();
    if (m_pages.size() >= kMaxPages)
        Restart();
    bool placed = true;
    for (ISurface* glyph : glyphs) {
        if (!glyph || m_entries.count(glyph))
            continue;
        // A repeated glyph of this call is already pending.
        bool pending = false;
        for (const SPage& page : m_pages)
            for (ISurface* waiting : page.pending)
                pending = pending || waiting == glyph;
        if (!pending && !Insert(glyph)) {
            placed = false;
            break;
        }
    }
    for (SPage& page : m_pages)
        placed = Flush(page, factory) && placed;
    // Whatever went in stays for the next texts; only this one keeps to its
    // own pack.
    if (!placed)
        return false;
    FindPlaces(glyphs, places);
    return true;
}

bool CGlyphAtlas::FindCharacters(const SFont& font, std::span<const std::uint32_t> codes,
                                 std::pmr::vector<SPlace>& places)
{
    std::lock_guard guard(m_lock);
    // Mostly the font of the text before.
    if (!m_lastFont || !SFontEqual()(*m_lastFont, font)) {
        const auto found = m_fonts.find(font);
        if (found == m_fonts.end())
            return false;
        m_lastFont = &found->first;
        m_lastCharacters = &found->second;
    }
    places.resize(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        SPlace& place = places[i];
        if (codes[i] == kNoCode) {
            place = SPlace();
            continue;
        }
        const auto found = m_lastCharacters->find(codes[i]);
        if (found == m_lastCharacters->end())
            return false;
        const SEntry& entry = found->second;
        place.page = m_pages[entry.page].surface;
        place.area = entry.area;
    }
    return true;
}

void CGlyphAtlas::RememberCharacters(const SFont& font, std::span<const std::uint32_t> codes,
                                     std::span<ISurface* const> glyphs)
{
    std::lock_guard guard(m_lock);
    CharacterMap* characters = nullptr;
    for (std::size_t i = 0; i < codes.size() && i < glyphs.size(); ++i) {
        if (codes[i] == kNoCode || !glyphs[i])
            continue;
        const auto entry = m_entries.find(glyphs[i]);
        if (entry == m_entries.end())
            continue;
        if (!characters)
            characters = &m_fonts[font];
        (*characters)[codes[i]] = entry->second;
    }
}

bool CGlyphAtlas::IsCurrentPage(ISurface* surface)
{
    std::lock_guard guard(m_lock);
    return surface && std::any_of(m_pages.begin(), m_pages.end(), [surface](const SPage& page) {
        return page.surface == surface;
    });
}

CGlyphAtlas& GetGlyphAtlas()
{
    static CGlyphAtlas atlas;
    return atlas;
}

} // namespace partsengine
