/*
 * Builds a unit sphere in a vertex and an index buffer and draws it, scaled and moved to a sphere
 * volume, as a translucent marker. The shape comes from stacks and slices, which must be set
 * before the buffers are created and left alone afterwards, because filling compares the buffers'
 * sizes with them. Draw shows nothing until both buffers exist and ready is set.
 */
#include "engine3d/scene/Sphere.h"

#include "engine3d/scene/MeshVertex.h"
#include "engine3d/scene/SphereVolume.h"
#include "graphics/sealengine/DrawParam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace sealengine {
namespace {

constexpr std::uint32_t kSphereColour = 0x80FF0000u;
constexpr float kSphereAlpha = 0.5f;
constexpr int kAlphaBlend = 1;

void SetPoint(float* out, float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

} // namespace

void CSphere::Release()
{
    m_vertexBuffer.Release();
    m_indexBuffer.Release();
    ready = false;
}

// The product is taken in 64 bits because 65534 x 65536 would overflow an int. With 16 stacks and
// 32 slices there are 14 x 32 + 2 = 450 vertices.
bool CSphere::HasShape() const
{
    // Every index must fit 16 bits.
    return stacks >= 3 && slices >= 1 && stacks <= 65536 && slices <= 65536 &&
           static_cast<std::int64_t>(stacks - 2) * slices + 2 <= 65536;
}

int CSphere::GetVertexCount() const
{
    return HasShape() ? (stacks - 2) * slices + 2 : 0;
}

// Each pole has a fan of slices triangles and each of the stacks - 3 bands between rings has twice
// that, which makes (stacks - 2) x slices x 2 triangles. For 16 and 32 that is 896 triangles, or
// 2688 indices.
int CSphere::GetIndexCount() const
{
    return HasShape() ? (stacks - 2) * slices * 6 : 0;
}

bool CSphere::CreateVertexBuffer(IGraphEngine& engine)
{
    m_vertexBuffer.Reset(HasShape() ? engine.CreateVertexBuffer() : nullptr);
    IVertexBuffer* buffer = m_vertexBuffer.Get();
    return buffer && buffer->Create(GetVertexCount(), kMeshVertexElements, kMeshVertexElementCount, false);
}

bool CSphere::CreateIndexBuffer(IGraphEngine& engine)
{
    m_indexBuffer.Reset(HasShape() ? engine.CreateIndexBuffer() : nullptr);
    IIndexBuffer* buffer = m_indexBuffer.Get();
    return buffer && buffer->Create(GetIndexCount(), false);
}

// The order is the top pole, the rings from top to bottom, then the bottom pole. FillIndices
// counts on it.
bool CSphere::FillVertices()
{
    const common::CInterfacePtr<IVertexBuffer> holder(m_vertexBuffer);
    IVertexBuffer* buffer = holder.Get();
    if (!buffer || !HasShape() || buffer->GetVertexCount() != GetVertexCount())
        return false;
    auto* vertices = static_cast<SMeshVertex*>(buffer->Map());
    if (!vertices)
        return false;
    const int count = GetVertexCount();
    // Clears the vertex fields that are not written below.
    std::memset(vertices, 0, sizeof(SMeshVertex) * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        vertices[i].colour = kSphereColour;
        vertices[i].blendColour = 0xFFFFFFFFu;
    }
    SetPoint(vertices[0].position, 0.0f, 1.0f, 0.0f);
    SetPoint(vertices[0].normal, 0.0f, 1.0f, 0.0f);
    SMeshVertex* at = vertices + 1;
    for (int ring = 1; ring <= stacks - 2; ++ring) {
        // Rings 0 and stacks - 1 would be the poles. With 5 stacks, ring 2 is at half of pi: the
        // equator, with y 0 and radius 1.
        const double latitude = double(ring) / double(stacks - 1) * std::numbers::pi;
        const double y = std::cos(latitude);
        // Rounding could push the difference just below 0, where the root is not a number.
        const double radius = std::sqrt(std::max(0.0, 1.0 - y * y));
        for (int segment = 0; segment < slices; ++segment, ++at) {
            const double longitude = double(segment) * 2.0 * std::numbers::pi / double(slices);
            const auto x = float(radius * std::sin(longitude));
            const auto z = float(radius * std::cos(longitude));
            SetPoint(at->position, x, float(y), z);
            const float length = std::sqrt(x * x + float(y * y) + z * z);
            if (length > 0.0f)
                SetPoint(at->normal, x / length, float(y) / length, z / length);
            else
                SetPoint(at->normal, x, float(y), z);
        }
    }
    // The loops have moved the pointer on to the last vertex.
    SetPoint(at->position, 0.0f, -1.0f, 0.0f);
    SetPoint(at->normal, 0.0f, -1.0f, 0.0f);
    return buffer->Unmap();
}

bool CSphere::FillIndices()
{
    const common::CInterfacePtr<IIndexBuffer> holder(m_indexBuffer);
    IIndexBuffer* buffer = holder.Get();
    // The indices are written as 16-bit values, so a buffer of another width is refused.
    if (!buffer || !HasShape() || buffer->GetCount() != GetIndexCount() || !buffer->Is16Bit())
        return false;
    auto* indices = static_cast<std::uint16_t*>(buffer->Map());
    if (!indices)
        return false;
    const int n = slices;
    const int v = GetVertexCount();
    const auto put = [&indices](int a, int b, int c) {
        *indices++ = static_cast<std::uint16_t>(a);
        *indices++ = static_cast<std::uint16_t>(b);
        *indices++ = static_cast<std::uint16_t>(c);
    };
    // The remainder joins the last segment to the first: with 4 slices, i = 3 gives 0, 4, 1.
    for (int i = 0; i < n; ++i)
        put(0, i + 1, (i + 1) % n + 1);
    // Two triangles for each square between neighbouring rings. With 3 stacks there is a single
    // ring and this loop does not run.
    for (int ring = 0; ring <= stacks - 4; ++ring) {
        const int top = ring * n + 1;
        const int below = (ring + 1) * n + 1;
        for (int k = 0; k < n; ++k) {
            put(top + k, below + k, below + (k + 1) % n);
            put(top + k, below + (k + 1) % n, top + (k + 1) % n);
        }
    }
    // The last ring starts at v - n - 1. With 4 stacks and 4 slices v is 10, so the ring is 5 to 8
    // and the pole is 9. The neighbour comes first to keep the winding of the other triangles.
    for (int j = 0; j < n; ++j)
        put(v - n - 1 + (j + 1) % n, v - n - 1 + j, v - 1);
    return buffer->Unmap();
}

// A buffer that was never created is passed over. When a refill fails, the old world matrix stays.
bool CSphere::SetSphere(const CSphereVolume& sphere)
{
    IVertexBuffer* vertices = m_vertexBuffer.Get();
    if (vertices && !vertices->IsFilled() && !FillVertices())
        return false;
    IIndexBuffer* indices = m_indexBuffer.Get();
    if (indices && !indices->IsFilled() && !FillIndices())
        return false;
    math3d::SMatrix scale, move;
    math3d::MatrixScaling(scale, {sphere.radius, sphere.radius, sphere.radius});
    math3d::MatrixTranslation(move, sphere.centre);
    // Scaled first, so the centre is not multiplied by the radius: with radius 2 and centre (5, 0,
    // 0) the top pole lands on (5, 2, 0).
    math3d::MatrixMultiply(m_world, scale, move);
    return true;
}

// Having nothing to draw, or being in another pass, is a success.
bool CSphere::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    const common::CInterfacePtr<IVertexBuffer> vertices(m_vertexBuffer);
    const common::CInterfacePtr<IIndexBuffer> indices(m_indexBuffer);
    if (!vertices.Get() || !indices.Get() || pass != kPassBlended || !ready)
        return true;
    if (!vertices.Get()->Bind() || !indices.Get()->Bind())
        return false;
    CDrawParam draw;
    draw.SetWorldMatrix(m_world);
    draw.alpha = kSphereAlpha;
    engine.SetBlendMode(kAlphaBlend);
    engine.SetDepthTest(true);
    // Nearer objects still hide the ball, but it does not hide what is drawn after it.
    engine.SetDepthWrite(false);
    return render.PrepareDraw(draw) && vertices.Get()->DrawIndexedTriangles(0, 0, 0, 0, GetIndexCount() / 3);
}

CSphereVolume* CSphere::GetSphereVolume()
{
    return NoSphereVolume();
}

} // namespace sealengine
