#pragma once

#include "engine3d/scene/LineListView.h"

#include <memory>
#include <vector>

namespace sealengine {

struct SPolyBone;

// The skeleton of a motion object as overlay lines: one view of the unit
// bone shape per bone, stretched to the bone's length and placed by its
// matrix.
class CBoneLineViews {
public:
    // Views for the bones, each holding the shape; false at the first view
    // that cannot be filled.
    bool Build(int boneCount, IGraphEngine& engine);
    void Clear();
    // Places every view when there are as many matrices as views, else
    // changes nothing; records are the model's bones, whose lengths stretch
    // the views.
    void Place(IMatrixList& bones, const std::vector<SPolyBone>& records, const math3d::SMatrix& world);
    // Draws the placed views as an overlay; true when none was placed.
    bool Draw(SSceneRenderParam& render, IGraphEngine& engine);

    const std::vector<std::unique_ptr<CLineListView>>& GetViews() const { return m_views; }

private:
    std::vector<std::unique_ptr<CLineListView>> m_views;
    std::vector<math3d::SMatrix> m_placedWith;
};

} // namespace sealengine
