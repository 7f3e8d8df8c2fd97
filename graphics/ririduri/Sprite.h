#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/DrawD3DPlugin.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/graphics/Surface.h"
#include "graphics/ririduri/Texture.h"

#include <cstddef>
#include <climits>
#include <cstdint>
#include <optional>

namespace ririduri {

struct SCorner {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

struct STexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

// One sprite vertex as the sprite pipeline reads it: clip position x, y and
// z, texture coordinates, and the w the position is divided by (with a
// zero beside it).
struct SSpriteVertex {
    float x, y, z;
    float u, v;
    float w, zero;
};
static_assert(sizeof(SSpriteVertex) == 28);
// The vertex writer stores x to u, and v with w, in one go each.
static_assert(offsetof(SSpriteVertex, u) == 12 && offsetof(SSpriteVertex, w) == offsetof(SSpriteVertex, v) + 4);

// The view rectangle as the vertex writer uses it: pixels to clip space.
struct SViewToClip {
    explicit SViewToClip(const common::CRect& view)
        : toClipX(2.0f / float(view.size.cx > 0 ? view.size.cx : 1)),
          toClipY(-2.0f / float(view.size.cy > 0 ? view.size.cy : 1)), offsetX(float(view.pos.x)),
          offsetY(float(view.pos.y))
    {
    }
    float toClipX, toClipY;
    float offsetX, offsetY;
};

// The values of a sprite's alpha clipper handed to the sprite draw.
struct SMaskValues {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width = 0, height = 0;
    float ratio = 0;
};

// A batch's sprite draw as handed to the engine. The engine keeps what it
// last bound, so a draw equal to the one before it (bit for bit) changes
// nothing there and is not handed over again.
struct SSpriteDrawSetup {
    std::uint32_t mulColour = 0, addColour = 0;
    std::int32_t blendType = 0;
    std::int32_t viewWidth = 0, viewHeight = 0;
    SMaskValues mask;
    float clipRect[4] = {};
    std::uint8_t textureAlpha = 0, yuv = 0, hasMask = 0, clip = 0;

    bool SameAs(const SSpriteDrawSetup& other) const;
};
// No padding: the bytes compared are the values.
static_assert(sizeof(SSpriteDrawSetup) == 5 * 4 + sizeof(SMaskValues) + 4 * 4 + 4);

class CSprite;

// What neighbouring sprites must share to be drawn in one batch (besides
// their textures and masks), and the two texture switches. The words lie
// together with no gaps, so that two sprites are compared in 16-byte
// blocks; they fill a sprite's first cache line and the start of its
// second.
struct SSpriteBatchState {
    // Red, green, blue multipliers and a fourth word that is compared but
    // not drawn.
    int colour[4] = {255, 255, 255, 255};
    // Red, green, blue added to the texel, and an alpha word.
    int addColour[4] = {0, 0, 0, 0};
    // The low byte is the multiplied colour's alpha.
    int alpha = 255;
    int blendType = 0;
    // 1: linear filtering; otherwise point sampling.
    int filter = 1;
    // 1: coordinates times the scale, and the texture wraps.
    int tile = 0;
    std::uint8_t yuv = 0;
    std::uint8_t clip = 0;
    // 1 asks for a texture with mipmaps.
    std::uint8_t textureOption = 0;
    std::uint8_t textureSuspended = 0;
    common::CRect clipRect;
};
static_assert(offsetof(SSpriteBatchState, yuv) == 48 && offsetof(SSpriteBatchState, clip) == 49 &&
              offsetof(SSpriteBatchState, clipRect) == 52 && sizeof(SSpriteBatchState) == 68);

// The rest of what the vertex walk reads of the state the parts engine
// writes.
struct SSpriteShape {
    // Shown in the message of a sprite that cannot have a texture.
    int z = 0;
    // The quadrilateral's corners after the sprite's projection; the
    // triangles drawn are corners 1, 2, 3 and 3, 2, 4.
    SCorner corners[4];
    // In pixels of the surface.
    STexCoord texCoords[4];
    // Texture-coordinate multipliers while tiling; the mask's size factors.
    float scale[2] = {1.0f, 1.0f};
    // The view the corners were projected for.
    common::CSize viewSize;
};

// What the draw list keeps in a sprite besides its state, on the sprite's
// second line after the clip rectangle: what the draw walk reads of every
// sprite (the texture and the mask, compared as one block, and the draw
// plug-in), and all that appending the sprite to a list reads of it but
// its alpha.
struct SSpriteLinks {
    ITexture* m_gpuTexture = nullptr;
    CSprite* m_mask = nullptr;
    IDrawD3DPlugin* m_drawPlugin = nullptr;
    ISurface* m_surface = nullptr;
    ISurface* m_textureSurface = nullptr;
    // Where the draw list that appended this sprite last put it (see
    // CDrawSpriteList::Refill); a copy starts unlisted.
    std::uint32_t m_listIndex = UINT32_MAX;
    std::uint8_t m_madeOption = 0;
    // The parts engine lists only shown sprites.
    std::uint8_t shown = 1;
    // The texture is made only once the sprite shows in the view (see
    // CDrawSpriteList::FillVertices); a sprite without one draws nothing.
    // Set for glyphs: a large text has many glyph pages, most of them for
    // lines outside the view (2,400 kanji at 128 pixels in a 640 x 64 view
    // made 267 page textures before their first frame, for two seen).
    std::uint8_t textureWhenSeen = 0;
};

// What only the vertex walk reads besides the shape (and the draw walk of a
// batch's head), beside it on the third line.
struct SSpriteVertexPlace {
    int m_firstVertex = 0;
    // The texture's size as multipliers.
    float m_toU = 1.0f;
    float m_toV = 1.0f;
};

// After the refcount and the batch words, the links end the second line;
// the vertex place and the shape fill the third and the fourth.
static_assert(sizeof(SSpriteLinks) == 48 && sizeof(SSpriteVertexPlace) + sizeof(SSpriteShape) == 128);

// What a copy for the saved list takes of a sprite's values: its drawing
// state, three whole cache lines (see CSpriteSnapshot). The projected
// corners stay behind: nothing reads a copy's (a copy masks no sprite).
struct alignas(64) SSpriteState {
    SSpriteBatchState batch;
    SSpriteShape shape;
};
static_assert(offsetof(SSpriteState, shape) == sizeof(SSpriteBatchState) && sizeof(SSpriteState) == 192);

// The references a copy for the saved list holds: its own to the mask, the
// draw plug-in and the surface, in the order a sprite keeps them (see
// CSprite::CopyTo).
struct SSpriteHeld {
    CSprite* mask = nullptr;
    IDrawD3DPlugin* drawPlugin = nullptr;
    ISurface* surface = nullptr;
};

// What the batch test compares, taken from a batch's head once, and the
// vertex writer of a view (see SpriteDrawing.h).
struct SSpriteBatchKey;
class CSpriteVertexWriter;

// One drawable quadrilateral. The parts engine makes sprites, writes their
// public fields and appends them to the current draw list in drawing
// order; the draw list makes the texture and writes the vertices. Counted
// (atomically), made with one reference. Starting on a cache line, a
// sprite keeps what the draw walk and the append to a list read in its
// first two lines, what the vertex walk reads in its first four, and the
// rest after them.
class alignas(64) CSprite final : public common::SuicideRefCounter<common::detail::EmptyClass>,
                                  public SSpriteBatchState,
                                  private SSpriteLinks,
                                  private SSpriteVertexPlace,
                                  public SSpriteShape {
public:
    CSprite() = default;
    // A copy for the saved list: the drawing state with its own references
    // to the mask, the surface and the draw plug-in, but no texture yet.
    CSprite(const CSprite& other);
    CSprite(const SSpriteState& state, const SSpriteHeld& held);
    CSprite& operator=(const CSprite&) = delete;
    // Sprites lie side by side in a pool (see CSpritePool).
    static void* operator new(std::size_t size);
    static void operator delete(void* sprite) noexcept;
    // Becomes such a copy, keeping a texture it made of the same surface.
    void CopyFrom(const SSpriteState& state, const SSpriteHeld& held);
    // Writes what a copy takes into state, past the caches when streamed
    // (see CSpriteSnapshot::SEntries), and holds its references in held
    // (the ones held holds already are kept, not taken again). Like the
    // other steps the draw list's walks take for every sprite, inline in
    // SpriteDrawing.h.
    inline void CopyTo(SSpriteState& state, SSpriteHeld& held, bool streamed) const;

    // Holds the new surface and drops the texture; the texture surface stays
    // so that an unchanged surface is found again.
    void SetSurface(ISurface* surface);
    void SetMask(CSprite* mask);
    void SetDrawPlugin(IDrawD3DPlugin* plugin);
    // Drops the texture and its surface and suspends texture making until
    // the parts engine clears textureSuspended.
    void ReleaseTexture();
    void ReleaseDrawPlugin();
    // Releases the mask, the surface, the draw plug-in and the texture.
    void DropReferences();

    // Corners divided by w (1 where w is 0) and scaled to pixels of the view
    // size, measured from its top left.
    void ProjectCorners();
    // True without a draw plug-in or when it built; otherwise tells the
    // user.
    bool BuildDrawPlugin();

    // Makes the texture when the surface or the option changed. False only
    // when the graph engine cannot make a texture (after telling the user)
    // or is missing.
    bool PrepareTexture(IGraphEngine* engine);
    // Whether PrepareTexture has anything to do: false while texture making
    // is suspended or nothing changed since the last attempt.
    bool TextureOutOfDate() const
    {
        // Most sprites keep their textures: the two tests that clear them
        // come first.
        return (m_textureSurface != m_surface || (m_madeOption != textureOption && m_gpuTexture)) &&
               !textureSuspended;
    }
    // Six vertices for corners 1, 2, 3, 3, 2, 4 at out[index]; without a
    // texture nothing is written and index stays.
    inline void WriteVertices(SSpriteVertex* out, int& index, const SViewToClip& view);
    // Whether the quadrilateral lies wholly beyond one edge of the view, by
    // more than half a pixel, every corner in front of the eye: drawn, it
    // would cover no pixel.
    bool ShowsNothingIn(const SViewToClip& view) const;
    // Whether this sprite draws with the same state as the batch head.
    inline bool SameBatch(const CSprite& head) const;
    // Binds the texture (and the mask's) and sets up the sprite draw, unless
    // it equals last, the draw set up before with nothing bound in between
    // but textures; last is then this batch's draw, or empty on failure.
    bool SetupBatch(IGraphEngine* engine, const common::CRect& view, std::optional<SSpriteDrawSetup>& last);

    CSprite* GetMask() const { return m_mask; }
    ISurface* GetSurface() const { return m_surface; }
    IDrawD3DPlugin* GetDrawPlugin() const { return m_drawPlugin; }
    CTexture* GetTexture() const { return m_texture; }
    ISurface* GetTextureSurface() const { return m_textureSurface; }
    int GetFirstVertex() const { return m_firstVertex; }

private:
    ~CSprite() override;

    // Holds value in field, releasing what field held.
    template <class T>
    static void HoldIn(T*& field, T* value)
    {
        if (field == value)
            return;
        if (value)
            value->AddRef();
        if (field)
            field->Release();
        field = value;
    }
    void Become(const SSpriteBatchState& batch, const SSpriteShape& shape, CSprite* mask, ISurface* surface,
                IDrawD3DPlugin* drawPlugin);

    friend struct SSpriteBatchKey;
    friend class CSpriteVertexWriter;
    friend class CDrawSpriteList;

    bool SetupMask(const common::CPoint& offset, SMaskValues& values) const;
    void DropTexture();
    // Takes over the caller's reference.
    void SetTexture(CTexture* texture);

    // Read only at a batch's head and when the texture changes.
    CTexture* m_texture = nullptr;

public:
    using SSpriteLinks::shown;
    using SSpriteLinks::textureWhenSeen;
    // Written by ProjectCorners: pixel positions in the view.
    SCorner projected[4];
};

// Whether a surface may become a texture: false for none (telling the
// user); a side above 2048 pixels is told once per process and allowed.
bool CheckTextureSurface(ISurface* surface);
// Whether the message of a side above 2048 pixels has been shown.
bool WasLargeTextureReported();

} // namespace ririduri
