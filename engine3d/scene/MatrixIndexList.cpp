/*
 * Reads the palette with a bounds check, falling back to bone 0.
 */
#include "engine3d/scene/MatrixIndexList.h"

namespace sealengine {

int CMatrixIndexList::GetIndex(int slot)
{
    if (slot < 0 || slot >= GetCount())
        return 0;
    return m_bones[static_cast<std::size_t>(slot)];
}

} // namespace sealengine
