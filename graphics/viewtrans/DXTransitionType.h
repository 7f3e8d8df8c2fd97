#pragma once

#include "foundation/graphics/GraphEngine.h"
#include "graphics/viewtrans/TransitionVertexBuffer.h"

namespace viewtrans {

// The base of every transition effect: the view rectangle, two vertex
// buffers, and the drawing steps all effects share.
//
// An effect is one class derived from this one:
// - Init (engine, width, height) stores the size (SetSize) and creates both
//   buffers with the effect's capacities (CreateBuffers);
// - ReleaseResources releases both buffers (this body serves every flat
//   effect);
// - Draw (engine, first target, second target, progress) maps its buffers,
//   writes them for the progress, unmaps them, and calls two drawing steps:
//   the first draws over the cleared back buffer, the second over the
//   first. Any failure answers false. The first target holds the new
//   picture, the second the old one.
//
// Every drawing step binds the texture it is given to stage 0 with clamped
// addressing, turns depth test and depth write off, sets up the
// transformed-sprite pipeline (positions in view pixels, texture colour,
// no vertex colour, no texture alpha; opaque, or blended by the vertex
// alpha in the steps named Blended) and draws its buffer.
class CDXTransitionType {
public:
    CDXTransitionType() = default;
    virtual ~CDXTransitionType() = default;
    CDXTransitionType(const CDXTransitionType&) = delete;
    CDXTransitionType& operator=(const CDXTransitionType&) = delete;

    virtual bool Init(IGraphEngine* engine, int width, int height) = 0;
    virtual bool ReleaseResources();
    virtual bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) = 0;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    CVertexBuffer& GetFirstBuffer() { return m_first; }
    CVertexBuffer& GetSecondBuffer() { return m_second; }

protected:
    void SetSize(int width, int height);
    // Both flat buffers with their capacities; false when either fails.
    bool CreateBuffers(IGraphEngine* engine, int firstCapacity, int secondCapacity);

    // Point filter, opaque: the second buffer as a strip.
    bool DrawSecondStrip(IGraphEngine* engine, ITexture* texture);
    // Point filter, opaque: the first buffer as a triangle list.
    bool DrawFirstTriangles(IGraphEngine* engine, ITexture* texture);
    // Point filter, opaque: the first buffer as a strip.
    bool DrawFirstStrip(IGraphEngine* engine, ITexture* texture);
    // Linear filter, opaque: the second buffer as a strip.
    bool DrawSecondStripLinear(IGraphEngine* engine, ITexture* texture);
    // Linear filter, opaque: the first buffer as a strip.
    bool DrawFirstStripLinear(IGraphEngine* engine, ITexture* texture);
    // Point filter, by vertex alpha: the first buffer as a strip.
    bool DrawFirstStripBlended(IGraphEngine* engine, ITexture* texture);
    // Linear filter, by vertex alpha: the second buffer as a strip.
    bool DrawSecondStripBlended(IGraphEngine* engine, ITexture* texture);
    // Point filter, by vertex alpha: the buffer given as a triangle list.
    bool DrawTrianglesBlended(IGraphEngine* engine, ITexture* texture, CVertexBuffer& buffer);

    // Fixed at 0: effects draw over the whole view.
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    CVertexBuffer m_first;
    CVertexBuffer m_second;

private:
    enum class EPrimitive { Strip, Triangles };
    bool DrawStep(IGraphEngine* engine, ITexture* texture, bool linear, bool vertexAlpha, CVertexBuffer& buffer,
                  EPrimitive primitive);
};

// A in 0-255 for progress p: p x 255 truncated and clamped.
int ProgressAlpha(float progress);

} // namespace viewtrans
