#include "parts/sprites/text/TextLineSprite.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/common/PrefetchLines.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/DashTextSurfaceCreater.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/text/GlyphAtlas.h"
#include "parts/sprites/text/GlyphQuadProjector.h"
#include "parts/sprites/text/HighlightPictures.h"
#include "parts/sprites/text/SurfacePack.h"
#include "parts/sprites/text/TextKeys.h"
#include "parts/sprites/text/TextMarkup.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

namespace partsengine {

namespace {

constexpr int kPackSize = textsurface::CTextComposer::kPackPage;
// A character fades in over 200 milliseconds.
constexpr double kFadeRate = 0.005;

// The dash bar pieces of a run of joined dashes: the first shows the left
// half of a bar of two dashes, the last the right half, the middle ones the
// middle third of a bar of three, so that they meet without seams.
void BuildDashRun(SpriteSurfaceList& sprites, std::size_t first, std::size_t count,
                  const textsurface::CTextSurfaceProperty& property, std::int64_t height)
{
    int measured = 0;
    const int g = MeasureText(property, kLongDash, measured) ? measured : 0;
    const int d = int(std::min<std::int64_t>(height, INT_MAX));
    IGraph* graph = graph::GetGraph();
    if (g <= 0 || d <= 0 || g > textsurface::kLargestDashBar || d > textsurface::kLargestDashBar || !graph)
        return;
    ISurface* pair = CreateDashTextSurface(2 * g, d, property);
    ISurface* triple = count > 2 ? CreateDashTextSurface(3 * g, d, property) : nullptr;
    for (std::size_t k = 0; k < count; ++k) {
        const bool middle = k > 0 && k + 1 < count;
        ISurface* bar = middle ? triple : pair;
        const int offset = k == 0 ? 0 : g;
        CSpriteSurface& sprite = *sprites[first + k];
        if (bar && sprite.CreateFilled(g, d, 0, 0, 0, 0))
            graph->CopyWithAlpha(sprite.GetSurface(), 0, 0, bar, offset, 0, g, d);
    }
    if (pair)
        pair->Release();
    if (triple)
        triple->Release();
}

// A character's one or two bytes as one number, the length in bit 16.
std::uint32_t GlyphCharacterCode(std::string_view character)
{
    std::uint32_t code = 0;
    for (const char byte : character)
        code = code << 8 | static_cast<unsigned char>(byte);
    return character.size() > 1 ? code | 0x10000u : code;
}

// The surfaces of the characters' codes, each distinct one asked for
// once, all of them together (the distinct ones found by an open table of
// their codes, twice their count in size), and each character's glyph
// among them; none for kNoCode. Both lists come from one scratch.
void AskGlyphs(textsurface::CTextSurfaceManager* manager, const textsurface::CTextSurfaceProperty& property,
               std::span<const std::string_view> characters, std::span<const std::uint32_t> codes,
               std::pmr::vector<ISurface*>& surfaces, std::pmr::vector<ISurface*>& glyphs)
{
    std::pmr::memory_resource* pool = surfaces.get_allocator().resource();
    const std::size_t count = codes.size();
    constexpr std::size_t kNoCharacter = SIZE_MAX;
    std::pmr::vector<std::string_view> asked(pool);
    std::pmr::vector<std::uint32_t> askedCodes(pool);
    asked.reserve(count);
    askedCodes.reserve(count);
    const std::size_t tableSize = std::bit_ceil(2 * count);
    const int tableBits = std::countr_zero(tableSize);
    // Each entry is an index into asked plus 1; 0 for a free one.
    std::pmr::vector<std::size_t> table(tableSize, 0, pool);
    std::pmr::vector<std::size_t> slots(count, kNoCharacter, pool);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t code = codes[i];
        if (code == CGlyphAtlas::kNoCode)
            continue;
        std::size_t k = std::size_t((std::uint64_t(code) * 0x9E3779B97F4A7C15ull) >> (64 - tableBits));
        while (table[k] != 0 && askedCodes[table[k] - 1] != code)
            k = (k + 1) & (tableSize - 1);
        if (table[k] == 0) {
            asked.push_back(characters[i]);
            askedCodes.push_back(code);
            table[k] = asked.size();
        }
        slots[i] = table[k] - 1;
    }
    surfaces.assign(asked.size(), nullptr);
    if (manager && !asked.empty())
        manager->GetTextSurfaces(property, asked, surfaces);
    glyphs.assign(count, nullptr);
    for (std::size_t i = 0; i < count; ++i)
        glyphs[i] = slots[i] == kNoCharacter ? nullptr : surfaces[slots[i]];
}

} // namespace

std::int64_t MeasureRunWidth(int tracking, const SpriteSurfaceList& sprites)
{
    if (sprites.empty())
        return 0;
    std::int64_t width = std::int64_t(tracking) * std::int64_t(sprites.size() - 1);
    for (const auto& sprite : sprites)
        width += sprite->GetWidth();
    return width;
}

namespace {

// Where a glyph that starts at the place along one axis of a window that
// starts at the start is drawn, the anchor already in the window.
inline std::int64_t CutPlace(std::int64_t place, std::int64_t start, int anchor)
{
    return place >= start ? place - (start - anchor) : anchor;
}

// The top of a shown glyph whose top is y, as CutGlyph places it.
inline std::int64_t CutTop(std::int64_t y, int anchorY, const common::CRect& window)
{
    return window.size.cx <= 0 || window.size.cy <= 0 ? y : CutPlace(y, window.pos.y, anchorY);
}

// ClipGlyphToWindow's body, inline for the glyph loops below (one call per
// glyph showed in the profile of a scrolled list).
inline SGlyphCut CutGlyph(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int anchorX, int anchorY,
                          const common::CRect& window)
{
    SGlyphCut cut;
    cut.x = x;
    cut.y = y;
    const std::int64_t rx = window.pos.x, ry = window.pos.y, rw = window.size.cx, rh = window.size.cy;
    if (rw <= 0 || rh <= 0)
        return cut;
    if (rx + rw <= x || ry + rh <= y || x + w <= rx || y + h <= ry) {
        cut.shown = false;
        return cut;
    }
    // A glyph strictly inside keeps its whole picture, but scrolls with the
    // window like every other glyph.
    if (!(rx < x && ry < y && x + w < rx + rw && y + h < ry + rh)) {
        // Never more than the glyph: along a side the window does not cut,
        // the glyph stays whole.
        const std::int64_t cutWidth = x < rx && x + w > rx + rw ? rw : std::min(std::min(rx + rw - x, x + w - rx), w);
        const std::int64_t cutHeight = y < ry && y + h > ry + rh ? rh : std::min(std::min(ry + rh - y, y + h - ry), h);
        cut.area = common::CRect(SaturateToInt(std::max<std::int64_t>(rx - x, 0)),
                                 SaturateToInt(std::max<std::int64_t>(ry - y, 0)), SaturateToInt(cutWidth),
                                 SaturateToInt(cutHeight));
    }
    cut.x = CutPlace(x, rx, anchorX);
    cut.y = CutPlace(y, ry, anchorY);
    return cut;
}

} // namespace

SGlyphCut ClipGlyphToWindow(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int anchorX,
                            int anchorY, const common::CRect& window)
{
    return CutGlyph(x, y, w, h, anchorX, anchorY, window);
}

namespace {

// Places the glyphs of one run through one copy of the run's blender: only
// the transform, the area, the origin and the alpha differ from glyph to
// glyph, and the sprites read the blender without changing it. A full copy
// for every glyph showed in the profile of a scrolled list. The look the
// glyphs share is worked out once. Where the run's projector can place a
// glyph, the copy keeps the run's transform and the projector works the
// glyph's quad from what the run's glyphs share. A run that only moved
// places with the projector it kept, which has taken the move.
class CGlyphPlacer {
public:
    // The look outlives the placer.
    CGlyphPlacer(const CPartsModelBlender& blender, const SSpriteLook& look, CGlyphQuadProjector* kept)
        : m_blender(blender), m_look(look), m_projector(kept ? *kept : m_own.emplace(blender))
    {
    }
    explicit CGlyphPlacer(const CPartsModelBlender& blender)
        : m_blender(blender), m_ownLook(std::in_place, blender), m_look(*m_ownLook), m_projector(m_own.emplace(blender))
    {
    }

    const SSpriteLook& GetLook() const { return m_look; }
    const CGlyphQuadProjector& GetProjector() const { return m_projector; }
    // Whether every glyph so far was placed by the projector.
    bool AllProjected() const { return m_allProjected; }

    // Whether the projector placed the sprite.
    bool Apply(CSpriteSurface& sprite, const SGlyphCut& cut, float fade)
    {
        // Made for the first glyph that needs it: runs that only move
        // need none.
        if (!m_copy)
            m_copy.emplace(m_blender);
        CPartsModelBlender& glyph = *m_copy;
        glyph.displayArea = {cut.area.pos.x, cut.area.pos.y, cut.area.size.cx, cut.area.size.cy};
        glyph.originMode = 1;
        glyph.alpha = int(std::floor(fade * 255.0f)) * m_blender.alpha / 255;
        sprite.SetShown(cut.shown);
        if (m_projector.SetMove(float(cut.x), float(cut.y))) {
            if (m_moved) {
                glyph.transform = m_blender.transform;
                m_moved = false;
            }
            sprite.ApplyBlender(m_look, glyph, &m_projector);
            return true;
        }
        m_allProjected = false;
        glyph.transform = m_blender.transform;
        glyph.transform.Translate(float(cut.x), float(cut.y), m_blender.GetProjection());
        m_moved = true;
        sprite.ApplyBlender(m_look, glyph, nullptr);
        return false;
    }

    // For a whole glyph (nothing cut off: its cut shows all of it, named or
    // not) whose look, alpha, visibility, picture and cut are what the
    // projector placed it with before it took the line's move: its quad
    // moves up or down, the rest stays. False when the glyph needs Apply.
    bool Move(CSpriteSurface& sprite, const SGlyphCut& cut)
    {
        if (!IsWhole(sprite, cut) || !m_projector.SetMove(float(cut.x), float(cut.y)))
            return false;
        MoveEdges(sprite, sprite.GetHeight());
        return true;
    }
    // Move for a whole shown glyph with the top it is cut to, for which
    // SetMoveY(top) was true last; the glyphs of one height on a line share
    // the top, and SetMoveY is asked once for them.
    bool SetMoveY(std::int64_t top) { return m_projector.SetMoveY(float(top)); }
    // The sprite is height pixels high (its callers have that at hand).
    void MoveEdges(CSpriteSurface& sprite, int height)
    {
        ririduri::CSprite* engineSprite = sprite.GetSprite();
        if (!engineSprite)
            return;
        if (m_look.mask)
            GiveMask(*engineSprite, m_look.mask);
        m_projector.MoveEdges(height, engineSprite->projected, engineSprite->corners);
    }

    // The glyphs of a run that only moved, each shown whole by the
    // projector before the move: their quads move up or down by their
    // edges alone, as ApplyText's loop would move each of them, with none
    // of what that loop works out for other glyphs. The edges are worked
    // out once for each height (the glyphs of a line mostly share one) and
    // written into the engine sprites of a stretch of glyphs of that height
    // in a walk that calls nothing; a mask, when the look has one, is given
    // in a walk of its own. False when a glyph's move needs more; the
    // glyphs moved by then are moved again, to the same edges, by the loop.
    bool MoveWholeGlyphs(const SpriteSurfaceList& glyphs, std::int64_t bottom, int anchorY,
                         const common::CRect& window)
    {
        const std::unique_ptr<CSpriteSurface>* glyph = glyphs.data();
        const std::unique_ptr<CSpriteSurface>* const end = glyph + glyphs.size();
        int edgesHeight = -1;
        CGlyphQuadProjector::SQuadEdges worked;
        while (glyph != end) {
            // The first glyph of a stretch, of any kind.
            const CSpriteSurface& first = **glyph;
            const int height = first.GetHeight();
            if (height != edgesHeight) {
                if (!m_projector.MoveEdgesTo(float(CutTop(bottom - height, anchorY, window)), height, worked))
                    return false;
                edgesHeight = height;
            }
            // A copy whose address nobody has: the stores into the engine
            // sprites could otherwise change it, as far as the compiler
            // knows, and it would be read again for every glyph.
            const CGlyphQuadProjector::SQuadEdges edges = worked;
            if (ririduri::CSprite* const engineSprite = first.GetSprite())
                CGlyphQuadProjector::PutEdges(edges, engineSprite->projected, engineSprite->corners);
            // The glyphs after it of its height that show an area of a page
            // (GetHeight in line), in a walk that calls nothing.
            for (++glyph; glyph != end; ++glyph) {
                const CSpriteSurface& sprite = **glyph;
                ririduri::CSprite* const engineSprite = sprite.GetSprite();
                if (!engineSprite || !sprite.IsAreaSet() || sprite.GetArea().size.cy != height)
                    break;
                CGlyphQuadProjector::PutEdges(edges, engineSprite->projected, engineSprite->corners);
            }
        }
        if (ririduri::CSprite* const lookMask = m_look.mask) {
            for (const auto& sprite : glyphs)
                if (ririduri::CSprite* engineSprite = sprite->GetSprite())
                    GiveMask(*engineSprite, lookMask);
        }
        return true;
    }

    // Whether the cut shows all of the glyph, named or not.
    static bool IsWhole(const CSpriteSurface& sprite, const SGlyphCut& cut)
    {
        return cut.area == common::CRect() || cut.area == common::CRect(0, 0, sprite.GetWidth(), sprite.GetHeight());
    }

private:
    // The only thing others take from a moved glyph is its mask (when the
    // part lets its alpha clipper go); it is given again as Apply would.
    // Without one in the look there is nothing to give: the glyph was
    // placed without a mask, and nobody sets one.
    static void GiveMask(ririduri::CSprite& engineSprite, ririduri::CSprite* lookMask)
    {
        ririduri::CSprite* const mask = lookMask != &engineSprite ? lookMask : nullptr;
        if (mask && engineSprite.GetMask() != mask)
            engineSprite.SetMask(mask);
    }

    const CPartsModelBlender& m_blender;
    std::optional<CPartsModelBlender> m_copy;
    std::optional<SSpriteLook> m_ownLook;
    const SSpriteLook& m_look;
    std::optional<CGlyphQuadProjector> m_own;
    CGlyphQuadProjector& m_projector;
    // The copy's transform is a glyph's, not the run's.
    bool m_moved = false;
    bool m_allProjected = true;
};

// The stretches of the highlights behind the glyphs of the cells: for each
// highlight in its order, each stretch of its characters whose cells fade
// alike, at most kHighlightStretchWidth wide, given to visit(highlight,
// first cell, width). The cells lie side by side, so a stretch covers the
// pixels that their own pictures of the colour covered, each of them once,
// and the highlights added later cover those added before where they meet,
// as before. A cell with no width shows none.
template <class Visit>
void ForEachHighlightStretch(const std::vector<CTextHighlightModel>& highlights,
                             const std::vector<SHighlightCell>& cells, Visit visit)
{
    const std::int64_t count = std::int64_t(cells.size());
    for (const CTextHighlightModel& highlight : highlights) {
        std::int64_t i = std::max<std::int64_t>(highlight.start, 0);
        const std::int64_t last = std::min<std::int64_t>(highlight.end, count - 1);
        while (i <= last) {
            const SHighlightCell& first = cells[std::size_t(i++)];
            if (first.width < 1)
                continue;
            std::int64_t width = first.width;
            for (; i <= last; ++i) {
                const SHighlightCell& next = cells[std::size_t(i)];
                if (next.width < 1 || next.fade != first.fade || width + next.width > kHighlightStretchWidth)
                    break;
                width += next.width;
            }
            visit(highlight, first, width);
        }
    }
}

// A sprite behind each stretch of the highlights, showing the pictures of
// their colours.
void PlaceHighlights(const std::vector<CTextHighlightModel>& highlights, const std::vector<SHighlightCell>& cells,
                     std::int64_t runHeight, std::int64_t y, int anchorX, int anchorY, const common::CRect& window,
                     CGlyphPlacer& placer, CHighlightPictures& pictures, bool textureSuspended,
                     SpriteSurfaceList& sprites)
{
    ForEachHighlightStretch(highlights, cells, [&](const CTextHighlightModel& highlight, const SHighlightCell& first,
                                                   std::int64_t width) {
        auto sprite = std::make_unique<CSpriteSurface>();
        sprite->textureSuspended = textureSuspended;
        if (!pictures.Show(*sprite, SaturateToInt(width), SaturateToInt(runHeight), highlight.red, highlight.green,
                           highlight.blue))
            return;
        placer.Apply(*sprite, CutGlyph(first.left, y, width, runHeight, anchorX, anchorY, window), first.fade);
        sprites.push_back(std::move(sprite));
    });
}

} // namespace

void ApplyGlyphBlender(CSpriteSurface& sprite, const CPartsModelBlender& blender, const SGlyphCut& cut, float fade)
{
    CGlyphPlacer(blender).Apply(sprite, cut, fade);
}

void CTextLineSprite::SetText(std::string_view text, std::string_view ruby, bool dashJoining, int characterTime,
                              int& cursor)
{
    ChangeText(text, ruby, dashJoining, characterTime, cursor);
    // Spare sprites serve this text only.
    m_spareGlyphs.clear();
    m_spareRubyGlyphs.clear();
    m_spareText.clear();
}

void CTextLineSprite::ChangeText(std::string_view text, std::string_view ruby, bool dashJoining, int characterTime,
                                 int& cursor)
{
    if (text == m_text && ruby == m_ruby && dashJoining == m_dashJoining && characterTime == m_characterTime &&
        cursor == m_startTime)
        return;
    m_mipmap = -1;
    if (text == "\n") {
        m_placed.reset();
        m_glyphs.clear();
        m_rubyGlyphs.clear();
        m_text = text;
        m_ruby.clear();
        Measure();
        return;
    }
    std::size_t kept = 0;
    // The sprites BuildGlyphSprites takes again are the glyphs' while there
    // are any, else the spare ones.
    const std::string& previous = m_glyphs.empty() ? m_spareText : m_text;
    BuildGlyphSprites(text, previous, m_glyphs, m_spareGlyphs, dashJoining, m_decoration.property, &kept);
    BuildGlyphSprites(ruby, {}, m_rubyGlyphs, m_spareRubyGlyphs, dashJoining, m_rubyDecoration.property, nullptr);
    // The glyphs before the first that changed stay where they were placed
    // (a list line taking the next item mostly changes its last digits):
    // only the others need placing, if the run's place is the same.
    if (m_placed) {
        m_placed->kept = kept;
        m_placed->whole &= kept < 64 ? (std::uint64_t(1) << kept) - 1 : ~std::uint64_t(0);
    }
    Measure();
    m_text = text;
    m_ruby = ruby;
    m_dashJoining = dashJoining;
    m_characterTime = characterTime;
    m_startTime = cursor;
    // Without a character time (most texts) there is nothing to count.
    m_endTime = characterTime == 0
                    ? cursor
                    : ClampTime(std::int64_t(cursor) + std::int64_t(characterTime) * CountCharacters(text));
    cursor = m_endTime;
}

void CTextLineSprite::Rebuild()
{
    // A new decoration moves every glyph.
    m_placed.reset();
    const std::string text = std::move(m_text);
    const std::string ruby = std::move(m_ruby);
    m_text.clear();
    m_ruby.clear();
    int cursor = m_startTime;
    SetText(text, ruby, m_dashJoining, m_characterTime, cursor);
}

void CTextLineSprite::SetDecoration(const CTextDecoration& decoration)
{
    if (decoration == m_decoration)
        return;
    m_decoration = decoration;
    Rebuild();
    Measure();
}

void CTextLineSprite::StartAgain(bool textureSuspended, const CTextDecoration& decoration,
                                 const CTextDecoration& rubyDecoration)
{
    // The glyphs of the same decorations keep their places for the next
    // SetText, which keeps those whose pictures stay.
    const bool sameLook = textureSuspended == m_textureSuspended && decoration == m_decoration &&
                          rubyDecoration == m_rubyDecoration;
    if (!sameLook) {
        m_placed.reset();
        m_decoration = decoration;
        m_rubyDecoration = rubyDecoration;
    }
    // The pictures the spare sprites show, while they are of these
    // decorations.
    m_spareText = sameLook && !m_glyphs.empty() ? std::move(m_text) : std::string();
    m_mipmap = -1;
    m_spareGlyphs = std::move(m_glyphs);
    m_spareRubyGlyphs = std::move(m_rubyGlyphs);
    m_glyphs.clear();
    m_rubyGlyphs.clear();
    m_highlightSprites.clear();
    m_highlights.clear();
    m_text.clear();
    m_ruby.clear();
    m_cell = 7;
    m_dashJoining = true;
    m_characterTime = 0;
    m_startTime = 0;
    m_endTime = 0;
    m_textureSuspended = textureSuspended;
    Measure();
}

void CTextLineSprite::SetRubyDecoration(const CTextDecoration& decoration)
{
    if (decoration == m_rubyDecoration)
        return;
    m_rubyDecoration = decoration;
    Rebuild();
    Measure();
}

bool CTextLineSprite::MayTakeAgain(const CSpriteSurface& sprite) const
{
    return !m_textureSuspended && !sprite.textureSuspended && sprite.IsAreaSet() && sprite.GetSprite();
}

bool CTextLineSprite::IsReusable(const CSpriteSurface& sprite, ISurface* page) const
{
    return MayTakeAgain(sprite) && sprite.GetSurface() == page;
}

std::unique_ptr<CSpriteSurface> CTextLineSprite::NewSprite() const
{
    auto sprite = std::make_unique<CSpriteSurface>();
    sprite->textureSuspended = m_textureSuspended;
    // A large text's pages are mostly for lines outside the view.
    sprite->textureWhenSeen = true;
    return sprite;
}

void CTextLineSprite::BuildGlyphSprites(std::string_view text, std::string_view previous,
                                        SpriteSurfaceList& sprites, SpriteSurfaceList& spare, bool dashJoining,
                                        const textsurface::CTextSurfaceProperty& property, std::size_t* kept)
{
    if (kept)
        *kept = 0;
    // Most runs have no ruby: nothing to build, nothing to keep.
    if (text.empty()) {
        sprites.clear();
        spare.clear();
        return;
    }
    // The sprites of the previous text that showed a character of the same
    // page are taken again, in their places: a line that changes keeps the
    // textures it has (and the list they are in).
    if (sprites.empty())
        sprites.swap(spare);
    spare.clear();
    // The scratch of this build: a line's worth comes from the stack.
    std::byte scratch[4096];
    std::pmr::monotonic_buffer_resource pool(scratch, sizeof scratch);
    const std::pmr::vector<std::string_view> characters = SplitCharacters(text, &pool);
    const std::size_t count = characters.size();
    if (count == 0) {
        sprites.clear();
        return;
    }
    // How many joined dashes start at each character (0 for others); with
    // no dash in the text (most texts), none.
    const bool anyDash = text.find(kLongDash) != std::string_view::npos;
    const bool dashes = dashJoining && anyDash;
    std::pmr::vector<std::size_t> dashRun(dashes ? count : 0, 0, &pool);
    std::pmr::vector<bool> joined(dashes ? count : 0, false, &pool);
    for (std::size_t i = 0; dashes && i < count;) {
        std::size_t j = i;
        while (j < count && characters[j] == kLongDash)
            ++j;
        if (j - i >= 2) {
            dashRun[i] = j - i;
            std::fill(joined.begin() + std::ptrdiff_t(i), joined.begin() + std::ptrdiff_t(j), true);
        }
        i = std::max(j, i + 1);
    }

    // The characters the previous text begins with as well keep their
    // sprites as they are, unasked (dashes aside, which may join others):
    // a list line taking the next item mostly changes its last digits. Not
    // on a page of before the atlas started again: those characters are
    // placed again, on the pages the other texts' sprites show, so that a
    // text's glyphs keep to the current pages (few textures, and the same
    // surfaces at the same places of the draw list frame after frame) and
    // let the old ones go.
    // The bytes both texts begin with are found once; a character is one
    // of those when it ends inside them (the characters are views of the
    // text).
    const std::size_t sameBytes = std::size_t(
        std::mismatch(text.begin(), text.begin() + std::ptrdiff_t(std::min(text.size(), previous.size())),
                      previous.begin())
            .first -
        text.begin());
    std::size_t same = 0;
    ISurface* currentPage = nullptr;
    for (; same < count && same < sprites.size(); ++same) {
        const std::string_view character = characters[same];
        const CSpriteSurface* sprite = sprites[same].get();
        ISurface* page = sprite ? sprite->GetSurface() : nullptr;
        if (std::size_t(character.data() - text.data()) + character.size() > sameBytes ||
            (anyDash && character == kLongDash) || !page || !MayTakeAgain(*sprite))
            break;
        if (page != currentPage) {
            if (!GetGlyphAtlas().IsCurrentPage(page))
                break;
            currentPage = page;
        }
    }

    // The characters after those by their codes (none for a joined dash,
    // and none at all without a renderer): entry k is character same + k.
    // Those the atlas has placed for the font before are found by their
    // codes alone; else each is asked for and placed.
    CGlyphAtlas& atlas = GetGlyphAtlas();
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    const std::size_t fresh = count - same;
    std::pmr::vector<std::uint32_t> codes(fresh, CGlyphAtlas::kNoCode, &pool);
    for (std::size_t k = 0; k < fresh && manager; ++k)
        if (!dashes || !joined[same + k])
            codes[k] = GlyphCharacterCode(characters[same + k]);
    const CGlyphAtlas::SFont font(manager ? manager->GetSerial() : 0, property);
    std::pmr::vector<CGlyphAtlas::SPlace> places(&pool);
    std::pmr::vector<ISurface*> surfaces(&pool);
    std::pmr::vector<ISurface*> glyphs(&pool);
    // Only characters the atlas has not placed yet need the factory.
    ISurfaceFactory* factory = nullptr;
    bool shared = manager && atlas.FindCharacters(font, codes, places);
    if (!shared) {
        factory = ::GetSurfaceFactory();
        AskGlyphs(manager, property, std::span(characters).subspan(same), codes, surfaces, glyphs);
        shared = atlas.Place(glyphs, factory, places);
        if (shared && manager)
            atlas.RememberCharacters(font, codes, glyphs);
    }
    // A character too large for the shared pages sends the run to packs of
    // its own.
    CSurfacePackList packs(kPackSize);
    const auto packDistinct = [&] {
        std::vector<ISurface*> distinct;
        std::copy_if(surfaces.begin(), surfaces.end(), std::back_inserter(distinct), [](ISurface* s) { return s; });
        return packs.Build(distinct, factory);
    };
    const bool packed = shared || packDistinct();
    if (factory)
        factory->Release();
    if (!packed) {
        sprites.clear();
    } else {
        // New places start empty; those past the text's end go.
        sprites.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            CGlyphAtlas::SPlace place;
            std::unique_ptr<CSpriteSurface>& slot = sprites[i];
            if (i < same) {
                // As a sprite taken again below, its picture unchanged.
                CSpriteSurface& sprite = *slot;
                sprite.SetShown(true);
                sprite.rotated = false;
                sprite.SetMipmap(false);
                if (kept)
                    ++*kept;
                continue;
            }
            if (shared && (place = places[i - same]).page && slot && IsReusable(*slot, place.page)) {
                CSpriteSurface& sprite = *slot;
                if (kept && *kept == i && sprite.GetArea() == place.area)
                    ++*kept;
                // As a new sprite would be before its first placement.
                sprite.SetShown(true);
                sprite.rotated = false;
                sprite.SetArea(place.area);
                sprite.SetMipmap(false);
                continue;
            }
            slot = NewSprite();
            if (ISurface* glyph = shared ? nullptr : glyphs[i - same]) {
                common::CPoint position;
                CSurfacePack* pack = packs.Find(glyph, position);
                place.page = pack ? pack->GetSurface() : nullptr;
                place.area = common::CRect(position.x, position.y, glyph->GetWidth(), glyph->GetHeight());
            }
            if (place.page) {
                CSpriteSurface& sprite = *slot;
                sprite.SetSurface(place.page);
                sprite.SetArea(place.area);
            }
        }
        if (dashes) {
            CTextDecoration decoration;
            decoration.property = property;
            for (std::size_t i = 0; i < count; ++i)
                if (dashRun[i])
                    BuildDashRun(sprites, i, dashRun[i], property, decoration.GetTextHeight());
        }
    }
    for (ISurface* glyph : surfaces)
        if (glyph)
            glyph->Release();
}

void CTextLineSprite::Measure()
{
    // The glyphs' widths and heights in one walk over them; the height is
    // the tallest's, at least the font's line height.
    std::int64_t width = m_glyphs.empty() ? 0 : std::int64_t(m_decoration.tracking) * std::int64_t(m_glyphs.size() - 1);
    std::int64_t height = m_decoration.GetTextHeight();
    for (const auto& sprite : m_glyphs) {
        width += sprite->GetWidth();
        height = std::max<std::int64_t>(height, sprite->GetHeight());
    }
    m_width = width;
    m_height = height;
    m_rubyWidth = MeasureRunWidth(m_rubyDecoration.tracking, m_rubyGlyphs);
}

void CTextLineSprite::ClearHighlights()
{
    m_highlightSprites.clear();
    m_highlights.clear();
}

float CTextLineSprite::FadeAt(double showTime, int elapsed) const
{
    if (m_characterTime < 1)
        return 1.0f;
    return float(std::clamp((double(elapsed) - showTime) * kFadeRate, 0.0, 1.0));
}

std::vector<SHighlightCell> CTextLineSprite::HighlightCells(std::int64_t x, int elapsed) const
{
    std::vector<SHighlightCell> cells;
    cells.reserve(m_glyphs.size());
    std::int64_t pen = x;
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        const std::int64_t width = m_glyphs[i]->GetWidth() + m_decoration.tracking;
        cells.push_back({pen, width, FadeAt(double(m_characterTime) * double(i) + m_startTime, elapsed)});
        pen += width;
    }
    return cells;
}

void CTextLineSprite::NeedHighlightPictures(std::int64_t runHeight, int elapsed, CHighlightPictures& pictures) const
{
    if (m_highlights.empty() || m_glyphs.empty())
        return;
    ForEachHighlightStretch(m_highlights, HighlightCells(0, elapsed),
                            [&](const CTextHighlightModel& highlight, const SHighlightCell&, std::int64_t width) {
                                pictures.Need(SaturateToInt(width), SaturateToInt(runHeight), highlight.red,
                                              highlight.green, highlight.blue);
                            });
}

bool CTextLineSprite::IsLastShown(int elapsed) const
{
    const double last = double(m_characterTime) * double(m_glyphs.size() - 1) + m_startTime;
    return FadeAt(last, elapsed) >= 1.0f;
}

void CTextLineSprite::ApplyText(std::int64_t runHeight, const CPartsModelBlender& blender, std::int64_t x,
                                std::int64_t y, int anchorX, int anchorY, const common::CRect& window, int elapsed,
                                CHighlightPictures* pictures)
{
    m_highlightSprites.clear();
    if (m_glyphs.empty()) {
        m_characterTime = 0;
        return;
    }
    bool allShown = true;
    std::int64_t pen = x;
    // Only the run's vertical place changed: every glyph stays as it is
    // but for its edges, and the kept projector takes the new place. The
    // look is the one kept, compared with the blender as it stands.
    const bool moveOnly = m_placed && m_characterTime < 1 && m_highlights.empty() &&
                          m_placed->runHeight == runHeight && m_placed->x == x && m_placed->y == y &&
                          m_placed->anchorX == anchorX && m_placed->anchorY == anchorY && m_placed->window == window &&
                          m_placed->alpha == blender.alpha && m_placed->shown == blender.shown &&
                          m_placed->look.IsLookOf(blender) && m_placed->projector.TakeLineMove(blender);
    std::optional<SSpriteLook> look;
    CGlyphPlacer placer(blender, moveOnly ? m_placed->look : look.emplace(blender),
                        moveOnly ? &m_placed->projector : nullptr);
    // Bits of the glyphs shown whole by the projector, which the next call
    // may move by their top alone; the height whose top was taken last.
    constexpr std::size_t kKeptWhole = 64;
    const std::size_t count = m_glyphs.size();
    const std::uint64_t allBits = count < kKeptWhole ? (std::uint64_t(1) << count) - 1 : ~std::uint64_t(0);
    // Every glyph moves by its edges: the loop below would leave all else
    // as it is, the kept bits too.
    if (moveOnly && count <= kKeptWhole && m_placed->whole == allBits &&
        placer.MoveWholeGlyphs(m_glyphs, y + runHeight, anchorY, window)) {
        m_characterTime = 0;
        return;
    }
    std::uint64_t whole = 0;
    bool edgesSet = false;
    std::int64_t edgesHeight = 0;
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        CSpriteSurface& glyph = *m_glyphs[i];
        const std::int64_t w = glyph.GetWidth();
        const std::int64_t h = glyph.GetHeight();
        const std::int64_t left = pen;
        pen += w + m_decoration.tracking;
        const std::uint64_t bit = i < kKeptWhole ? std::uint64_t(1) << i : 0;
        if (moveOnly && (m_placed->whole & bit)) {
            if (!edgesSet || h != edgesHeight) {
                edgesSet = placer.SetMoveY(CutTop(y + runHeight - h, anchorY, window));
                edgesHeight = h;
            }
            if (edgesSet) {
                placer.MoveEdges(glyph, int(h));
                whole |= bit;
                continue;
            }
        }
        // What follows takes another move.
        edgesSet = false;
        const SGlyphCut cut = CutGlyph(left, y + runHeight - h, w, h, anchorX, anchorY, window);
        const bool shownWhole = cut.shown && CGlyphPlacer::IsWhole(glyph, cut);
        if (moveOnly && i < m_placed->kept && placer.Move(glyph, cut)) {
            whole |= shownWhole ? bit : 0;
            continue;
        }
        const float fade = FadeAt(double(m_characterTime) * double(i) + m_startTime, elapsed);
        allShown = allShown && fade >= 1.0f;
        if (placer.Apply(glyph, cut, fade) && shownWhole)
            whole |= bit;
    }
    if (!m_highlights.empty()) {
        CHighlightPictures own;
        PlaceHighlights(m_highlights, HighlightCells(x, elapsed), runHeight, y, anchorX, anchorY, window, placer,
                        pictures ? *pictures : own, m_textureSuspended, m_highlightSprites);
        // New sprites have no mipmaps yet.
        m_mipmap = -1;
    }
    if (allShown)
        m_characterTime = 0;
    if (!allShown || !m_highlights.empty() || !placer.AllProjected()) {
        m_placed.reset();
    } else if (moveOnly) {
        // Everything else it keeps was compared equal above, and its
        // projector has taken the move.
        m_placed->whole = whole;
        m_placed->kept = SIZE_MAX;
    } else {
        m_placed.emplace(SPlaced{whole, SIZE_MAX, runHeight, x, y, anchorX, anchorY, window, blender.alpha,
                                 blender.shown, placer.GetLook(), placer.GetProjector()});
    }
}

void CTextLineSprite::PlaceRuby(const CPartsModelBlender& blender, std::int64_t x, std::int64_t y, int anchorX,
                                int anchorY, const common::CRect& window, int elapsed)
{
    const double slot = double(std::int64_t(m_endTime) - m_startTime) / double(m_rubyGlyphs.size());
    double pen = double(x) + double(GetWidth() - GetRubyWidth()) * 0.5;
    CGlyphPlacer placer(blender);
    for (std::size_t k = 0; k < m_rubyGlyphs.size(); ++k) {
        CSpriteSurface& glyph = *m_rubyGlyphs[k];
        const std::int64_t w = glyph.GetWidth();
        const std::int64_t h = glyph.GetHeight();
        const SGlyphCut cut = CutGlyph(std::int64_t(pen), y - h, w, h, anchorX, anchorY, window);
        placer.Apply(glyph, cut, FadeAt(slot * double(k) + m_startTime, elapsed));
        pen += double(w + m_rubyDecoration.tracking);
    }
}

namespace {

template <class Visit>
void ForEachSprite(const SpriteSurfaceList& a, const SpriteSurfaceList& b, const SpriteSurfaceList& c, Visit visit)
{
    for (const SpriteSurfaceList* list : {&a, &b, &c})
        for (const auto& sprite : *list)
            visit(*sprite);
}

} // namespace

void CTextLineSprite::AddToDrawList()
{
    // The list is looked up once for the run, not once for every glyph.
    ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList();
    if (!list)
        return;
    // Most runs have neither highlights nor ruby: an empty list of sprites
    // does not make room.
    for (const SpriteSurfaceList* sprites : {&m_highlightSprites, &m_glyphs, &m_rubyGlyphs}) {
        const std::size_t count = sprites->size();
        if (count == 0)
            continue;
        const std::unique_ptr<CSpriteSurface>* glyphs = sprites->data();
        list->AppendEach(count, [glyphs](std::size_t i) { return glyphs[i]->GetDrawnSprite(); });
    }
}

void CTextLineSprite::GiveMipmap(bool on)
{
    m_mipmap = int(on);
    ForEachSprite(m_glyphs, m_rubyGlyphs, m_highlightSprites, [on](CSpriteSurface& s) { s.SetMipmap(on); });
}

void CTextLineSprite::CollectSprites(std::vector<CSpriteSurface*>& list)
{
    ForEachSprite(m_glyphs, m_rubyGlyphs, m_highlightSprites, [&list](CSpriteSurface& s) { list.push_back(&s); });
}

bool CTextLineSprite::HitTest(float x, float y, bool alphaTest) const
{
    bool hit = false;
    ForEachSprite(m_glyphs, m_rubyGlyphs, m_highlightSprites,
                  [&](CSpriteSurface& s) { hit = hit || s.HitTest(x, y, alphaTest); });
    return hit;
}

void CTextLineSprite::SuspendTexture()
{
    m_textureSuspended = true;
    ForEachSprite(m_glyphs, m_rubyGlyphs, m_highlightSprites, [](CSpriteSurface& s) { s.SuspendTexture(); });
}

void CTextLineSprite::ResumeTexture()
{
    m_textureSuspended = false;
    ForEachSprite(m_glyphs, m_rubyGlyphs, m_highlightSprites, [](CSpriteSurface& s) { s.ResumeTexture(); });
}

} // namespace partsengine
