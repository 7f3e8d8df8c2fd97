#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/common/Memory.h"

#include <cstdint>
#include <vector>

namespace sealengine {

// The bytes of one asset file as a loader receives them: the memory the
// archive produced, or a loose file read whole. Neither means no such file.
class CResourceFileData {
public:
    // The memory's bytes when one is held, else the vector's; null when
    // there are none.
    const std::uint8_t* GetData() const;
    int GetSize() const;
    bool HasData() const { return GetData() != nullptr; }

    common::CInterfacePtr<IMemory>& Memory() { return m_memory; }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    common::CInterfacePtr<IMemory> m_memory;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace sealengine
