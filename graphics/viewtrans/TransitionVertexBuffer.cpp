/*
 * Owns one engine vertex buffer and writes rectangles into its mapped memory. Create or
 * CreateModel must succeed first; without a buffer Map gives null, and unmapping, binding and
 * drawing give false. A frame then runs through Map, the writing, Unmap, Bind and a draw.
 */
#include "graphics/viewtrans/TransitionVertexBuffer.h"

namespace viewtrans {

namespace {

// Position with w, colour, texture coordinates.
constexpr int kFlatCodes[] = {0, 4, 6};
constexpr int kModelCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

SFlatVertex Vertex(float x, float y, std::uint32_t colour, float u, float v)
{
    return {x, y, 0.5f, 1.0f, colour, u, v};
}

} // namespace

CVertexBuffer::~CVertexBuffer()
{
    Release();
}

bool CVertexBuffer::Create(IGraphEngine* engine, int capacity)
{
    return Make(engine, capacity, kFlatCodes, 3);
}

bool CVertexBuffer::CreateModel(IGraphEngine* engine, int capacity)
{
    return Make(engine, capacity, kModelCodes, 10);
}

bool CVertexBuffer::Make(IGraphEngine* engine, int capacity, const int* codes, int codeCount)
{
    // Making a buffer again replaces the old one, which is gone even when the new attempt fails.
    Release();
    if (!engine || capacity <= 0)
        return false;
    m_buffer = engine->CreateVertexBuffer();
    if (!m_buffer)
        return false;
    // Dropping the half-made buffer here means m_buffer is set after Make just when it succeeded,
    // so the other methods can test the pointer alone.
    if (!m_buffer->Create(capacity, codes, codeCount, true)) {
        Release();
        return false;
    }
    m_capacity = capacity;
    return true;
}

void CVertexBuffer::Release()
{
    if (m_buffer)
        m_buffer->Release();
    // With the pointer cleared, a second Release, such as the destructor's, has nothing to do.
    m_buffer = nullptr;
    m_capacity = 0;
}

SFlatVertex* CVertexBuffer::Map()
{
    // The cast fits the vertex format of Create, not that of CreateModel.
    return m_buffer ? static_cast<SFlatVertex*>(m_buffer->Map()) : nullptr;
}

bool CVertexBuffer::Unmap()
{
    return m_buffer && m_buffer->Unmap();
}

bool CVertexBuffer::Bind()
{
    return m_buffer && m_buffer->Bind();
}

bool CVertexBuffer::DrawStrip()
{
    return m_buffer && m_buffer->DrawStrip();
}

bool CVertexBuffer::DrawTriangles()
{
    // Capacity 12 gives 4 triangles; a remainder of one or two vertices is not drawn.
    return m_buffer && m_buffer->DrawTriangles(0, GetTriangleCount());
}

// The corners zigzag so that the strip's two triangles share the diagonal from top right to bottom
// left. The result points past the last vertex, ready for the next write.
SFlatVertex* WriteRectStrip(SFlatVertex* out, float x, float y, float width, float height, std::uint32_t colour)
{
    *out++ = Vertex(x, y, colour, 0, 0);
    *out++ = Vertex(x + width, y, colour, 1, 0);
    *out++ = Vertex(x, y + height, colour, 0, 1);
    *out++ = Vertex(x + width, y + height, colour, 1, 1);
    return out;
}

// Both triangles run clockwise on screen when left < right and top < bottom. The two corners on
// their shared diagonal are written twice, because a triangle list without indices cannot reuse a
// vertex.
SFlatVertex* WriteQuad(SFlatVertex* out, std::uint32_t colour, float left, float top, float right, float bottom,
                       float uLeft, float vTop, float uRight, float vBottom)
{
    *out++ = Vertex(left, top, colour, uLeft, vTop);
    *out++ = Vertex(right, top, colour, uRight, vTop);
    *out++ = Vertex(left, bottom, colour, uLeft, vBottom);
    *out++ = Vertex(right, top, colour, uRight, vTop);
    *out++ = Vertex(right, bottom, colour, uRight, vBottom);
    *out++ = Vertex(left, bottom, colour, uLeft, vBottom);
    return out;
}

} // namespace viewtrans
