#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"

#include <cstdint>

namespace sealengine {

// A pre-transformed rectangle over a target, white, with the whole
// texture: what full-target passes draw. Its buffer is writable, so a
// device rebuilt for a new window size or mode hands it back empty; the
// quad keeps its rectangle and fills the buffer again when it is next
// drawn, so every pass that draws one (blurs, depth of field, occlusion,
// the shadow maps' pictures) follows the rebuild without a step of its own.
class ScreenQuad {
public:
    bool Create(float x, float y, IGraphEngine& engine, float width, float height);
    void Release();
    // True when there is nothing to restore; refills a buffer whose contents
    // were lost with the stored rectangle. Draw does it first.
    bool Restore();
    // Makes it width x height from its corner, showing the texture from its
    // top left to (u, v); the buffer is filled again only on a change.
    bool Reshape(float width, float height, float u, float v);
    // Shows the texture from (left, top) to (right, bottom) instead, at the
    // same size; filled again only on a change.
    bool Crop(float left, float top, float right, float bottom);
    bool Draw();
    // Drawn through the transformed-sprite set-up the caller made, which
    // maps the view's pixels onto the viewport: the viewport, of the view's
    // size placed at (x, y) and restored after, lays the quad on the
    // rectangle (x, y, width, height) of the target, pixel for pixel when
    // that is the quad's own size.
    bool DrawOnto(IGraphEngine& engine, IViewport& viewport, int x, int y, int width, int height);

    bool IsReady() const { return m_ready; }
    IVertexBuffer* GetBuffer() const { return m_buffer.Get(); }

private:
    bool Fill();
    // The size and the texture's part shown set, the buffer filled again
    // only on a change.
    bool Refill(float width, float height, float u0, float v0, float u, float v);

    common::CInterfacePtr<IVertexBuffer> m_buffer;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::uint32_t m_colour = 0xFFFFFFFF;
    float m_u0 = 0.0f;
    float m_v0 = 0.0f;
    float m_u = 1.0f;
    float m_v = 1.0f;
    bool m_ready = false;
};

} // namespace sealengine
