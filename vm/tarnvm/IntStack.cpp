/*
 * Saves and restores a call stack as its count followed by the cells in use.
 */
#include "vm/tarnvm/IntStack.h"

#include "vm/tarnvm/MemoryFile.h"

namespace tarnvm {

bool CIntStack::Save(CWriteFile& writer) const
{
    if (!writer.WriteInt32(static_cast<std::int32_t>(m_count)))
        return false;
    for (std::ptrdiff_t i = 0; i < m_count; ++i) {
        if (!writer.WriteInt32(m_cells[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

bool CIntStack::Load(CReadFile& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count) || count < 0 || count > kCapacity)
        return false;
    // Read into a local block first: if the count says 3 and the data ends after two cells, the
    // stack still holds its old contents.
    std::array<std::int32_t, kCapacity> cells{};
    for (int i = 0; i < count; ++i) {
        if (!reader.ReadInt32(cells[static_cast<std::size_t>(i)]))
            return false;
    }
    m_cells = cells;
    m_count = count;
    return true;
}

} // namespace tarnvm
