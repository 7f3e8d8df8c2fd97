/*
 * Keeps a textured rectangle in a four-vertex buffer and draws it as a strip. The members hold the
 * rectangle and the buffer is a copy of it, so Fill can rebuild the contents from them at any
 * time. Create makes the buffer; Reshape and Crop change the members and refill through Refill,
 * and Draw restores lost contents before binding.
 */
#include "engine3d/scene/ScreenQuad.h"

#include <cmath>
#include <cstring>

namespace sealengine {

namespace {

// The bytes go straight into the vertex buffer, so the order and size of the fields must agree
// with kQuadElements: 28 bytes a vertex, 112 for the quad.
struct SQuadVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

// Pre-transformed position, colour, texture coordinates.
constexpr int kQuadElements[] = {0, 4, 6};

} // namespace

bool ScreenQuad::Create(float x, float y, IGraphEngine& engine, float width, float height)
{
    Release();
    IVertexBuffer* buffer = engine.CreateVertexBuffer();
    if (!buffer)
        return false;
    m_buffer.Reset(buffer);
    if (!buffer->Create(4, kQuadElements, 3, false))
        return false;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_colour = 0xFFFFFFFF;
    m_u0 = m_v0 = 0.0f;
    m_u = m_v = 1.0f;
    // Comes last, because Fill reads the members set above.
    m_ready = Fill();
    return m_ready;
}

void ScreenQuad::Release()
{
    m_buffer.Release();
    m_ready = false;
}

bool ScreenQuad::Fill()
{
    IVertexBuffer* buffer = m_buffer.Get();
    if (!buffer)
        return false;
    void* memory = buffer->Map();
    if (!memory)
        return false;
    const float right = m_x + m_width;
    const float bottom = m_y + m_height;
    // Top left, top right, bottom left, bottom right: the order in which a strip's two triangles
    // cover the rectangle.
    const SQuadVertex corners[4] = {
        {m_x, m_y, 0.5f, 1.0f, m_colour, m_u0, m_v0},
        {right, m_y, 0.5f, 1.0f, m_colour, m_u, m_v0},
        {m_x, bottom, 0.5f, 1.0f, m_colour, m_u0, m_v},
        {right, bottom, 0.5f, 1.0f, m_colour, m_u, m_v},
    };
    std::memcpy(memory, corners, sizeof corners);
    return buffer->Unmap();
}

bool ScreenQuad::Restore()
{
    IVertexBuffer* buffer = m_buffer.Get();
    if (!buffer || buffer->IsFilled())
        return true;
    return Fill();
}

// The texture's left and top edges stay as the last Crop set them.
bool ScreenQuad::Reshape(float width, float height, float u, float v)
{
    return Refill(width, height, m_u0, m_v0, u, v);
}

bool ScreenQuad::Crop(float left, float top, float right, float bottom)
{
    return Refill(m_width, m_height, left, top, right, bottom);
}

bool ScreenQuad::Refill(float width, float height, float u0, float v0, float u, float v)
{
    if (!m_buffer.IsSet())
        return false;
    // Exact comparison is enough here: repeating the same call costs no refill, and any difference
    // causes one.
    if (width == m_width && height == m_height && u0 == m_u0 && v0 == m_v0 && u == m_u && v == m_v)
        return true;
    m_width = width;
    m_height = height;
    m_u0 = u0;
    m_v0 = v0;
    m_u = u;
    m_v = v;
    m_ready = Fill();
    return m_ready;
}

bool ScreenQuad::Draw()
{
    IVertexBuffer* buffer = m_buffer.Get();
    // The buffer is tested first because Restore also answers true when there is none.
    return buffer && Restore() && buffer->Bind() && buffer->DrawStrip();
}

bool ScreenQuad::DrawOnto(IGraphEngine& engine, IViewport& viewport, int x, int y, int width, int height)
{
    // Without a view size the set-up maps the quad's own pixels.
    const auto side = [](int view, int onto, float quad) {
        // The viewport is scaled so that the quad's share of the view covers the wanted size: a
        // 1024 view, a 256 quad and a target width of 128 give 1024 * 128 / 256 = 512. Working in
        // double keeps the product from overflowing an int.
        return view > 0 && quad > 0.0f ? static_cast<int>(std::lround(double(view) * onto / quad)) : onto;
    };
    viewport.Set(x, y, side(engine.GetViewWidth(), width, m_width), side(engine.GetViewHeight(), height, m_height),
                 0.0f, 1.0f);
    if (!viewport.Apply())
        return false;
    const bool drawn = Draw();
    // Restore stands first, so the viewport is put back even when the draw failed.
    return viewport.Restore() && drawn;
}

} // namespace sealengine
