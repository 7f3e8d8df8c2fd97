#pragma once

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/sprites/text/SurfacePack.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace partsengine {

// The pages every text draws its characters from: each rendered character
// is copied once, with the one-pixel border a pack gives it, into a page
// shared by all texts, so that a new line costs its sprites only and not a
// picture and texture of its own.
//
// A page is never changed while anybody but the atlas holds it (a glyph
// sprite, or the texture made of it): characters added then go to a copy
// that replaces it, and the holders keep the old one, which still has every
// character they show.
class CGlyphAtlas {
public:
    // Large enough for a few hundred characters of a common size; a
    // character that does not fit one page keeps to its line's own pack.
    static constexpr int kPageSize = 512;
    // Past this many pages the atlas starts again (the pages in use stay
    // with their holders).
    static constexpr std::size_t kMaxPages = 16;

    struct SPlace {
        // Not counted for the caller: hold it before the next Place.
        ISurface* page = nullptr;
        common::CRect area;
    };
    // The characters one renderer (by its serial) draws in one font, whose
    // glyphs the atlas remembers by their codes.
    struct SFont {
        SFont(std::uint64_t source, const textsurface::CTextSurfaceProperty& property);
        std::uint64_t source;
        // Its weights usable.
        textsurface::CTextSurfaceProperty property;
    };
    // A code that stands for no character: its place is empty.
    static constexpr std::uint32_t kNoCode = UINT32_MAX;

    CGlyphAtlas() = default;
    virtual ~CGlyphAtlas() = default;
    CGlyphAtlas(const CGlyphAtlas&) = delete;
    CGlyphAtlas& operator=(const CGlyphAtlas&) = delete;

    // Where each glyph (rendered character surfaces, the same object for
    // the same character) lies, in order; adds the missing ones. False
    // when one fits no page or a page cannot be made: then nothing is
    // placed. Both lists may come from a layout's scratch.
    bool Place(const std::pmr::vector<ISurface*>& glyphs, ISurfaceFactory* factory,
               std::pmr::vector<SPlace>& places);
    // Where each character of the font lies, under one lock, when every
    // one has been remembered (RememberCharacters) since the atlas last
    // started again: a new text of known characters asks no renderer.
    // False when one has not; the places then say nothing.
    bool FindCharacters(const SFont& font, std::span<const std::uint32_t> codes, std::pmr::vector<SPlace>& places);
    // Remembers the glyph that shows each character of the font (placed
    // already; null glyphs and kNoCode are left out).
    void RememberCharacters(const SFont& font, std::span<const std::uint32_t> codes, std::span<ISurface* const> glyphs);
    void Clear();
    std::size_t GetPageCount() const { return m_pages.size(); }
    // Whether the surface is a page glyphs are placed on now: not one the
    // atlas has since copied to add glyphs while it was held, nor one of
    // before a restart.
    bool IsCurrentPage(ISurface* surface);

private:
    struct SPage {
        std::unique_ptr<CSurfacePackNode> root;
        ISurface* surface = nullptr;
        bool hasAlpha = true;
        // Glyphs inserted but not yet copied into the surface.
        std::vector<ISurface*> pending;
        SPage() = default;
        SPage(SPage&& other) noexcept;
        SPage& operator=(SPage&&) = delete;
        ~SPage();
    };
    // Where a glyph lies and how large it is: a text's lookup reads no
    // glyph surface.
    struct SEntry {
        std::size_t page;
        common::CRect area;
    };

    struct SFontHash {
        std::size_t operator()(const SFont& font) const;
    };
    struct SFontEqual {
        bool operator()(const SFont& a, const SFont& b) const;
    };
    using CharacterMap = std::unordered_map<std::uint32_t, SEntry>;

    // Places every glyph that is in already; false at the first that is
    // not.
    bool FindPlaces(const std::pmr::vector<ISurface*>& glyphs, std::pmr::vector<SPlace>& places) const;
    // Every glyph, page and remembered character goes.
    void Restart();
    bool Insert(ISurface* glyph);
    // Copies the pending glyphs in, on a copy of the page when it is held.
    bool Flush(SPage& page, ISurfaceFactory* factory);

    std::vector<SPage> m_pages;
    // Keys stay valid: the page trees hold a reference to each glyph.
    std::unordered_map<ISurface*, SEntry> m_entries;
    // The glyphs' places by font and character code, and the font asked
    // for last with its characters (null when none).
    std::unordered_map<SFont, CharacterMap, SFontHash, SFontEqual> m_fonts;
    const SFont* m_lastFont = nullptr;
    CharacterMap* m_lastCharacters = nullptr;
    std::mutex m_lock;
};

// The atlas every text line of the process uses.
CGlyphAtlas& GetGlyphAtlas();

} // namespace partsengine
