#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"

#include "foundation/math3d/Vector.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace sealengine {

class CGameTexture;
class CParticleBillboard;
struct SSceneRenderParam;

// The billboards one effect view shows this frame, in one dynamic vertex
// buffer the view owns (grown, never shrunk), drawn in runs of equal
// picture, blend and add colour.
class CParticleBillboardList {
public:
    void Add(CParticleBillboard* billboard) { m_billboards.push_back(billboard); }
    void Clear()
    {
        m_billboards.clear();
        m_pictureAlpha.clear();
    }
    // Clears the list and lets the vertex buffer go.
    void Release()
    {
        Clear();
        m_buffer.Release();
    }
    // Whether the picture has alpha, asked of the picture once a frame.
    bool PictureHasAlpha(const CGameTexture& picture);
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
    const common::CInterfacePtr<IVertexBuffer>& GetVertexBuffer() const { return m_buffer; }

private:
    // What the order compares, read once a billboard.
    struct SSortKey {
        float depth;
        const CGameTexture* picture;
        std::int32_t blendType;
        math3d::SFloat4 add;
    };
    static bool Before(const SSortKey& a, const SSortKey& b);
    static bool Equivalent(const SSortKey& a, const SSortKey& b);
    // The stable order by counting, when the billboards fall into a few
    // classes of equivalent keys (the usual frame: one class per emitter,
    // picture and blend); false when there are more.
    bool OrderByClasses();

    std::vector<CParticleBillboard*> m_billboards;
    common::CInterfacePtr<IVertexBuffer> m_buffer;
    // The pictures asked this frame and their answers.
    std::vector<std::pair<const CGameTexture*, bool>> m_pictureAlpha;
    // The sort's working room, kept between frames: every billboard's key,
    // the new order as old positions, each billboard's class, the classes
    // and where each class starts.
    std::vector<SSortKey> m_keys;
    std::vector<std::uint32_t> m_order;
    std::vector<std::uint32_t> m_classOf;
    std::vector<SSortKey> m_classes;
    std::vector<std::uint32_t> m_classStart;
    std::vector<CParticleBillboard*> m_sorted;
};

} // namespace sealengine
