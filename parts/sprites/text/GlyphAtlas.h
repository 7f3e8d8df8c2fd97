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
// Characters go only into free room of a page, which no glyph shown uses:
// a page takes them in place, also while glyph sprites and their texture
// hold it, and the texture cached for it takes the rows written (the
// sprite engine's graph engine is told). A text shown in a new look, whose
// characters are all new to the atlas, costs no page and no texture.
//
// A text that needs a page past kMaxPages starts the atlas again: its
// pages become spares, and a page needed later is a spare nobody else
// holds any more (its rows cleared), so that starting again makes no page
// while old ones are freed. The atlas keeps at most kMaxPages pages and
// spares together, the oldest spares beyond that going to their holders
// (or freed): only a single text that needs more pages has them, as
// pages, and the next text that needs a new character starts again.
class CGlyphAtlas {
public:
    // Large enough for a few hundred characters of a common size; a
    // character that does not fit one page keeps to its line's own pack.
    static constexpr int kPageSize = 512;
    // A text needing a page past this many starts the atlas again.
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
    // Every page, spare, glyph and remembered character goes.
    void Clear();
    std::size_t GetPageCount() const { return m_pages.size(); }
    std::size_t GetSpareCount() const { return m_spares.size(); }
    // Whether the surface is a page glyphs are placed on now, not one of
    // before the atlas started again.
    bool IsCurrentPage(ISurface* surface);

private:
    struct SPage {
        std::unique_ptr<CSurfacePackNode> root;
        ISurface* surface = nullptr;
        bool hasAlpha = true;
        // The rows above this one may hold glyphs.
        int usedBottom = 0;
        // Glyphs inserted but not yet copied into the surface.
        std::vector<ISurface*> pending;
        SPage() = default;
        SPage(SPage&& other) noexcept;
        SPage& operator=(SPage&& other) noexcept;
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
    // Every glyph and remembered character goes; the pages become spares.
    void Restart();
    enum class EInserted { Yes, TooLarge, Full };
    // Full: the glyph needs a new page, and the atlas has its bound of
    // pages (unless it may grow past it).
    EInserted Insert(ISurface* glyph, bool mayGrow);
    // A new empty page of the kind: a spare nobody else holds, cleared, or
    // else a new one (its surface made by Flush).
    SPage TakeEmptyPage(bool alpha);
    // Copies the pending glyphs in, in place, and hands the rows written
    // to the page's texture.
    bool Flush(SPage& page, ISurfaceFactory* factory);

    std::vector<SPage> m_pages;
    // Pages of before the last restart, oldest first: with a surface, no
    // tree and no glyphs.
    std::vector<SPage> m_spares;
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
