/*
 * Keeps the matrices in one vector and hands out pointers into it, so a pointer from GetMatrix
 * must not be kept across a Resize.
 */
#include "engine3d/scene/MatrixList.h"

namespace sealengine {

const float* CMatrixList::GetMatrix(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_matrices[static_cast<std::size_t>(index)].m;
}

void CMatrixList::Resize(int count)
{
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    // Matrices already present keep their values; a negative count empties the list.
    m_matrices.resize(count > 0 ? static_cast<std::size_t>(count) : 0, identity);
}

void CMatrixList::Reset()
{
    for (math3d::SMatrix& matrix : m_matrices)
        math3d::MatrixIdentity(matrix);
}

} // namespace sealengine
