/*
 * Draws one mesh's range of the shared index buffer, to the scene or into a shadow map, and
 * numbers the bones that mesh uses. BuildPalette has to run before a skinned draw, because the
 * draws hand the palette it fills to the effect. A draw binds the list's buffers, copies the
 * caller's parameters, has the effect prepared and then issues the triangles; a step that fails
 * stops the ones after it. The shadow draws share one path, which also closes the effect pass.
 */
#include "engine3d/scene/MeshPart.h"

#include "engine3d/core/PolyMesh.h"
#include "engine3d/core/PolyRecords.h"
#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/ShadowMap.h"
#include "graphics/sealengine/DrawParam.h"

#include <array>

namespace sealengine {
namespace {

bool IsBoneNumber(std::int32_t bone)
{
    return bone >= 0 && bone < CMeshPart::kBoneTableSize;
}

} // namespace

CMeshPart::CMeshPart(const CPolyMesh& mesh, const CConstMeshList& list, std::vector<SPartTriangle> triangles,
                     bool skinned, CMaterial* first, CMaterial* second, std::int32_t startIndex)
    : m_mesh(mesh), m_list(list), m_name(mesh.name), m_triangles(std::move(triangles)), m_startIndex(startIndex),
      m_skinned(skinned), m_first(first), m_second(second)
{
}

void CMeshPart::BuildPalette(const std::vector<SPolyVertex>& vertices)
{
    // The map's size before the insert is the next free slot, and a bone met again changes
    // nothing: bones 7, 3, 7 give bone 7 slot 0 and bone 3 slot 1.
    for (std::int32_t bone : m_mesh.bones) {
        // The table below is indexed by these numbers, which come from the
        // model file. A weight naming a bone the file does not hold reads
        // as -1; such a bone takes no slot, and the mesh still draws with
        // the bones it has.
        if (IsBoneNumber(bone))
            m_boneMap.try_emplace(bone, static_cast<std::int32_t>(m_boneMap.size()));
    }
    if (!m_skinned)
        return;
    m_palette.Resize(static_cast<int>(m_boneMap.size()));
    // A flat table spares a map search for every bone of every corner; -1 stays for a bone in
    // range that got no slot.
    std::array<std::int32_t, kBoneTableSize> slotOfBone;
    slotOfBone.fill(-1);
    // The map runs by bone number, not by slot, so each entry is written at its own slot; the
    // palette must already have its full size.
    for (const auto& [bone, slot] : m_boneMap) {
        m_palette.Set(slot, bone);
        slotOfBone[static_cast<std::size_t>(bone)] = slot;
    }
    for (SPartTriangle& triangle : m_triangles) {
        for (SVertexKey& key : triangle.keys) {
            const SPolyVertex& vertex = vertices[static_cast<std::size_t>(key.corner->vertexIndex)];
            // Starting from 0 lets a second build overwrite the slots instead of adding to them.
            // Bones past the key's capacity are dropped.
            key.slotCount = 0;
            for (std::int32_t bone : vertex.GetBoneIndices()) {
                if (key.slotCount == key.slots.size())
                    break;
                // A bone outside the table is one the mesh does not have.
                key.slots[key.slotCount++] = IsBoneNumber(bone) ? slotOfBone[static_cast<std::size_t>(bone)] : -1;
            }
        }
    }
}

bool CMeshPart::BindBuffers()
{
    return m_list.BindBuffers();
}

bool CMeshPart::DrawTriangles(const CDrawParam& draw, bool instanced)
{
    const common::CInterfacePtr<IVertexBuffer> vertices(m_list.GetVertexBuffer());
    IVertexBuffer* buffer = vertices.Get();
    if (!buffer)
        return false;
    // One instance per matrix in the parameters, each drawing this part's whole triangle range.
    if (instanced)
        return buffer->DrawIndexedInstanced(0, 0, 0, m_startIndex, GetTriangleCount(),
                                            static_cast<int>(draw.instanceMatrices.size()));
    return buffer->DrawIndexedTriangles(0, 0, 0, m_startIndex, GetTriangleCount());
}

bool CMeshPart::Draw(const CDrawParam& draw, const SSceneRenderParam& render)
{
    if (!BindBuffers())
        return false;
    // The palette belongs to this part, so it goes into a copy and the caller's parameters stay
    // fit for other parts.
    CDrawParam copy = draw;
    if (copy.skinning)
        copy.bonePalette = &m_palette;
    return render.PrepareDraw(copy) && DrawTriangles(copy, false);
}

bool CMeshPart::DrawInstanced(const CDrawParam& draw, const SSceneRenderParam& render)
{
    if (!BindBuffers())
        return false;
    CDrawParam copy = draw;
    if (copy.skinning)
        copy.bonePalette = &m_palette;
    return render.PrepareDraw(copy) && DrawTriangles(copy, true);
}

bool CMeshPart::DrawCaster(ShadowMap& map, const math3d::SMatrix& world, bool instanced, IMatrixList* bones,
                           const CDrawParam& draw)
{
    if (!BindBuffers())
        return false;
    const CDrawParam copy = draw;
    if (!map.DrawCaster(world, m_skinned, instanced, bones, &m_palette, copy))
        return false;
    // The three results are kept apart and joined only at the end, so the pass is ended and the
    // alpha test reset even when the draw fails.
    const bool drawn = DrawTriangles(copy, instanced);
    IGraphEngine& engine = map.GetEngine();
    const bool ended = engine.EndEffectPass();
    const bool alphaOff = engine.SetAlphaTest(0, 0);
    return drawn && ended && alphaOff;
}

bool CMeshPart::DrawShadow(ShadowMap& map, const math3d::SMatrix& world, IMatrixList* bones, const CDrawParam& draw)
{
    return DrawCaster(map, world, false, bones, draw);
}

bool CMeshPart::DrawShadowInstanced(ShadowMap& map, IMatrixList* bones, const CDrawParam& draw)
{
    // The instance matrices in the parameters place each copy, so the single world matrix must add
    // nothing.
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    return DrawCaster(map, identity, true, bones, draw);
}

} // namespace sealengine
