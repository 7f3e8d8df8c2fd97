/*
 * Keeps one drawable mesh for each polygon mesh that has triangles and refreshes its values as
 * time and motion advance. Build pairs meshes with the list's parts by walking both in step.
 * ComputeCentres has to come before ComputeDepths, which reads the centres, and the alpha track
 * before SortIntoDrawLists, which asks each mesh whether it is translucent. The draw lists receive
 * plain pointers to meshes owned here, and Clear or a new Build destroys those meshes.
 */
#include "engine3d/scene/MeshSet.h"

#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionKeys.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/MeshPart.h"
#include "engine3d/scene/SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sealengine {
namespace {

// The key list of the mesh's name, null for none.
template <class Map>
const typename Map::mapped_type* TrackOf(const Map& tracks, const std::string& name)
{
    const auto found = tracks.find(name);
    return found == tracks.end() ? nullptr : &found->second;
}

float WrapOffset(float offset, float speed, float milliseconds)
{
    // Speed is in UV units per second: 0.5 over 400 ms adds 0.2, so 0.9 becomes 1.1 and wraps to
    // 0.1. Running backwards, 0.1 becomes -0.1 and wraps to 0.9.
    offset += speed * milliseconds * 0.001f;
    if (offset >= 1.0f)
        offset -= std::trunc(offset);
    if (offset < 0.0f)
        offset = 1.0f - (std::trunc(offset) - offset);
    return offset;
}

} // namespace

void CMeshSet::Clear()
{
    m_meshes.clear();
    m_list = nullptr;
}

// The meshes keep references to the owner's state and to the list's parts, so both must outlive
// them.
bool CMeshSet::Build(const SObjectDrawState& owner, CConstMeshList& list)
{
    Clear();
    const CPolyData* data = list.GetPolyData();
    if (!data)
        return false;
    const auto& parts = list.GetParts();
    m_meshes.reserve(data->GetMeshes().size());
    // Counts parts, not polygon meshes: with 12, 0 and 5 triangles, the first and third mesh take
    // parts 0 and 1.
    std::size_t next = 0;
    for (const auto& mesh : data->GetMeshes()) {
        if (!mesh)
            return false;
        if (mesh->triangles.empty())
            continue;
        // The list made one part per such mesh, in the same order.
        if (next == parts.size() || &parts[next]->GetMesh() != mesh.get())
            return false;
        m_meshes.push_back(std::make_unique<CMesh>(owner, *mesh, *parts[next], list.IsSkinned()));
        ++next;
    }
    // Set only once every mesh has found its part, so after a failed build SortIntoDrawLists adds
    // nothing, even though some meshes exist.
    m_list = &list;
    return true;
}

void CMeshSet::ComputeCentres(const CPolyData& data)
{
    const auto& vertices = data.GetVertices();
    for (const auto& mesh : m_meshes) {
        const float big = std::numeric_limits<float>::max();
        // The box starts inside out, so the first corner replaces both ends. If no corner is
        // counted, the two extremes cancel and the centre is the origin.
        math3d::S3D low{big, big, big};
        math3d::S3D high{-big, -big, -big};
        for (const SPartTriangle& triangle : mesh->GetPart().GetTriangles()) {
            for (const SVertexKey& key : triangle.keys) {
                // As an unsigned number a negative index becomes huge, so the one test below skips
                // it as well.
                const auto index = static_cast<std::size_t>(key.corner->vertexIndex);
                if (index >= vertices.size())
                    continue;
                const math3d::S3D& p = vertices[index].position;
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
        }
        mesh->centre = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    }
}

// The centres are in the coordinates of the vertex positions, with no world matrix applied.
void CMeshSet::ComputeDepths(const math3d::SMatrix& m)
{
    for (const auto& mesh : m_meshes)
        mesh->depth = ProjectedDepth(mesh->centre, m);
}

void CMeshSet::AdvanceUVScroll(float milliseconds)
{
    for (const auto& mesh : m_meshes) {
        const math3d::SFloat2& speed = mesh->GetMesh().uvScroll;
        // An axis without speed keeps the offset it has.
        if (speed.x != 0.0f)
            mesh->uvOffset.x = WrapOffset(mesh->uvOffset.x, speed.x, milliseconds);
        if (speed.y != 0.0f)
            mesh->uvOffset.y = WrapOffset(mesh->uvOffset.y, speed.y, milliseconds);
    }
}

void CMeshSet::ApplyColourTrack(float frame, const math3d::SFloat4& base, const CMotionData* motion)
{
    for (const auto& mesh : m_meshes) {
        const auto* keys = motion ? TrackOf(motion->GetMeshDiffuseKeys(), mesh->GetName()) : nullptr;
        // The track scales the base, so a missing track counts as one. The product is formed from
        // the base on each call and does not build up over frames: 0.5 on a base of 0.8 gives 0.4
        // every time.
        const math3d::SFloat4 track = keys ? GetVectorKeyOrOne(*keys, frame) : math3d::SFloat4{1, 1, 1, 1};
        mesh->diffuseColour = {track.x * base.x, track.y * base.y, track.z * base.z, track.w * base.w};
    }
}

void CMeshSet::ApplyAmbientTrack(float frame, const math3d::SFloat4& base, const CMotionData* motion)
{
    for (const auto& mesh : m_meshes) {
        const auto* keys = motion ? TrackOf(motion->GetMeshAmbientKeys(), mesh->GetName()) : nullptr;
        // Ambient is added rather than multiplied, so a missing track counts as zero. Nothing is
        // clamped here: 0.7 on 0.6 gives 1.3.
        const math3d::SFloat4 track = keys ? GetVectorKeyOrZero(*keys, frame) : math3d::SFloat4{0, 0, 0, 0};
        mesh->ambientColour = {track.x + base.x, track.y + base.y, track.z + base.z, track.w + base.w};
    }
}

void CMeshSet::ApplyAlphaTrack(float frame, float base, const CMotionData* motion)
{
    for (const auto& mesh : m_meshes) {
        const auto* keys = motion ? TrackOf(motion->GetMeshAlphaKeys(), mesh->GetName()) : nullptr;
        // A mesh starts with alpha 0, so this must run once even without a motion for the base
        // value to reach it.
        mesh->alpha = keys ? GetFloatKeyValue(*keys, frame) * base : base;
    }
}

void CMeshSet::ApplyTextureFrameTrack(float frame, const CMotionData* motion)
{
    for (const auto& mesh : m_meshes) {
        const auto* keys = motion ? TrackOf(motion->GetMeshTextureAnimationKeys(), mesh->GetName()) : nullptr;
        // Writing 0 when there is no track clears the frame an earlier motion left behind.
        mesh->textureFrame = keys ? GetIntKeyValue(*keys, frame) : 0;
    }
}

void CMeshSet::SortIntoDrawLists(DrawList& singles, DrawList& candidates)
{
    if (!m_list || !m_list->IsReady())
        return;
    for (const auto& mesh : m_meshes) {
        if (mesh->GetPart().GetTriangleCount() == 0)
            continue;
        if (mesh->IsTranslucent() || mesh->IsSkinned())
            singles.AddSingle(mesh.get());
        else
            candidates.AddCandidate(mesh.get());
    }
}

// False for a set without meshes.
bool CMeshSet::AnyInPass(int pass) const
{
    return std::any_of(m_meshes.begin(), m_meshes.end(),
                       [pass](const std::unique_ptr<CMesh>& mesh) { return mesh->IsDrawnInPass(pass); });
}

// Stops at the first mesh that fails, leaving the later ones undrawn in this pass; an empty set
// succeeds.
bool CMeshSet::DrawAll(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    for (const auto& mesh : m_meshes) {
        if (!mesh->Draw(pass, render, engine))
            return false;
    }
    return true;
}

// Ends at the first failure in the same way as DrawAll.
bool CMeshSet::DrawShadowAll(ShadowMap& map, IGraphEngine& engine)
{
    for (const auto& mesh : m_meshes) {
        if (!mesh->DrawShadow(map, &engine))
            return false;
    }
    return true;
}

} // namespace sealengine
