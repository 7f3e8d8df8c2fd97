/*
 * Draws a skeleton from copies of one line shape, each with its own world matrix. Build makes the
 * views, Place gives them their matrices and Draw shows them, in that order. An empty m_placedWith
 * tells Draw that no placement has taken effect since the last Clear.
 */
#include "engine3d/scene/BoneLineViews.h"

#include "engine3d/core/PolyRecords.h"
#include "engine3d/scene/DebugLineShapes.h"
#include "graphics/sealengine/DrawParam.h"

#include <cstring>

namespace sealengine {

void CBoneLineViews::Clear()
{
    m_views.clear();
    m_placedWith.clear();
}

bool CBoneLineViews::Build(int boneCount, IGraphEngine& engine)
{
    Clear();
    const std::vector<SDebugLine> shape = UnitBoneLines();
    for (int i = 0; i < boneCount; ++i) {
        auto view = std::make_unique<CLineListView>();
        const bool filled = view->SetLines(shape, {1.0f, 1.0f, 1.0f, 1.0f}, false, false, engine);
        // The view is kept even if filling it failed; Draw passes over views without lines.
        m_views.push_back(std::move(view));
        if (!filled)
            return false;
    }
    return true;
}

void CBoneLineViews::Place(IMatrixList& bones, const std::vector<SPolyBone>& records, const math3d::SMatrix& world)
{
    if (static_cast<std::size_t>(bones.GetCount()) != m_views.size())
        return;
    // Resetting the matrices means that a bone whose matrix is null gets the default one, not that
    // of the previous call.
    m_placedWith.assign(m_views.size(), {});
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (const float* matrix = bones.GetMatrix(static_cast<int>(i)))
            std::memcpy(m_placedWith[i].m, matrix, sizeof m_placedWith[i].m);
        // The record's length is the float the bone physics carries; a
        // bone without a record is drawn at no length.
        const float length = i < records.size() ? records[i].extra : 0.0f;
        math3d::SMatrix scale, placed;
        math3d::MatrixScaling(scale, {length, length, length});
        // Scaling comes first, along the bone's own axes: at length 2 a point 1 from the bone's
        // origin moves to 2, and only then do the bone and world matrices apply. The second
        // product reuses placed as input and output.
        math3d::MatrixMultiply(placed, scale, m_placedWith[i]);
        math3d::MatrixMultiply(placed, placed, world);
        m_views[i]->SetWorldMatrix(placed);
    }
}

bool CBoneLineViews::Draw(SSceneRenderParam& render, IGraphEngine& engine)
{
    if (m_placedWith.empty())
        return true;
    for (const auto& view : m_views) {
        if (view->GetLineCount() > 0 && !view->Draw(kPassOverlay, render, engine))
            return false;
    }
    return true;
}

} // namespace sealengine
