#pragma once

#include "foundation/math3d/Matrix.h"
#include "graphics/sealengine/DrawParam.h"

#include <vector>

namespace sealengine {

// The bone matrices an animated object supplies each frame; the draw
// parameters point at it.
class CMatrixList final : public IMatrixList {
public:
    int GetCount() override { return static_cast<int>(m_matrices.size()); }
    // Null for an index outside the list.
    const float* GetMatrix(int index) override;

    // New matrices are identities; shrinking drops the tail.
    void Resize(int count);
    // Every matrix becomes the identity.
    void Reset();
    math3d::SMatrix& At(int index) { return m_matrices[static_cast<std::size_t>(index)]; }

private:
    std::vector<math3d::SMatrix> m_matrices;
};

} // namespace sealengine
