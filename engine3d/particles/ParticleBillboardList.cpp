/*
 * Collects the quads a view shows in a frame, orders them far to near and draws them from one
 * vertex buffer. The calls go Add, Sort, ReserveVertexBuffer, FillVertexBuffer, Draw; sorting or
 * adding after the fill would leave the buffer's places out of step with the list. Sorting moves
 * pointers and indices but never the quads. Keys are grouped into classes while they are few,
 * which allows a counting sort, and kept singly otherwise. Billboards are held by plain pointer
 * and asked for picture and add colour again while drawing, so they must live and stay unchanged
 * until then.
 */
#include "engine3d/particles/ParticleBillboardList.h"

#include "engine3d/core/GameTexture.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/scene/FloatOrder.h"
#include "engine3d/scene/MeshVertex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

namespace sealengine {
namespace {

constexpr int kVerticesPerBillboard = 6;
// Beyond these the frame's billboards are ordered by comparison, and
// pictures are asked again.
constexpr std::size_t kMostClasses = 32;
constexpr std::size_t kMostRememberedPictures = 16;

using QuadWords = std::uint32_t __attribute__((vector_size(16)));

std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The quad's six vertices, top-left, top-right, bottom-left, then
// top-right, bottom-right, bottom-left, each written as five 16-byte
// blocks and eight bytes: the corner and the normal's x; the normal's y
// and z and the tangent's x and y (0); the tangent's z, the colour, the
// blend colour 0xFFFFFFFF and u; v, the second and third uv sets (0); no
// weights and bone slots 0xFF.
void WriteQuadVertices(const CParticleBillboardList::SQuad& quad, SMeshVertex* vertices)
{
    static_assert(sizeof(SMeshVertex) == 5 * sizeof(QuadWords) + 8);
    static constexpr int kOrder[6] = {0, 1, 2, 1, 3, 2};
    const std::uint32_t one = FloatBits(1.0f);
    const QuadWords normal{FloatBits(quad.normalY), FloatBits(quad.normalZ), 0u, 0u};
    // By u, then by v.
    const QuadWords colour[2] = {{0u, quad.colour, 0xFFFFFFFFu, 0u}, {0u, quad.colour, 0xFFFFFFFFu, one}};
    const QuadWords second[2] = {{0u, 0u, 0u, 0u}, {one, 0u, 0u, 0u}};
    const QuadWords slots{0u, 0xFFFFFFFFu, 0u, 0u};
    const std::uint64_t none = 0;
    auto* out = reinterpret_cast<unsigned char*>(vertices);
    // The corner number holds its uv: bit 0 is u and bit 1 is v. Corner 2, bottom-left, takes
    // colour[0] and second[1], so u is 0 and v is 1. The vertices are written front to back and
    // never read.
    for (const int k : kOrder) {
        std::memcpy(out, &quad.corners[k], 16);
        std::memcpy(out + 16, &normal, 16);
        std::memcpy(out + 32, &colour[k & 1], 16);
        std::memcpy(out + 48, &second[k >> 1], 16);
        std::memcpy(out + 64, &slots, 16);
        std::memcpy(out + 80, &none, 8);
        out += sizeof(SMeshVertex);
    }
}

// Depth is left out, so neighbours at different depths share a draw. The plain float comparison
// makes a NaN in the add colour unequal even to itself, which only puts that billboard in a run of
// its own.
bool SameRun(const CParticleBillboard& a, const CParticleBillboard& b)
{
    const math3d::SFloat4& x = a.GetAddColour();
    const math3d::SFloat4& y = b.GetAddColour();
    return a.GetImage() == b.GetImage() && a.GetBlendType() == b.GetBlendType() && x.x == y.x && x.y == y.y &&
           x.z == y.z && x.w == y.w;
}

} // namespace

bool CParticleBillboardList::AskPicture(const CGameTexture& picture)
{
    const bool alpha = picture.HasAlpha();
    if (m_pictureAlpha.size() < kMostRememberedPictures)
        m_pictureAlpha.emplace_back(&picture, alpha);
    return alpha;
}

bool CParticleBillboardList::Before(const SSortKey& a, const SSortKey& b)
{
    if (int c = CompareFloats(a.depth, b.depth))
        return c > 0;
    // Addresses only bring equal pictures together; which picture leads means nothing. std::less
    // gives a defined order even for pointers to unrelated objects, which a plain < does not.
    if (a.picture != b.picture)
        return std::less<const CGameTexture*>()(a.picture, b.picture);
    if (a.blendType != b.blendType)
        return a.blendType < b.blendType;
    return CompareFloat4s(a.add, b.add) < 0;
}

// Tests the same four fields as Before with the same float comparison, so keys are equivalent
// exactly when neither goes before the other. The counting sort relies on this to give the order
// the comparison sort would.
bool CParticleBillboardList::EquivalentApart(const SSortKey& a, const SSortKey& b)
{
    return CompareFloats(a.depth, b.depth) == 0 && a.picture == b.picture && a.blendType == b.blendType &&
           CompareFloat4s(a.add, b.add) == 0;
}

void CParticleBillboardList::Classify(const SSortKey& key)
{
    if (m_unclassed) {
        m_keys.push_back(key);
        return;
    }
    std::size_t c = 0;
    while (c < m_classes.size() && !Equivalent(m_classes[c], key))
        ++c;
    if (c == m_classes.size()) {
        if (c == kMostClasses) {
            // Too many classes to count: every billboard keeps its key.
            m_keys.reserve(m_billboards.capacity());
            // The billboard being listed has no class yet, so the classes cover just the ones
            // before it. Their keys and then its own leave one key per billboard in list order.
            for (const std::uint32_t listed : m_classOf)
                m_keys.push_back(m_classes[listed]);
            m_keys.push_back(key);
            m_classOf.clear();
            m_unclassed = true;
            return;
        }
        m_classes.push_back(key);
    }
    m_current = static_cast<std::uint32_t>(c);
    m_classOf.push_back(m_current);
}

void CParticleBillboardList::Sort()
{
    const std::size_t n = m_billboards.size();
    if (n < 2)
        return;
    m_order.resize(n);
    if (m_unclassed) {
        std::iota(m_order.begin(), m_order.end(), 0u);
        std::stable_sort(m_order.begin(), m_order.end(),
                         [this](std::uint32_t a, std::uint32_t b) { return Before(m_keys[a], m_keys[b]); });
        // The keys move with their billboards, so the two lists still match by place if more are
        // added or the list is sorted again.
        m_sortedKeys.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_sortedKeys[i] = m_keys[m_order[i]];
        m_keys.swap(m_sortedKeys);
    } else {
        OrderByClasses();
        m_sortedClasses.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_sortedClasses[i] = m_classOf[m_order[i]];
        m_classOf.swap(m_sortedClasses);
    }
    m_sorted.resize(n);
    m_sortedQuads.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        m_sorted[i] = m_billboards[m_order[i]];
        // QuadOf reads the old table, so the swap and the new sorted count come after this loop;
        // that keeps a second sort right. Quads listed later are found at their own place.
        m_sortedQuads[i] = static_cast<std::uint32_t>(QuadOf(m_order[i]));
    }
    m_billboards.swap(m_sorted);
    m_quadOf.swap(m_sortedQuads);
    m_sortedCount = n;
}

void CParticleBillboardList::OrderByClasses()
{
    const std::size_t n = m_classOf.size();
    // The classes in order (no two are equivalent), each starting after
    // the billboards of the classes before it.
    const std::size_t k = m_classes.size();
    // Classify opens no class past the limit, so k fits this array.
    std::uint32_t rank[kMostClasses];
    std::iota(rank, rank + k, 0u);
    std::sort(rank, rank + k, [this](std::uint32_t a, std::uint32_t b) { return Before(m_classes[a], m_classes[b]); });
    m_classStart.assign(k, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++m_classStart[m_classOf[i]];
    std::uint32_t start = 0;
    // Turns counts into starts. With billboards of classes {0, 1, 0, 2} and class 1 ahead of 0 and
    // 2, the counts {2, 1, 1} become the starts {1, 0, 3}, and the loop after this one fills the
    // order {1, 0, 2, 3}.
    for (std::size_t r = 0; r < k; ++r) {
        const std::uint32_t count = m_classStart[rank[r]];
        m_classStart[rank[r]] = start;
        start += count;
    }
    for (std::size_t i = 0; i < n; ++i)
        m_order[m_classStart[m_classOf[i]]++] = static_cast<std::uint32_t>(i);
}

bool CParticleBillboardList::ReserveVertexBuffer(IGraphEngine& engine)
{
    const int needed = kVerticesPerBillboard * static_cast<int>(m_billboards.size());
    if (!m_buffer.Get())
        m_buffer.Reset(engine.CreateVertexBuffer());
    const common::CInterfacePtr<IVertexBuffer> holder(m_buffer);
    IVertexBuffer* buffer = holder.Get();
    if (!buffer)
        return false;
    // An empty frame needs no room, even before the first one that does.
    if (needed == 0 || (buffer->IsCreated() && buffer->GetVertexCount() >= needed))
        return true;
    return buffer->Create(needed, kMeshVertexElements, kMeshVertexElementCount, true);
}

bool CParticleBillboardList::FillVertexBuffer()
{
    const common::CInterfacePtr<IVertexBuffer> holder(m_buffer);
    IVertexBuffer* buffer = holder.Get();
    if (m_billboards.empty() || !buffer)
        return true;
    // Guards the mapped memory: a list that grew after the room was reserved fails here instead of
    // writing past the end.
    if (buffer->GetVertexCount() < kVerticesPerBillboard * static_cast<int>(m_billboards.size()))
        return false;
    auto* out = static_cast<SMeshVertex*>(buffer->Map());
    if (!out)
        return false;
    const std::size_t n = m_billboards.size();
    for (std::size_t i = 0; i < n; ++i)
        WriteQuadVertices(m_quads[QuadOf(i)], out + kVerticesPerBillboard * i);
    return buffer->Unmap();
}

std::array<SMeshVertex, 6> CParticleBillboardList::GetVertices(std::size_t place) const
{
    std::array<SMeshVertex, 6> vertices;
    WriteQuadVertices(m_quads[QuadOf(place)], vertices.data());
    return vertices;
}

bool CParticleBillboardList::Draw(SSceneRenderParam& render, IGraphEngine& engine)
{
    const common::CInterfacePtr<IVertexBuffer> holder(m_buffer);
    IVertexBuffer* buffer = holder.Get();
    if (m_billboards.empty() || !buffer || !buffer->IsCreated() || !buffer->IsFilled())
        return true;
    engine.SetDepthTest(true);
    engine.SetDepthWrite(false);
    engine.SetCullMode(0);
    if (!buffer->Bind())
        return false;
    // Only neighbours join, so the far to near order holds. A run over places 3 to 5 starts at
    // vertex 18 and draws 6 triangles.
    for (std::size_t first = 0; first < m_billboards.size();) {
        std::size_t end = first + 1;
        while (end < m_billboards.size() && SameRun(*m_billboards[first], *m_billboards[end]))
            ++end;
        const int count = static_cast<int>(end - first);
        if (!m_billboards[first]->Draw(render, engine, *buffer, kVerticesPerBillboard * static_cast<int>(first),
                                       2 * count))
            return false;
        first = end;
    }
    engine.SetCullMode(2);
    return true;
}

} // namespace sealengine
