#pragma once

// The inline part of loading a page record, for the page classes' loaders.
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/Page.h"

namespace tarnvm {

inline bool CPage::LoadRefCount(CReadFile& reader)
{
    std::int32_t count = 0;
    return reader.ReadInt32(count) && SetLoadedRefCount(count);
}

inline bool CPage::LoadBlock(CReadFile& reader, CPageArena* arena)
{
    std::int32_t size = 0;
    return reader.ReadInt32(size) && LoadSizedBlock(reader, size, arena);
}

inline bool CPage::LoadSizedBlock(CReadFile& reader, std::int32_t size, CPageArena* arena)
{
    // Most loaded arrays are empty, and so is the block of a page just made.
    if (size <= 0)
        return m_block.Size() == 0 || m_block.Resize(0);
    // Bounded by what is there before anything is allocated.
    if (size > reader.GetRemaining() || !SizeLoadedBlock(static_cast<unsigned>(size), arena))
        return false;
    return reader.Read(m_block.Data(), size);
}

} // namespace tarnvm
