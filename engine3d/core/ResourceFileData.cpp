/*
 * Reads one asset's bytes, where a held memory object wins over the vector even when empty, so
 * pointer and size share one source.
 */
#include "engine3d/core/ResourceFileData.h"

namespace sealengine {

const std::uint8_t* CResourceFileData::GetData() const
{
    if (IMemory* memory = m_memory.Get())
        return memory->GetSize() > 0 ? memory->GetBuffer() : nullptr;
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

int CResourceFileData::GetSize() const
{
    if (IMemory* memory = m_memory.Get())
        return memory->GetSize();
    return static_cast<int>(m_bytes.size());
}

} // namespace sealengine
