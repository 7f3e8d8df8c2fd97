#include "parts/sprites/text/GlyphAtlas.h"

#include "graphics/ririduri/GraphPlugin.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/textsurface/TextSurfaceManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
    : root(std::move(other.root)), surface(std::exchange(other.surface, nullptr)), hasAlpha(other.hasAlpha),
      usedBottom(other.usedBottom), pending(std::move(other.pending))
{
}

CGlyphAtlas::SPage& CGlyphAtlas::SPage::operator=(SPage&& other) noexcept
{
    if (this != &other) {
        if (surface)
            surface->Release();
        root = std::move(other.root);
        surface = std::exchange(other.surface, nullptr);
        hasAlpha = other.hasAlpha;
        usedBottom = other.usedBottom;
        pending = std::move(other.pending);
    }
    return *this;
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
    for (SPage& page : m_pages) {
        // Its tree holds the glyphs.
        page.root.reset();
        page.pending.clear();
        if (page.surface)
            m_spares.push_back(std::move(page));
    }
    m_pages.clear();
    // A text that needed more pages than the bound leaves them all: the
    // oldest beyond it go to those who hold them, or are freed.
    if (m_spares.size() > kMaxPages)
        m_spares.erase(m_spares.begin(), m_spares.end() - std::ptrdiff_t(kMaxPages));
}

void CGlyphAtlas::Clear()
{
    std::lock_guard guard(m_lock);
    Restart();
    m_spares.clear();
}

CGlyphAtlas::SPage CGlyphAtlas::TakeEmptyPage(bool alpha)
{
    SPage page;
    const auto free = std::find_if(m_spares.begin(), m_spares.end(), [alpha](const SPage& spare) {
        return spare.hasAlpha == alpha && OtherHolders(spare.surface) == 0;
    });
    if (free != m_spares.end()) {
        page = std::move(*free);
        m_spares.erase(free);
        // Nobody shows it: no texture of it is cached either.
        for (int y = 0; y < page.usedBottom; ++y)
            std::memset(page.surface->GetPixelAddress(0, y), 0, std::size_t(kPageSize) * 4);
        page.usedBottom = 0;
    } else if (!m_spares.empty() && m_pages.size() + m_spares.size() >= kMaxPages) {
        // The oldest spare goes to those who hold it.
        m_spares.erase(m_spares.begin());
    }
    page.root = std::make_unique<CSurfacePackNode>(0, 0, kPageSize, kPageSize);
    page.hasAlpha = alpha;
    return page;
}

CGlyphAtlas::EInserted CGlyphAtlas::Insert(ISurface* glyph, bool mayGrow)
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
            return EInserted::Yes;
        }
        break;
    }
    // With its border, as a pack holds it.
    if (std::int64_t(glyph->GetWidth()) + 2 > kPageSize || std::int64_t(glyph->GetHeight()) + 2 > kPageSize)
        return EInserted::TooLarge;
    if (!mayGrow && m_pages.size() >= kMaxPages)
        return EInserted::Full;
    SPage page = TakeEmptyPage(alpha);
    page.root->Insert(glyph);
    page.pending.push_back(glyph);
    m_pages.push_back(std::move(page));
    return EInserted::Yes;
}

bool CGlyphAtlas::Flush(SPage& page, ISurfaceFactory* factory)
{
    if (page.pending.empty())
        return true;
    if (!page.surface) {
        page.surface = page.hasAlpha ? factory->Create(kPageSize, kPageSize, 32)
                                     : factory->CreateColorOnly(kPageSize, kPageSize, 32);
        if (!page.surface)
            return false;
    }
    int top = kPageSize;
    int bottom = 0;
    for (ISurface* glyph : page.pending) {
        common::CPoint position;
        page.root->Find(glyph, position);
        CopyPadded(page.surface, position.x - 1, position.y - 1, glyph);
        top = std::min(top, position.y - 1);
        bottom = std::max(bottom, position.y + glyph->GetHeight() + 1);
        m_entries[glyph] = SEntry{std::size_t(&page - m_pages.data()),
                                  common::CRect(position.x, position.y, glyph->GetWidth(), glyph->GetHeight())};
    }
    page.pending.clear();
    page.usedBottom = std::max(page.usedBottom, bottom);
    // A page nobody draws has no texture yet: its first is made of all it
    // holds by then.
    if (OtherHolders(page.surface) > 0)
        if (ririduri::CSpriteEngine* sprites = ririduri::GetSpriteEngine())
            if (ririduri::CGraphPlugin* plugin = sprites->GetGraphPlugin())
                if (IGraphEngine* engine = plugin->GetGraphEngine())
                    engine->UpdateCachedTexture(page.surface, top, bottom);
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
    // The pages past the bound were a text's that needed them all; another
    // text laid into the last of them would keep every one as a page.
    if (m_pages.size() > kMaxPages)
        Restart();
    const auto insertAll = [&](bool mayGrow) {
        for (ISurface* glyph : glyphs) {
            if (!glyph || m_entries.count(glyph))
                continue;
            // A repeated glyph of this call is already pending.
            bool pending = false;
            for (const SPage& page : m_pages)
                for (ISurface* waiting : page.pending)
                    pending = pending || waiting == glyph;
            const EInserted inserted = pending ? EInserted::Yes : Insert(glyph, mayGrow);
            if (inserted != EInserted::Yes)
                return inserted;
        }
        return EInserted::Yes;
    };
    // A text that needs a page past the bound starts the atlas again, and
    // then has as many pages as it needs.
    EInserted inserted = insertAll(false);
    if (inserted == EInserted::Full) {
        Restart();
        inserted = insertAll(true);
    }
    bool placed = inserted == EInserted::Yes;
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
