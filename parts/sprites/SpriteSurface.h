#pragma once

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/Graph.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/OriginMode.h"
#include "parts/core/PartsValues.h"
#include "parts/sprites/KeptSpriteQuad.h"
#include "parts/sprites/SpriteQuad.h"

#include <cstdint>
#include <memory>
#include <string>

namespace partsengine {

class CPartsModelBlender;
class IQuadProjector;

// What a blender gives an engine sprite besides its quad, alpha and
// visibility: colours, filters, clip, the alpha clipper's picture and the
// camera's view. Worked out once for sprites that share it (the glyphs of a
// text run) instead of once per sprite.
struct SSpriteLook {
    explicit SSpriteLook(const CPartsModelBlender& blender);

    // Equal to the bit (a zero's sign and a not-a-number's bits count).
    bool SameAs(const SSpriteLook& other) const;
    // SameAs(SSpriteLook(blender)), without building that look: a moved
    // list line asks every frame, and mostly hears yes.
    bool IsLookOf(const CPartsModelBlender& blender) const;

    std::uint8_t clip = 0;
    common::CRect clipRect;
    int colour[4] = {};
    int addColour[4] = {};
    int blendType = 0;
    int filter = 0;
    int tile = 0;
    float scale[2] = {};
    bool rotated = false;
    common::CSize viewSize;
    ririduri::CSprite* mask = nullptr;
};

// One engine sprite of a part sprite, with its source surface and the tools
// that fill it. Embedded by value in the sprites. Surfaces are shared with
// the CG cache until a pixel operation makes them private.
class CSpriteSurface {
    // What every frame reads of every sprite (the engine sprite, what it
    // was last given and, below, the own visibility and area) comes first,
    // on the sprite's first cache lines; what only a new quad needs last.

    // What the engine sprite was last given by ApplyBlender.
    struct SApplied {
        std::uint64_t stamp = 0;
        SPartsRect displayArea;
        int width = 0;
        int height = 0;
        int areaX = 0;
        int areaY = 0;
        bool areaSet = false;
        bool blenderShown = false;
        bool shown = false;
    };

    ririduri::CSprite* m_sprite = nullptr;
    SApplied m_applied;
    // The counter of whoever watches this sprite's changes (see
    // WatchChanges), or null.
    std::uint32_t* m_changes = nullptr;
    // The engine sprite's texture option as last set (a new engine sprite
    // starts without mipmaps); only SetMipmap writes it.
    bool m_mipmap = false;
    // The sprite's own visibility.
    bool m_shown = true;
    // The picture is the area inside a larger shared surface.
    bool m_areaSet = false;
    common::CRect m_area;

public:
    CSpriteSurface();
    ~CSpriteSurface();
    CSpriteSurface(const CSpriteSurface&) = delete;
    CSpriteSurface& operator=(const CSpriteSurface&) = delete;

    ririduri::CSprite* GetSprite() const { return m_sprite; }
    // The engine sprite's source surface, or null.
    ISurface* GetSurface() const;
    // 0 without an engine sprite; the area's size when area set is on;
    // else the surface's. Inline: every glyph asks for both every frame.
    int GetWidth() const { return m_sprite && m_areaSet ? m_area.size.cx : SurfaceWidth(); }
    int GetHeight() const { return m_sprite && m_areaSet ? m_area.size.cy : SurfaceHeight(); }

    // The sprite's own visibility.
    bool IsShown() const { return m_shown; }
    void SetShown(bool on)
    {
        m_shown = on;
        NoteChange();
    }
    // Whether the picture is the area inside a larger shared surface.
    bool IsAreaSet() const { return m_areaSet; }
    const common::CRect& GetArea() const { return m_area; }
    // The picture becomes that area of the surface.
    void SetArea(const common::CRect& area)
    {
        m_area = area;
        m_areaSet = true;
        NoteChange();
    }
    // The whole surface again; the area is kept for a later SetArea.
    void ClearArea()
    {
        m_areaSet = false;
        NoteChange();
    }

    // From now on every change of what this sprite shows or how it is
    // placed (the engine sprite, its surface, the visibility, the area, a
    // blender given or forgotten, the texture) bumps the counter; null
    // stops it. The watcher outlives the watch or ends it.
    void WatchChanges(std::uint32_t* counter) { m_changes = counter; }
    // The engine sprite holds a surface that has no size yet: a CG the
    // CG manager's worker has not filled. Its size changes without a call.
    bool IsLoading() const;

    // A new engine sprite in place of the old one (released).
    bool CreateSprite();
    void ReleaseSprite();
    // Creates the engine sprite when missing, holds the surface on it and
    // clears area set.
    bool SetSurface(ISurface* surface);
    // A fresh engine sprite with the surface: nothing of the previous
    // picture survives.
    bool RenewSurface(ISurface* surface);

    // The CG by name through the CG manager; the empty name releases the
    // engine sprite. A missing CG is logged.
    bool LoadCG(const std::string& name);
    // An image file by path, not logged.
    bool LoadCGFile(const std::string& path);
    // A surface the CG manager's worker fills.
    bool LoadCGAsync(const std::string& name);
    // The rectangle of the CG (or of the image file).
    bool LoadCGPart(const std::string& name, const common::CRect& rect, bool fromFile);
    // LoadCG or LoadCGFile, then the deformation (see Deform).
    bool LoadCGDeformed(const std::string& name, int deformation);
    bool LoadCGFileDeformed(const std::string& path, int deformation);

    // The rectangle of the surface (clipped to it in 64 bits: a negative x
    // or y shrinks the size by the overhang) copied into a new surface of
    // its kind, which renews the sprite. False when nothing is left.
    bool LoadSurfacePart(ISurface* source, const common::CRect& rect);
    // 0 none, 1 left to right, 2 top to bottom; every other number fails.
    bool Deform(int deformation);
    bool FlipHorizontal();
    bool FlipVertical();
    bool CreateFilled(int width, int height, int red, int green, int blue, int alpha);
    bool CreateColorSurface(int width, int height);
    // The picture replaced by a copy of it scaled to width x height, with
    // nearest-pixel or bilinear sampling; false for an empty size.
    bool StretchTo(int width, int height);
    bool StretchToBilinear(int width, int height);
    // An empty surface of the same kind and size, and one with a copy of
    // every pixel; null on failure. The caller owns the reference.
    ISurface* NewSurfaceLike(ISurface* surface) const;
    // An empty surface of the same kind as the given one, of another size.
    ISurface* NewSurfaceOfKind(ISurface* surface, int width, int height) const;
    ISurface* CloneSurface(ISurface* surface) const;
    // The source surface, replaced first by a private clone while anybody
    // else holds it.
    ISurface* GetWritableSurface();
    bool CaptureScreen();

    // Gives the engine sprite the blender's look and quad; a projector,
    // when given, places the quad in ProjectSpriteQuad's stead.
    void ApplyBlender(const CPartsModelBlender& blender, IQuadProjector* projector = nullptr);
    // The same with the blender's look worked out already: the blender
    // gives the quad, alpha and visibility.
    void ApplyBlender(const SSpriteLook& look, const CPartsModelBlender& blender, IQuadProjector* projector);
    // Whether the engine sprite holds what ApplyBlender would give it for a
    // blender of that stamp with that visibility and display area (the two
    // values a part's sprites change in the copy they are handed), the
    // picture's size and place and the own visibility unchanged since.
    // False after a blender with an alpha clipper or a projector.
    bool IsApplied(const CPartsModelBlender& blender, bool blenderShown, const SPartsRect& displayArea) const;
    // Something other than ApplyBlender changed the engine sprite.
    void ForgetApplied()
    {
        m_applied.stamp = 0;
        NoteChange();
    }
    // The engine sprite lets go of the clipper picture it was masked with.
    void ReleaseMask();
    // After ApplyBlender: whether the screen point hits the drawn quad and,
    // with the alpha test, a pixel whose alpha is not 0.
    bool HitTest(float x, float y, bool alphaTest) const;
    // When HitTest without the alpha test is the test of the drawn quad's
    // box (an unturned quad), that box; one that holds no point without a
    // picture. False for a turned quad, and for a picture still loading,
    // whose size changes without a call.
    bool GetHitBox(SQuadBox& box) const;

    void AddToDrawList();
    // The engine sprite when it can be seen (shown, with a surface, alpha
    // above 0): what AddToDrawList appends. Null otherwise. Inline: a
    // text's draw list asks for every glyph of every frame.
    ririduri::CSprite* GetDrawnSprite() const
    {
        if (!m_sprite || !m_sprite->shown || !m_sprite->GetSurface() || (m_sprite->alpha & 0xff) == 0)
            return nullptr;
        return m_sprite;
    }
    void SetMipmap(bool on);
    void SuspendTexture();
    void ResumeTexture();

    // Pixel operations in the sprite's pixel coordinates. False without a
    // surface or engine sprite, or when the clipped rectangle is empty.
    bool FillColor(int x, int y, int w, int h, int r, int g, int b);
    bool FillAlpha(int x, int y, int w, int h, int a);
    bool BlendFill(int x, int y, int w, int h, int r, int g, int b, int rate);
    bool FillColorAlpha(int x, int y, int w, int h, int r, int g, int b, int a);
    bool MultiplyAlpha(int x, int y, int w, int h, int a);
    bool CopyColor(int x, int y, ISurface* source, int w, int h);
    bool CopyPixels(int x, int y, ISurface* source, int w, int h);
    bool CopyAlpha(int x, int y, ISurface* source, int w, int h);
    bool AlphaBlend(int x, int y, ISurface* source, int w, int h);
    bool AlphaBlendKeepAlpha(int x, int y, ISurface* source, int w, int h);
    bool Greyscale(int x, int y, int w, int h);
    bool AddColor(int x, int y, int w, int h, int r, int g, int b);
    bool MultiplyColor(int x, int y, int w, int h, int r, int g, int b);
    bool DrawLine(int x0, int y0, int x1, int y1, int r, int g, int b);
    bool DrawAlphaLine(int x0, int y0, int x1, int y1, int a);
    bool BlurHorizontal(int x, int y, int w, int h, int radius);
    bool BlurVertical(int x, int y, int w, int h, int radius);

    // Copied from the blender's transform; selects the exact hit test.
    bool rotated = false;
    bool textureSuspended = false;
    // Given to each engine sprite made: its texture waits until it shows
    // in the view (ririduri::CSprite::textureWhenSeen).
    bool textureWhenSeen = false;

private:
    void NoteChange()
    {
        if (m_changes)
            ++*m_changes;
    }
    // The source surface's size; 0 without an engine sprite or surface.
    int SurfaceWidth() const;
    int SurfaceHeight() const;
    bool Stretch(int width, int height, bool bilinear);
    bool LoadCGFrom(const std::string& name, bool fromFile, bool logMissing);
    // The rectangle clipped to the sprite, or false when nothing is left.
    bool ClipToSprite(int x, int y, int w, int h, common::CRect& out) const;
    // The rectangle clipped to the sprite and to the source's size.
    bool ClipCopy(int x, int y, ISurface* source, int w, int h, common::CRect& out,
                  common::CPoint& sourceOffset) const;
    // Clips, makes the surface private and draws on the clipped rectangle
    // (surface, x, y, width, height) when the pixel operations exist.
    template <class Draw>
    bool DrawOnRect(int x, int y, int w, int h, Draw draw);
    // Changes each pixel (its four bytes) of the clipped rectangle.
    template <class Change>
    bool ChangePixels(int x, int y, int w, int h, Change change);
    using CopyOperation = void (IGraph::*)(ISurface*, int, int, ISurface*, int, int, int, int);
    bool Copy(int x, int y, ISurface* source, int w, int h, CopyOperation operation);
    using TintOperation = CopyOperation;
    bool Tint(int x, int y, int w, int h, int r, int g, int b, TintOperation operation);
    using BlurOperation = void (IGraph::*)(ISurface*, int, int, ISurface*, int, int, int, int, int);
    bool Blur(int x, int y, int w, int h, int radius, BlurOperation operation);
    // Clamps and clips a line; false when nothing is drawn.
    bool ClipLine(int& x0, int& y0, int& x1, int& y1) const;
    template <class Plot>
    bool WalkLine(int x0, int y0, int x1, int y1, Plot plot);
    bool Mirror(CopyOperation colour, CopyOperation alpha);

    // What the engine sprite's corners were last projected from; made when
    // they are first projected (most sprites of a scene never show a
    // picture, and are made and let go of by the thousand on every
    // parts-state load).
    std::unique_ptr<CKeptSpriteQuad> m_keptQuad;
    ISurfaceFactory* m_factory = nullptr;
    IGraph* m_graph = nullptr;
};

} // namespace partsengine
