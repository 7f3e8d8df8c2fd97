#pragma once

#include "engine3d/particles/ParticleLanes.h"
#include "engine3d/scene/MeshVertex.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/math3d/Vector.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace sealengine {

class CGameTexture;
class CParticleBillboard;
struct SSceneRenderParam;

// The billboards one effect view shows this frame, in one dynamic vertex
// buffer the view owns (grown, never shrunk), drawn in runs of equal
// picture, blend and add colour. The list keeps each billboard's quad in
// the order they are listed, packed as the vertices are written from it.
class CParticleBillboardList {
public:
    // A quad as its six vertices take it: each corner (top-left,
    // top-right, bottom-left, bottom-right) with the normal's x in its
    // fourth lane, the first 16 bytes of its vertices; the rest of the
    // normal and the colour.
    struct SQuad {
        // The corners' fourth lanes are not read.
        SQuad(const lanes::Lanes (&points)[4], const math3d::S3D& normal, std::uint32_t colour)
            : normalY(normal.y), normalZ(normal.z), colour(colour)
        {
            for (int i = 0; i < 4; ++i) {
                corners[i] = points[i];
                corners[i][3] = normal.x;
            }
        }
        lanes::Lanes corners[4];
        float normalY;
        float normalZ;
        std::uint32_t colour;
    };
    // What the order compares of a billboard.
    struct SSortKey {
        float depth;
        const CGameTexture* picture;
        std::int32_t blendType;
        math3d::SFloat4 add;
    };
    // Lists the billboard with its key and its quad (the corners in the
    // order above), whose vertices take the colour. The key's class of
    // equivalent keys is found as it is listed: most billboards are of the
    // class of the one before (one emitter's come together).
    void Add(CParticleBillboard* billboard, const SSortKey& key, const lanes::Lanes (&corners)[4],
             const math3d::S3D& normal, std::uint32_t colour)
    {
        m_billboards.push_back(billboard);
        m_quads.emplace_back(corners, normal, colour);
        if (!m_unclassed && !m_classes.empty() && (Same(m_classes[m_current], key) || Equivalent(m_classes[m_current], key)))
            m_classOf.push_back(m_current);
        else
            Classify(key);
    }
    void Clear()
    {
        m_billboards.clear();
        m_classOf.clear();
        m_classes.clear();
        m_current = 0;
        m_unclassed = false;
        m_keys.clear();
        m_pictureAlpha.clear();
        m_lastPicture = nullptr;
        m_quads.clear();
        m_sortedCount = 0;
    }
    // Clears the list and lets the vertex buffer go.
    void Release()
    {
        Clear();
        m_buffer.Release();
    }
    // Whether the picture has alpha, asked of the picture once a frame.
    bool PictureHasAlpha(const CGameTexture& picture)
    {
        // Mostly the picture of the billboard before.
        if (&picture == m_lastPicture)
            return m_lastPictureAlpha;
        m_lastPicture = &picture;
        for (const auto& [known, alpha] : m_pictureAlpha) {
            if (known == &picture)
                return m_lastPictureAlpha = alpha;
        }
        return m_lastPictureAlpha = AskPicture(picture);
    }
    // Farthest first; then equal pictures together, blend type and add
    // colour; equal ones keep their build order.
    void Sort();
    // Room for six vertices a billboard; false when the engine gives none.
    bool ReserveVertexBuffer(IGraphEngine& engine);
    // Every billboard's vertices in list order.
    bool FillVertexBuffer();
    // Depth tested without depth writes, no culling; one draw a run.
    bool Draw(SSceneRenderParam& render, IGraphEngine& engine);

    const std::vector<CParticleBillboard*>& GetBillboards() const { return m_billboards; }
    // The six vertices of the billboard at the place in the list, every
    // byte of them written.
    std::array<SMeshVertex, 6> GetVertices(std::size_t place) const;
    const common::CInterfacePtr<IVertexBuffer>& GetVertexBuffer() const { return m_buffer; }

private:
    bool AskPicture(const CGameTexture& picture);
    static bool Before(const SSortKey& a, const SSortKey& b);
    // The same bits (the usual case) imply equivalence.
    static bool Same(const SSortKey& a, const SSortKey& b)
    {
        return std::memcmp(&a.depth, &b.depth, sizeof a.depth) == 0 && a.picture == b.picture &&
               a.blendType == b.blendType && std::memcmp(&a.add, &b.add, sizeof a.add) == 0;
    }
    // Plain equality implies equivalence; NaNs take the long way.
    static bool Equivalent(const SSortKey& a, const SSortKey& b)
    {
        return (a.depth == b.depth && a.picture == b.picture && a.blendType == b.blendType && a.add.x == b.add.x &&
                a.add.y == b.add.y && a.add.z == b.add.z && a.add.w == b.add.w) ||
               EquivalentApart(a, b);
    }
    static bool EquivalentApart(const SSortKey& a, const SSortKey& b);
    // Lists the key of a billboard just listed under its class, or beyond
    // a few classes, by itself.
    void Classify(const SSortKey& key);
    // The stable order by counting, while the billboards fall into a few
    // classes of equivalent keys (the usual frame: one class per emitter,
    // picture and blend).
    void OrderByClasses();
    // Where the quad of the billboard at the place is kept.
    std::size_t QuadOf(std::size_t place) const { return place < m_sortedCount ? m_quadOf[place] : place; }

    std::vector<CParticleBillboard*> m_billboards;
    // The quads in the order listed, and, once sorted, the quad of each of
    // the first places in the list that were sorted.
    std::vector<SQuad> m_quads;
    std::vector<std::uint32_t> m_quadOf;
    std::size_t m_sortedCount = 0;
    common::CInterfacePtr<IVertexBuffer> m_buffer;
    // The pictures asked this frame and their answers.
    std::vector<std::pair<const CGameTexture*, bool>> m_pictureAlpha;
    const CGameTexture* m_lastPicture = nullptr;
    bool m_lastPictureAlpha = false;
    // While the billboards fall into a few classes: each one's class, the
    // classes, and the class of the last one listed. Past that, every
    // billboard's key in list order.
    std::vector<std::uint32_t> m_classOf;
    std::vector<SSortKey> m_classes;
    std::uint32_t m_current = 0;
    bool m_unclassed = false;
    std::vector<SSortKey> m_keys;
    // The sort's working room, kept between frames: the new order as old
    // positions and where each class starts.
    std::vector<std::uint32_t> m_order;
    std::vector<std::uint32_t> m_classStart;
    std::vector<CParticleBillboard*> m_sorted;
    std::vector<std::uint32_t> m_sortedClasses;
    std::vector<SSortKey> m_sortedKeys;
    std::vector<std::uint32_t> m_sortedQuads;
};

} // namespace sealengine
