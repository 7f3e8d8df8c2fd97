#pragma once

// The steps the draw list's walks take for every sprite, inline in the
// walks: the vertex walk's copy for the saved list and vertices, the draw
// walk's batch test. Included where they are called.

#include "graphics/ririduri/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ririduri {

namespace spritedrawing {

// Four floats worked on at once (the shuffles are the form GCC and Clang
// both know).
typedef float Lanes __attribute__((vector_size(16)));
static_assert(sizeof(SCorner) == sizeof(Lanes) && sizeof(STexCoord) * 2 == sizeof(Lanes));

// Sixteen bytes compared at once.
typedef long long Block __attribute__((vector_size(16)));

inline Block LoadBlock(const void* bytes)
{
    Block block;
    std::memcpy(&block, bytes, sizeof(block));
    return block;
}

// Writes the state into out as twelve 16-byte blocks, whole lines whose
// last eight bytes are zero. The entries are written every kept frame and
// read only when a copy is made. Streamed, they go past the caches: a
// large list's entries then neither wait for their old contents nor push
// the sprites out of the caches. A small list's two arrays of entries,
// used in turn, stay in the caches beside its sprites, and plain stores
// find their lines there instead of sending every frame's entries out to
// memory. The caller ends a streamed walk with EndStream.
inline void StoreState(const SSpriteBatchState& batch, const SSpriteShape& shape, SSpriteState& out, bool streamed)
{
#if defined(__SSE2__)
    const auto* b = reinterpret_cast<const unsigned char*>(&batch);
    const auto* h = reinterpret_cast<const unsigned char*>(&shape);
    const auto load = [](const unsigned char* bytes) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    };
    auto* blocks = reinterpret_cast<__m128i*>(&out);
    const auto store = [streamed](__m128i* to, __m128i block) {
        if (streamed)
            _mm_stream_si128(to, block);
        else
            _mm_store_si128(to, block);
    };
    for (int k = 0; k < 4; ++k)
        store(blocks + k, load(b + 16 * k));
    // The batch's last word, then the shape from its start.
    int last;
    std::memcpy(&last, b + 64, sizeof(last));
    store(blocks + 4, _mm_or_si128(_mm_cvtsi32_si128(last), _mm_slli_si128(load(h), 4)));
    for (int k = 0; k < 6; ++k)
        store(blocks + 5 + k, load(h + 12 + 16 * k));
    store(blocks + 11, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(h + 108)));
#else
    (void)streamed;
    out.batch = batch;
    out.shape = shape;
#endif
}

// A quadrilateral's corners c in lanes: front[c] holds x, y, z and u,
// back[c] v, w and two zeros.
struct SQuadLanes {
    Lanes front[4];
    Lanes back[4];
};

// Lanes 0, 1 and 2 moved up by one, a zero in lane 0 (one instruction).
inline Lanes ShiftUp(Lanes lanes)
{
#if defined(__SSE2__)
    return _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(lanes), 4));
#else
    return __builtin_shufflevector(Lanes{}, lanes, 0, 4, 5, 6);
#endif
}

// One 16-byte store, kept whole and in its place among the others: the
// compiler would otherwise trim the lane a later store writes over and
// split what is left into pieces.
inline void StoreLanes(unsigned char* to, Lanes lanes)
{
#if defined(__SSE2__)
    __asm__ volatile("movups %1, %0" : "=m"(*reinterpret_cast<unsigned char(*)[16]>(to)) : "x"(lanes));
#else
    std::memcpy(to, &lanes, sizeof(lanes));
#endif
}

// Writes the six vertices (corners 0 1 2 2 1 3, seven floats each: x, y,
// z, u, v, w, 0) at out, each as its front and its back, whose last lane
// runs into the next vertex until that vertex's front writes over it:
// twelve stores and no shuffling of the corners into 16-byte blocks. The
// last vertex writes its back first, one lane up, so that nothing is
// written past its end. Stored plainly: a graph device's mapped vertex
// buffer is either memory it reads back (a software rasterizer draws from
// it, an upload copies it), which had better find the vertices in the
// caches, or write-combining memory, which plain stores reach past the
// caches anyway. Streamed past the caches too, beside the saved list's
// state, the two streams shared the write-combining buffers and the frame
// took a quarter longer.
inline void WriteVertices(const SQuadLanes& quad, SSpriteVertex* out)
{
    constexpr std::size_t kStride = sizeof(SSpriteVertex);
    auto* to = reinterpret_cast<unsigned char*>(out);
    const auto vertex = [&](int k, int corner) {
        StoreLanes(to + k * kStride, quad.front[corner]);
        StoreLanes(to + k * kStride + 16, quad.back[corner]);
    };
    vertex(0, 0);
    vertex(1, 1);
    vertex(2, 2);
    vertex(3, 2);
    vertex(4, 1);
    StoreLanes(to + 5 * kStride + 12, ShiftUp(quad.back[3]));
    StoreLanes(to + 5 * kStride, quad.front[3]);
}
static_assert(sizeof(SSpriteVertex) == 28 && 5 * sizeof(SSpriteVertex) + 12 + 16 == 6 * sizeof(SSpriteVertex));

// Orders the streamed writes before whatever follows them.
inline void EndStream()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

static_assert(sizeof(SSpriteBatchState) == 64 + sizeof(int) && sizeof(SSpriteShape) == 12 + 6 * 16 + 8);

} // namespace spritedrawing

inline void CSprite::CopyTo(SSpriteState& state, SSpriteHeld& held, bool streamed) const
{
    spritedrawing::StoreState(*this, *this, state, streamed);
    // An entry is written again two frames later, mostly for the same
    // sprite or one of the same surface, and holds its references already:
    // the three are compared at once, and held one by one only when they
    // differ.
    const spritedrawing::Block differ =
        spritedrawing::LoadBlock(&m_mask) ^ spritedrawing::LoadBlock(&held.mask);
    if ((differ[0] | differ[1]) == 0 && m_surface == held.surface)
        return;
    HoldIn(held.mask, m_mask);
    HoldIn(held.drawPlugin, m_drawPlugin);
    HoldIn(held.surface, m_surface);
}

// Writes the vertices of sprites for one view, whose values it spreads
// over four lanes once for all of them, and of the sprites' own
// multipliers, the view size's halves and the texture's size, once for a
// run of sprites that share them (the glyphs of a text).
class CSpriteVertexWriter {
public:
    explicit CSpriteVertexWriter(const SViewToClip& view)
        : m_toClipX(Spread(view.toClipX)), m_toClipY(Spread(view.toClipY)), m_offsetX(Spread(view.offsetX)),
          m_offsetY(Spread(view.offsetY))
    {
    }

    // Six vertices for corners 1, 2, 3, 3, 2, 4 at out[index]; without a
    // texture nothing is written and index stays.
    void Write(CSprite& sprite, SSpriteVertex* out, int& index)
    {
        using Lanes = spritedrawing::Lanes;
        if (!sprite.m_gpuTexture) {
            sprite.m_firstVertex = 0;
            return;
        }
        // The multipliers of the sprite before, unless this one's view size
        // or texture size differs in a bit; a tiling sprite's are its own.
        std::uint64_t viewSize;
        std::uint64_t textureSize;
        std::memcpy(&viewSize, &sprite.viewSize, sizeof(viewSize));
        std::memcpy(&textureSize, &sprite.m_toU, sizeof(textureSize));
        Lanes uScale = m_uScale;
        Lanes vScale = m_vScale;
        if (sprite.tile == 1) {
            uScale = Spread(sprite.scale[0] * sprite.m_toU);
            vScale = Spread(sprite.scale[1] * sprite.m_toV);
        } else if (textureSize != m_textureSize) {
            m_textureSize = textureSize;
            uScale = m_uScale = Spread(sprite.m_toU);
            vScale = m_vScale = Spread(sprite.m_toV);
        }
        if (viewSize != m_viewSize) {
            m_viewSize = viewSize;
            m_halfWidth = Spread(float(sprite.viewSize.cx) * 0.5f);
            m_halfHeight = Spread(float(sprite.viewSize.cy) * -0.5f);
        }
        const Lanes halfWidth = m_halfWidth;
        const Lanes halfHeight = m_halfHeight;
        // X = w (2 (px + ox) / W - 1), Y = w (1 - 2 (py + oy) / H), with the
        // corner's pixel position px = (x / w) W' / 2, py = -(y / w) H' / 2,
        // worked out as (x W' / 2 + ox w) (2 / W) - w and the same for y:
        // the four corners at once, each lane taking the same steps in the
        // same order as one corner at a time, so the results are the same to
        // the bit.
        const Lanes c0 = Load(&sprite.corners[0]);
        const Lanes c1 = Load(&sprite.corners[1]);
        const Lanes c2 = Load(&sprite.corners[2]);
        const Lanes c3 = Load(&sprite.corners[3]);
        const Lanes t01 = Load(&sprite.texCoords[0]);
        const Lanes t23 = Load(&sprite.texCoords[2]);
        const Lanes xy01 = __builtin_shufflevector(c0, c1, 0, 4, 1, 5);
        const Lanes xy23 = __builtin_shufflevector(c2, c3, 0, 4, 1, 5);
        const Lanes zw01 = __builtin_shufflevector(c0, c1, 2, 6, 3, 7);
        const Lanes zw23 = __builtin_shufflevector(c2, c3, 2, 6, 3, 7);
        const Lanes xs = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5);
        const Lanes ys = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
        const Lanes zs = __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5);
        const Lanes ws = __builtin_shufflevector(zw01, zw23, 2, 3, 6, 7);
        const Lanes us = __builtin_shufflevector(t01, t23, 0, 2, 4, 6) * uScale;
        const Lanes vs = __builtin_shufflevector(t01, t23, 1, 3, 5, 7) * vScale;
        const Lanes X = (xs * halfWidth + m_offsetX * ws) * m_toClipX - ws;
        const Lanes Y = (ys * halfHeight + m_offsetY * ws) * m_toClipY + ws;
        // Back to corners: X, Y, z, u lie together in a vertex, then v, w
        // and a zero.
        const Lanes XY01 = __builtin_shufflevector(X, Y, 0, 4, 1, 5);
        const Lanes XY23 = __builtin_shufflevector(X, Y, 2, 6, 3, 7);
        const Lanes zu01 = __builtin_shufflevector(zs, us, 0, 4, 1, 5);
        const Lanes zu23 = __builtin_shufflevector(zs, us, 2, 6, 3, 7);
        const Lanes vw01 = __builtin_shufflevector(vs, ws, 0, 4, 1, 5);
        const Lanes vw23 = __builtin_shufflevector(vs, ws, 2, 6, 3, 7);
        const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
        const spritedrawing::SQuadLanes quad{
            {__builtin_shufflevector(XY01, zu01, 0, 1, 4, 5), __builtin_shufflevector(XY01, zu01, 2, 3, 6, 7),
             __builtin_shufflevector(XY23, zu23, 0, 1, 4, 5), __builtin_shufflevector(XY23, zu23, 2, 3, 6, 7)},
            {__builtin_shufflevector(vw01, zero, 0, 1, 4, 5), __builtin_shufflevector(vw01, zero, 2, 3, 4, 5),
             __builtin_shufflevector(vw23, zero, 0, 1, 4, 5), __builtin_shufflevector(vw23, zero, 2, 3, 4, 5)}};
        spritedrawing::WriteVertices(quad, out + index);
        sprite.m_firstVertex = index;
        index += 6;
    }

private:
    static spritedrawing::Lanes Spread(float value) { return spritedrawing::Lanes{value, value, value, value}; }
    static spritedrawing::Lanes Load(const void* bytes)
    {
        spritedrawing::Lanes lanes;
        std::memcpy(&lanes, bytes, sizeof(lanes));
        return lanes;
    }

    spritedrawing::Lanes m_toClipX;
    spritedrawing::Lanes m_toClipY;
    spritedrawing::Lanes m_offsetX;
    spritedrawing::Lanes m_offsetY;
    // The view size and the texture's multipliers of the sprite before, as
    // bits, and what was worked out of them (a view size of 0 x 0, whose
    // half height is -0, and multipliers of 0 until a sprite has other
    // ones).
    std::uint64_t m_viewSize = 0;
    std::uint64_t m_textureSize = 0;
    spritedrawing::Lanes m_halfWidth = {};
    spritedrawing::Lanes m_halfHeight = {-0.0f, -0.0f, -0.0f, -0.0f};
    spritedrawing::Lanes m_uScale = {};
    spritedrawing::Lanes m_vScale = {};
};

inline void CSprite::WriteVertices(SSpriteVertex* out, int& index, const SViewToClip& view)
{
    CSpriteVertexWriter writer(view);
    writer.Write(*this, out, index);
}

// What a sprite must share with a batch's head to be drawn with it: the
// batch words in three blocks and the clip rectangle in a fourth (the
// texture switches between them are not compared), the texture and the
// mask in a fifth, the two switches and the texture's option. Taken once
// for a run of sprites, compared with no call to memcmp and no branch per
// word.
struct SSpriteBatchKey {
    explicit SSpriteBatchKey(const CSprite& head)
        : words{Words(head, 0), Words(head, 16), Words(head, 32)},
          clipRect(spritedrawing::LoadBlock(&head.clipRect)),
          links(spritedrawing::LoadBlock(&head.m_gpuTexture)), switches(Switches(head)),
          madeOption(head.m_madeOption), textured(head.m_gpuTexture != nullptr)
    {
    }

    // A sprite without a texture shares no batch, not even with a head
    // without one.
    bool Matches(const CSprite& sprite) const
    {
        const spritedrawing::Block differ =
            (Words(sprite, 0) ^ words[0]) | (Words(sprite, 16) ^ words[1]) | (Words(sprite, 32) ^ words[2]) |
            (spritedrawing::LoadBlock(&sprite.clipRect) ^ clipRect) |
            (spritedrawing::LoadBlock(&sprite.m_gpuTexture) ^ links);
        return textured && (differ[0] | differ[1]) == 0 && Switches(sprite) == switches &&
               sprite.m_madeOption == madeOption;
    }

    static spritedrawing::Block Words(const CSprite& sprite, std::size_t offset)
    {
        return spritedrawing::LoadBlock(
            reinterpret_cast<const unsigned char*>(static_cast<const SSpriteBatchState*>(&sprite)) + offset);
    }
    static std::uint16_t Switches(const CSprite& sprite)
    {
        std::uint16_t switches;
        std::memcpy(&switches, &sprite.yuv, sizeof(switches));
        return switches;
    }

    spritedrawing::Block words[3];
    spritedrawing::Block clipRect;
    spritedrawing::Block links;
    std::uint16_t switches;
    std::uint8_t madeOption;
    bool textured;
};

inline bool CSprite::SameBatch(const CSprite& head) const
{
    return SSpriteBatchKey(head).Matches(*this);
}

static_assert(sizeof(common::CRect) == sizeof(spritedrawing::Block));
static_assert(offsetof(SSpriteLinks, m_mask) == offsetof(SSpriteLinks, m_gpuTexture) + sizeof(ITexture*));
// CopyTo compares the mask and the draw plug-in as one block.
static_assert(offsetof(SSpriteLinks, m_drawPlugin) == offsetof(SSpriteLinks, m_mask) + sizeof(CSprite*) &&
              offsetof(SSpriteHeld, drawPlugin) == offsetof(SSpriteHeld, mask) + sizeof(CSprite*));
static_assert(offsetof(SSpriteVertexPlace, m_toV) == offsetof(SSpriteVertexPlace, m_toU) + sizeof(float) &&
              sizeof(common::CSize) == sizeof(std::uint64_t));

} // namespace ririduri
