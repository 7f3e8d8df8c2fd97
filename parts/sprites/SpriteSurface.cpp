/*
 * Owns an engine sprite and manages the surface it shows: creating, cutting, flipping, stretching
 * and cloning surfaces, then placing and colouring the sprite from a blender. New surfaces reach
 * the sprite through SetSurface, which also drops the area set on the old one. ApplyBlender writes
 * the look, texture rectangle and corners into the sprite, and HitTest and GetHitBox read those
 * corners back, so they answer for the last applied state. A record of what was applied and a kept
 * quad save repeated work, and both must be invalidated whenever the sprite stops matching them.
 */
#include "parts/sprites/SpriteSurface.h"

#include "parts/sprites/SpriteQuad.h"

#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/Sprite.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/PartsMatrix.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/core/ViewMetrics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace partsengine {

namespace {

int ClampByte(int value) { return std::clamp(value, 0, 255); }

// Holders of a surface other than the engine sprite: its source and its
// texture's surface, which may be the same one.
int OtherHolders(const ririduri::CSprite& sprite, ISurface* surface)
{
    // The count comes from AddRef's return less the reference just taken. If the sprite and its
    // texture are the only holders, AddRef gives 3, count is 2, own is 2 and the result is 0.
    const int count = surface->AddRef() - 1;
    surface->Release();
    const int own = 1 + (sprite.GetTextureSurface() == surface ? 1 : 0);
    return count - own;
}

// A one-dimensional clip in 64 bits: a negative size extends from the start
// backwards; the result lies within 0..limit.
bool ClipSpan(std::int64_t start, std::int64_t size, std::int64_t limit, int& outStart, int& outSize)
{
    // Start 10 with size -4 becomes start 6 with size 4.
    if (size < 0) {
        start += size;
        size = -size;
    }
    const std::int64_t first = std::clamp<std::int64_t>(start, 0, limit);
    // Start -3 with size 10 and limit 5 covers -3 to 7 and is cut to 0 to 5. In 32 bits, the sum
    // of two large ints could overflow.
    const std::int64_t last = std::clamp<std::int64_t>(start + size, 0, limit);
    // An empty result leaves the outputs untouched.
    if (last <= first)
        return false;
    outStart = int(first);
    outSize = int(last - first);
    return true;
}

} // namespace

CSpriteSurface::CSpriteSurface()
    : m_factory(::GetSurfaceFactory()), m_graph(graph::GetGraph())
{
}

// Gives back the factory reference obtained in the constructor; the graph is not released here.
CSpriteSurface::~CSpriteSurface()
{
    ReleaseSprite();
    if (m_factory)
        m_factory->Release();
}

// Null both without a sprite and with a sprite that has no surface, so callers need only one
// check.
ISurface* CSpriteSurface::GetSurface() const { return m_sprite ? m_sprite->GetSurface() : nullptr; }

int CSpriteSurface::SurfaceWidth() const
{
    ISurface* surface = GetSurface();
    return surface ? surface->GetWidth() : 0;
}

int CSpriteSurface::SurfaceHeight() const
{
    ISurface* surface = GetSurface();
    return surface ? surface->GetHeight() : 0;
}

// Replaces the engine sprite with a fresh one that has no surface yet, carrying over the texture
// settings held by this object.
bool CSpriteSurface::CreateSprite()
{
    ReleaseSprite();
    m_applied.stamp = 0;
    NoteChange();
    m_sprite = new ririduri::CSprite();
    m_sprite->textureWhenSeen = textureWhenSeen;
    // Mirrors the sprite's option so that SetMipmap can compare without touching the sprite.
    m_mipmap = m_sprite->textureOption != 0;
    // The new sprite's corner arrays are not filled in yet. If the kept quad still matched,
    // ApplyBlender would skip the projection and leave them that way.
    if (m_keptQuad)
        m_keptQuad->Forget();
    if (textureSuspended)
        m_sprite->ReleaseTexture();
    return true;
}

void CSpriteSurface::ReleaseSprite()
{
    // Stamp 0 means nothing is applied: IsApplied refuses it, so the blender has to be applied
    // again.
    m_applied.stamp = 0;
    if (m_sprite) {
        m_sprite->Release();
        m_sprite = nullptr;
    }
    // Hiding belongs to the released sprite; its successor starts out shown.
    m_shown = true;
    NoteChange();
}

// Makes a sprite on first use. Callers release their own reference right after this call, so the
// surface then lives through the sprite.
bool CSpriteSurface::SetSurface(ISurface* surface)
{
    if (!m_sprite)
        CreateSprite();
    m_sprite->SetSurface(surface);
    // The area described a rectangle of the previous surface. The applied stamp can stay, because
    // IsApplied compares the area and size itself.
    m_areaSet = false;
    NoteChange();
    return true;
}

// Unlike SetSurface, this also replaces the engine sprite, resetting its state. The caller must
// hold a reference to the surface: the old sprite is released before the new one takes it.
bool CSpriteSurface::RenewSurface(ISurface* surface)
{
    CreateSprite();
    return SetSurface(surface);
}

bool CSpriteSurface::LoadSurfacePart(ISurface* source, const common::CRect& rect)
{
    if (!source || !m_factory || !m_graph)
        return false;
    // For a source 100 wide, a rectangle with x -5 and width 20 gives x 0 and w 15.
    int x = 0, y = 0, w = 0, h = 0;
    // Only a positive size names something; a negative x or y cuts the
    // overhang off the size.
    if (rect.size.cx <= 0 || rect.size.cy <= 0 ||
        !ClipSpan(rect.pos.x, rect.size.cx, source->GetWidth(), x, w) ||
        !ClipSpan(rect.pos.y, rect.size.cy, source->GetHeight(), y, h))
        return false;
    ISurface* part = NewSurfaceOfKind(source, w, h);
    if (!part)
        return false;
    // The copy has to finish before RenewSurface, which releases the current sprite, and source
    // may be that sprite's surface.
    m_graph->CopyWithAlpha(part, 0, 0, source, x, y, w, h);
    RenewSurface(part);
    part->Release();
    return true;
}

bool CSpriteSurface::Deform(int deformation)
{
    // An unknown value returns false and leaves the surface as it is.
    switch (deformation) {
    case 0: return true;
    case 1: return FlipHorizontal();
    case 2: return FlipVertical();
    default: return false;
    }
}

// Colour and alpha are copied in two passes into a new surface of the same kind; the member
// pointers choose the axis and must both name the same one.
bool CSpriteSurface::Mirror(CopyOperation colour, CopyOperation alpha)
{
    ISurface* surface = GetSurface();
    // Without a surface this returns null, so the test below covers that case too.
    ISurface* mirrored = NewSurfaceLike(surface);
    if (!mirrored || !m_graph) {
        if (mirrored)
            mirrored->Release();
        return false;
    }
    const int w = surface->GetWidth();
    const int h = surface->GetHeight();
    (m_graph->*colour)(mirrored, 0, 0, surface, 0, 0, w, h);
    (m_graph->*alpha)(mirrored, 0, 0, surface, 0, 0, w, h);
    SetSurface(mirrored);
    mirrored->Release();
    return true;
}

bool CSpriteSurface::FlipHorizontal() { return Mirror(&IGraph::CopyFlipX, &IGraph::CopyAlphaFlipX); }

bool CSpriteSurface::FlipVertical() { return Mirror(&IGraph::CopyFlipY, &IGraph::CopyAlphaFlipY); }

// The sprite keeps its current surface unless the new one could be created. Colour values outside
// a byte are clamped, so 300 fills as 255.
bool CSpriteSurface::CreateFilled(int width, int height, int red, int green, int blue, int alpha)
{
    if (width < 1 || height < 1 || !m_factory)
        return false;
    ISurface* surface = m_factory->Create(width, height, 32);
    if (!surface)
        return false;
    if (m_graph)
        m_graph->FillColorAlpha(surface, 0, 0, width, height, ClampByte(red), ClampByte(green), ClampByte(blue),
                                ClampByte(alpha));
    SetSurface(surface);
    surface->Release();
    return true;
}

// The surface has no alpha channel, so the hit test treats each of its pixels as opaque. Its
// pixels are not written here; CaptureScreen fills them itself.
bool CSpriteSurface::CreateColorSurface(int width, int height)
{
    if (width < 1 || height < 1 || !m_factory)
        return false;
    ISurface* surface = m_factory->CreateColorOnly(width, height, 32);
    if (!surface)
        return false;
    SetSurface(surface);
    surface->Release();
    return true;
}

ISurface* CSpriteSurface::NewSurfaceLike(ISurface* surface) const
{
    return surface ? NewSurfaceOfKind(surface, surface->GetWidth(), surface->GetHeight()) : nullptr;
}

// Picks the factory call by the channels the given surface has, so that copies neither gain nor
// lose one. A surface with neither gives null. The caller owns the returned reference.
ISurface* CSpriteSurface::NewSurfaceOfKind(ISurface* surface, int w, int h) const
{
    if (!surface || !m_factory)
        return nullptr;
    if (surface->HasColor() && surface->HasAlpha())
        return m_factory->Create(w, h, 32);
    if (surface->HasColor())
        return m_factory->CreateColorOnly(w, h, 32);
    if (surface->HasAlpha())
        return m_factory->CreateAlphaOnly(w, h);
    return nullptr;
}

bool CSpriteSurface::Stretch(int width, int height, bool bilinear)
{
    ISurface* surface = GetSurface();
    if (width < 1 || height < 1 || !m_graph)
        return false;
    ISurface* stretched = NewSurfaceOfKind(surface, width, height);
    if (!stretched)
        return false;
    // Reading starts at the area's corner when one is set. SetSurface then drops the area, so the
    // result is shown from its own (0, 0).
    const float sx = float(m_areaSet ? m_area.pos.x : 0);
    const float sy = float(m_areaSet ? m_area.pos.y : 0);
    const float sw = float(GetWidth());
    const float sh = float(GetHeight());
    if (bilinear)
        m_graph->StretchBilinear(stretched, 0.0f, 0.0f, float(width), float(height), surface, sx, sy, sw, sh);
    else
        m_graph->Stretch(stretched, 0, 0, width, height, surface, sx, sy, sw, sh);
    SetSurface(stretched);
    stretched->Release();
    return true;
}

bool CSpriteSurface::StretchTo(int width, int height) { return Stretch(width, height, false); }

bool CSpriteSurface::StretchToBilinear(int width, int height) { return Stretch(width, height, true); }

ISurface* CSpriteSurface::CloneSurface(ISurface* surface) const
{
    ISurface* clone = NewSurfaceLike(surface);
    if (!clone)
        return nullptr;
    // Whole rows, padding included: every byte the source holds.
    const int rowBytes = surface->GetWidth() * 4;
    // Each row is looked up by its own address on both sides, so the two surfaces may space their
    // rows differently.
    for (int y = 0; y < surface->GetHeight(); ++y)
        std::copy_n(surface->GetPixelAddress(0, y), rowBytes, clone->GetPixelAddress(0, y));
    return clone;
}

// Copy on write: a surface that others also hold is cloned first, so that changing the pixels does
// not alter their picture. The returned pointer carries no reference for the caller to release.
ISurface* CSpriteSurface::GetWritableSurface()
{
    ISurface* surface = GetSurface();
    if (!surface)
        return nullptr;
    if (OtherHolders(*m_sprite, surface) > 0) {
        ISurface* clone = CloneSurface(surface);
        if (!clone)
            return nullptr;
        // The sprite keeps its place inside the clone.
        const bool keepArea = m_areaSet;
        SetSurface(clone);
        // SetSurface has just cleared this flag. The clone has the same size, so the old area
        // still fits it.
        m_areaSet = keepArea;
        clone->Release();
        return clone;
    }
    // The texture is made again from the pixels about to change.
    m_sprite->SetSurface(surface);
    // The line above calls the engine sprite's own SetSurface, which bypasses this class's: the
    // area stays set, but the change has to be noted here.
    NoteChange();
    return surface;
}

// Draws the scene into a new surface of the view's size. The sprite is hidden meanwhile so that it
// does not appear in its own picture.
bool CSpriteSurface::CaptureScreen()
{
    const SViewSize view = GetViewSize();
    if (!CreateColorSurface(view.width, view.height))
        return false;
    ISurface* surface = GetSurface();
    if (m_graph)
        m_graph->FillColorAlpha(surface, 0, 0, view.width, view.height, 0, 0, 0, 0);
    m_shown = false;
    m_sprite->shown = 0;
    // The sprite's visibility was written directly, without a blender, so the applied record no
    // longer describes it.
    m_applied.stamp = 0;
    NoteChange();
    // After a failed capture the sprite stays hidden.
    if (!CaptureSceneToSurface(surface))
        return false;
    // Set again after the capture so that the texture is made from the captured pixels, not from
    // the blank fill.
    m_sprite->SetSurface(surface);
    m_shown = true;
    m_sprite->shown = 1;
    NoteChange();
    return true;
}

// Gathers the blender values that do not depend on the picture. Alpha, visibility and display area
// are left out: ApplyBlender reads them from the blender each time, so one look can serve blenders
// that differ only in those. The mask is kept as a plain pointer, without a reference taken here.
SSpriteLook::SSpriteLook(const CPartsModelBlender& blender)
    : clip(blender.clipEnabled ? 1 : 0),
      clipRect(blender.clip.x, blender.clip.y, blender.clip.width, blender.clip.height),
      colour{ClampByte(blender.multiplyColor.r), ClampByte(blender.multiplyColor.g),
             ClampByte(blender.multiplyColor.b), 255},
      addColour{ClampByte(blender.addColor.r), ClampByte(blender.addColor.g), ClampByte(blender.addColor.b), 0},
      blendType(blender.drawFilter),
      filter(blender.textureFiltering),
      tile(blender.textureAddressing),
      scale{blender.transform.scaleX, blender.transform.scaleY},
      rotated(blender.transform.rotated)
{
    const CProjection& projection = blender.GetProjection();
    viewSize = common::CSize(projection.GetWidth(), projection.GetHeight());
    IAlphaClipperPart* clipper = blender.GetAlphaClipper();
    mask = clipper ? clipper->GetAlphaClipperSprite() : nullptr;
}

// The scale is compared by its bits, so 0.0 and -0.0 count as different. IsLookOf does the same to
// give the same answer. A field added to the look has to be added to the constructor and to both
// comparisons.
bool SSpriteLook::SameAs(const SSpriteLook& other) const
{
    return clip == other.clip && clipRect == other.clipRect &&
           std::memcmp(colour, other.colour, sizeof colour) == 0 &&
           std::memcmp(addColour, other.addColour, sizeof addColour) == 0 && blendType == other.blendType &&
           filter == other.filter && tile == other.tile && std::memcmp(scale, other.scale, sizeof scale) == 0 &&
           rotated == other.rotated && viewSize == other.viewSize && mask == other.mask;
}

namespace {

// Whether the look's first three channels are the colour's, each clamped to
// a byte as the look makes them.
bool IsClampedColour(const int (&channels)[4], const SPartsColor& colour)
{
    return channels[0] == ClampByte(colour.r) && channels[1] == ClampByte(colour.g) &&
           channels[2] == ClampByte(colour.b);
}

// The same for channels inside the byte range (nearly all), which compare
// as they stand, in line; the others are clamped by a call.
inline bool IsColour(const int (&channels)[4], const SPartsColor& colour)
{
    // A red of 300 is stored as 255: the direct comparison fails, and the clamped one then finds
    // them equal.
    return (channels[0] == colour.r && channels[1] == colour.g && channels[2] == colour.b) ||
           IsClampedColour(channels, colour);
}

} // namespace

// Gives the answer of building a look from the blender and calling SameAs, but without building
// it, and stops at the first difference.
bool SSpriteLook::IsLookOf(const CPartsModelBlender& blender) const
{
    // Each value as the constructor makes it; the fourth colour channels
    // are the same in every look.
    if (clip != (blender.clipEnabled ? 1 : 0) ||
        clipRect != common::CRect(blender.clip.x, blender.clip.y, blender.clip.width, blender.clip.height) ||
        !IsColour(colour, blender.multiplyColor) || !IsColour(addColour, blender.addColor) ||
        blendType != blender.drawFilter || filter != blender.textureFiltering || tile != blender.textureAddressing ||
        std::bit_cast<std::uint32_t>(scale[0]) != std::bit_cast<std::uint32_t>(blender.transform.scaleX) ||
        std::bit_cast<std::uint32_t>(scale[1]) != std::bit_cast<std::uint32_t>(blender.transform.scaleY) ||
        rotated != blender.transform.rotated)
        return false;
    // The projection and the clipper are asked only once all the plain fields agree.
    const CProjection& projection = blender.GetProjection();
    IAlphaClipperPart* clipper = blender.GetAlphaClipper();
    return viewSize == common::CSize(projection.GetWidth(), projection.GetHeight()) &&
           mask == (clipper ? clipper->GetAlphaClipperSprite() : nullptr);
}

// Builds the look, applies it and then records the inputs for IsApplied. The record comes last
// because the overload called here clears the stamp.
void CSpriteSurface::ApplyBlender(const CPartsModelBlender& blender, IQuadProjector* projector)
{
    m_applied.stamp = 0;
    if (!m_sprite)
        return;
    ApplyBlender(SSpriteLook(blender), blender, projector);
    // A clipper's picture and a projector's placing are not named by the
    // stamp.
    if (!projector && !blender.GetAlphaClipper())
        m_applied = {blender.GetStamp(), blender.displayArea, GetWidth(), GetHeight(), m_area.pos.x, m_area.pos.y,
                     m_areaSet, blender.shown, m_shown};
}

// A surface with a zero width or height counts as still loading; having no surface at all does
// not.
bool CSpriteSurface::IsLoading() const
{
    ISurface* surface = GetSurface();
    return surface && (surface->GetWidth() == 0 || surface->GetHeight() == 0);
}

// Visibility and display area come from the caller and may differ from what the blender holds now.
// Area, size and m_shown are compared as well, because they belong to this object and can change
// while the blender's stamp stays the same.
bool CSpriteSurface::IsApplied(const CPartsModelBlender& blender, bool blenderShown,
                               const SPartsRect& displayArea) const
{
    const SApplied& a = m_applied;
    return a.stamp != 0 && m_sprite && a.stamp == blender.GetStamp() && a.blenderShown == blenderShown &&
           a.shown == m_shown && a.displayArea == displayArea && a.areaSet == m_areaSet &&
           (!m_areaSet || (a.areaX == m_area.pos.x && a.areaY == m_area.pos.y)) && a.width == GetWidth() &&
           a.height == GetHeight();
}

void CSpriteSurface::ApplyBlender(const SSpriteLook& look, const CPartsModelBlender& blender,
                                  IQuadProjector* projector)
{
    // Cleared here too, so that a caller who passes a ready look never leaves an older record that
    // seems to match.
    m_applied.stamp = 0;
    if (!m_sprite)
        return;
    NoteChange();
    ririduri::CSprite& sprite = *m_sprite;
    // All that is read comes first: the compiler cannot tell the engine
    // sprite's fields from the look's, the blender's and this one's, and
    // would read them again after every store (every glyph comes here).
    const int sourceWidth = GetWidth();
    const int sourceHeight = GetHeight();
    const int areaX = m_areaSet ? m_area.pos.x : 0;
    const int areaY = m_areaSet ? m_area.pos.y : 0;
    const SPartsRect shownArea = blender.displayArea;
    const int alpha = blender.alpha;
    const std::uint8_t visible = m_shown && blender.shown ? 1 : 0;
    // The alpha clipper's picture masks this one; a sprite never masks
    // itself.
    ririduri::CSprite* const mask = look.mask != m_sprite ? look.mask : nullptr;
    // The texture rectangle, in 64 bits so that no area from a script can
    // overflow it.
    std::int64_t left = 0, top = 0, width = sourceWidth, height = sourceHeight;
    // A display area without positive size, or one that starts beyond the source, is ignored and
    // the whole picture is shown. For a source 100 wide, x 80 with width 50 gives left 80 and
    // width 20.
    if (shownArea.width > 0 && shownArea.height > 0 && shownArea.x < sourceWidth && shownArea.y < sourceHeight) {
        left = std::max(shownArea.x, 0);
        top = std::max(shownArea.y, 0);
        width = std::min<std::int64_t>(shownArea.width, sourceWidth - left);
        height = std::min<std::int64_t>(shownArea.height, sourceHeight - top);
    }
    // The display area counts from the set area's corner: left 80 in an area at x 32 gives u 112.
    const float u = float(left + areaX);
    const float v = float(top + areaY);

    sprite.clip = look.clip;
    sprite.clipRect = look.clipRect;
    // Fixed-size copies, which the compiler inlines.
    std::memcpy(sprite.colour, look.colour, sizeof sprite.colour);
    std::memcpy(sprite.addColour, look.addColour, sizeof sprite.addColour);
    sprite.blendType = look.blendType;
    sprite.filter = look.filter;
    sprite.tile = look.tile;
    sprite.alpha = alpha;
    std::memcpy(sprite.scale, look.scale, sizeof sprite.scale);
    sprite.shown = visible;
    sprite.viewSize = look.viewSize;
    // Kept in this object as well: it tells HitTest whether the box is enough or the triangles are
    // needed, and GetHitBox whether it can answer.
    rotated = look.rotated;
    // The engine sprite is only told about a mask when it differs from the one it has.
    if (sprite.GetMask() != mask)
        sprite.SetMask(mask);
    // The pixel corners are the quad's (what the sprite's own projection
    // would give, placed on pixels); the hit test reads them.
    if (projector) {
        // The projector places the quad from what it shares with others:
        // the kept inputs would not name all of it.
        if (m_keptQuad)
            m_keptQuad->Forget();
        projector->Project(blender, int(width), int(height), u, v, sprite.projected, sprite.texCoords,
                           sprite.corners);
        return;
    }
    // A part that stays where it is keeps its corners.
    if (!m_keptQuad)
        m_keptQuad = std::make_unique<CKeptSpriteQuad>();
    // False means the inputs are those of the last projection, so the sprite's arrays are still
    // right. This holds only if whatever else replaces those arrays, a new sprite or a projector,
    // also calls Forget.
    if (!m_keptQuad->Refresh(blender, int(width), int(height), u, v))
        return;
    SSpriteQuad quad;
    ProjectSpriteQuad(blender, int(width), int(height), u, v, quad, sprite.corners);
    std::memcpy(sprite.texCoords, quad.texture, sizeof sprite.texCoords);
    // These are the pixel corners after the division by w, while sprite.corners received the clip
    // corners directly from the projection.
    std::memcpy(sprite.projected, quad.corners, sizeof sprite.projected);
}

namespace {

// The alpha of the surface's pixel at the texture position: wrapped while
// tiling, else cut to the surface. A surface without alpha is opaque.
bool IsOpaqueAt(ISurface* surface, double u, double v, bool tile)
{
    if (!surface->HasAlpha())
        return true;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    auto index = [tile](double t, int size) {
        // Rounding down keeps positions left of the picture apart: -0.5 becomes -1, which wraps to
        // 9 for size 10 when tiling and is cut to 0 otherwise. A plain cast would give 0 in both
        // cases.
        std::int64_t i = std::int64_t(std::floor(t));
        if (tile)
            i = ((i % size) + size) % size;
        return int(std::clamp<std::int64_t>(i, 0, size - 1));
    };
    // The fourth byte of the pixel is its alpha; anything above 0 counts as a hit, however faint.
    return surface->GetPixelAddress(index(u, width), index(v, height))[3] != 0;
}

} // namespace

// Tests against the corners the last ApplyBlender left in the sprite, so the point must be in the
// same view pixels as those.
bool CSpriteSurface::HitTest(float x, float y, bool alphaTest) const
{
    ISurface* surface = GetSurface();
    if (!m_sprite || !surface)
        return false;
    const ririduri::CSprite& sprite = *m_sprite;
    SSpriteQuad quad;
    std::copy(std::begin(sprite.projected), std::end(sprite.projected), quad.corners);
    std::copy(std::begin(sprite.texCoords), std::end(sprite.texCoords), quad.texture);
    double u = 0.0, v = 0.0;
    // Without an alpha test no texture position is requested, which spares the interpolation.
    if (!LocateInQuad(quad, rotated, x, y, alphaTest ? &u : nullptr, alphaTest ? &v : nullptr))
        return false;
    if (!alphaTest)
        return true;
    const bool tile = sprite.tile == 1;
    // Tiling repeats the picture over the scaled span.
    if (tile && !rotated) {
        // With a texture start of 0 and a scale of 2, position 30 becomes 60, which IsOpaqueAt
        // wraps to 20 in a picture 40 wide.
        u = quad.texture[0].u + (u - quad.texture[0].u) * sprite.scale[0];
        v = quad.texture[0].v + (v - quad.texture[0].v) * sprite.scale[1];
    }
    return IsOpaqueAt(surface, u, v, tile);
}

// False means a box cannot settle the hit test, because the quad is rotated or the surface is
// loading. With nothing to hit it returns true and an empty box, which contains no point.
bool CSpriteSurface::GetHitBox(SQuadBox& box) const
{
    if (rotated || IsLoading())
        return false;
    box = m_sprite && GetSurface() ? BoxOfCorners(m_sprite->projected) : SQuadBox();
    return true;
}

void CSpriteSurface::AddToDrawList()
{
    // The list is asked only for a sprite that is drawn.
    ririduri::CSprite* drawn = GetDrawnSprite();
    if (!drawn)
        return;
    // Without a current list the sprite is simply not queued.
    if (ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList())
        list->Append(drawn);
}

void CSpriteSurface::ReleaseMask()
{
    if (m_sprite) {
        m_sprite->SetMask(nullptr);
        // The sprite no longer matches what was applied, so the record must go; otherwise an
        // unchanged blender could seem applied while its mask is missing.
        ForgetApplied();
    }
}

void CSpriteSurface::SetMipmap(bool on)
{
    // Asked every frame: the engine sprite is neither read nor written
    // unless the option changes.
    if (m_sprite && m_mipmap != on) {
        m_sprite->textureOption = on ? 1 : 0;
        m_mipmap = on;
        NoteChange();
    }
}

void CSpriteSurface::SuspendTexture()
{
    // The flag outlives the engine sprite: CreateSprite reads it and releases the texture of a
    // replacement as well.
    textureSuspended = true;
    if (m_sprite)
        m_sprite->ReleaseTexture();
    NoteChange();
}

void CSpriteSurface::ResumeTexture()
{
    textureSuspended = false;
    // Only lifts the suspension; no texture is made here.
    if (m_sprite)
        m_sprite->textureSuspended = 0;
    NoteChange();
}

} // namespace partsengine
