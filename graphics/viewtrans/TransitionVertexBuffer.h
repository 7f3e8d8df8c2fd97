#pragma once

#include "foundation/graphics/GraphEngine.h"

#include <cstdint>

namespace viewtrans {

// The flat vertex every transition effect writes: a position in pixels of
// the view (z 0.5 and w 1.0), a colour 0xAARRGGBB and texture coordinates.
struct SFlatVertex {
    float x, y, z, w;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(SFlatVertex) == 28);

inline constexpr std::uint32_t kOpaque = 0xFFFFFFFF;

// White with alpha a (0-255).
constexpr std::uint32_t AlphaColour(int a)
{
    return (std::uint32_t(a) << 24) | 0xFFFFFF;
}

// One dynamic vertex buffer of an effect, with its capacity fixed when it
// is made. A strip draw uses every vertex; a triangle list draws
// capacity / 3 triangles, so an effect writes every vertex each frame.
class CVertexBuffer {
public:
    CVertexBuffer() = default;
    virtual ~CVertexBuffer();
    CVertexBuffer(const CVertexBuffer&) = delete;
    CVertexBuffer& operator=(const CVertexBuffer&) = delete;

    // A flat buffer (position with w, colour, texture coordinates).
    bool Create(IGraphEngine* engine, int capacity);
    // A buffer of the model vertex format, for effects that draw through
    // the 3-D pipeline.
    bool CreateModel(IGraphEngine* engine, int capacity);
    void Release();

    // The whole buffer as flat vertices, or null.
    SFlatVertex* Map();
    bool Unmap();
    bool Bind();
    bool DrawStrip();
    bool DrawTriangles();

    IVertexBuffer* Get() const { return m_buffer; }
    int GetCapacity() const { return m_capacity; }
    int GetTriangleCount() const { return m_capacity / 3; }
    int GetStripTriangleCount() const { return m_capacity - 2; }
    int GetQuadCount() const { return m_capacity / 2; }

private:
    bool Make(IGraphEngine* engine, int capacity, const int* codes, int codeCount);

    IVertexBuffer* m_buffer = nullptr;
    int m_capacity = 0;
};

// Four strip vertices over (x, y)-(x + width, y + height) with the whole
// texture: top left, top right, bottom left, bottom right.
SFlatVertex* WriteRectStrip(SFlatVertex* out, float x, float y, float width, float height, std::uint32_t colour);

// Six vertices, two triangles: (left, top), (right, top), (left, bottom)
// and (right, top), (right, bottom), (left, bottom), each with the matching
// corner of the texture rectangle.
SFlatVertex* WriteQuad(SFlatVertex* out, std::uint32_t colour, float left, float top, float right, float bottom,
                       float uLeft, float vTop, float uRight, float vBottom);

} // namespace viewtrans
