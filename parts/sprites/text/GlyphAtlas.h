#pragma once

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "parts/sprites/text/SurfacePack.h"

#include <memory>
#include <memory_resource>
#include <mutex>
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

    // Places every glyph that is in already; false at the first that is
    // not.
    bool FindPlaces(const std::pmr::vector<ISurface*>& glyphs, std::pmr::vector<SPlace>& places) const;
    bool Insert(ISurface* glyph);
    // Copies the pending glyphs in, on a copy of the page when it is held.
    bool Flush(SPage& page, ISurfaceFactory* factory);

    std::vector<SPage> m_pages;
    // Keys stay valid: the page trees hold a reference to each glyph.
    std::unordered_map<ISurface*, SEntry> m_entries;
    std::mutex m_lock;
};

// The atlas every text line of the process uses.
CGlyphAtlas& GetGlyphAtlas();

} // namespace partsengine
