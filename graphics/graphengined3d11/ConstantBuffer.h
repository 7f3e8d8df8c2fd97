#pragma once

#include "platform/GpuDevice.h"

#include <cstdint>
#include <vector>

namespace graphengined3d11 {

class CGraphEngine;

// A small uniform buffer with a copy of what it holds, so that constants
// equal to the last upload are never sent again.
class CConstantBuffer {
public:
    CConstantBuffer() = default;
    CConstantBuffer(const CConstantBuffer&) = delete;
    CConstantBuffer& operator=(const CConstantBuffer&) = delete;
    virtual ~CConstantBuffer();

    bool Create(int size, CGraphEngine& engine);
    // Vertex stages 0-3; a higher stage is accepted and binds nothing.
    bool BindVertex(int stage, CGraphEngine& engine);
    bool BindPixel(CGraphEngine& engine);
    // data holds the buffer's size in bytes.
    bool Update(const void* data, CGraphEngine& engine);
    void Release();

    bool IsCreated() const { return m_buffer != 0; }

private:
    CGraphEngine* m_engine = nullptr;
    platform::GpuId m_buffer = 0;
    std::vector<std::uint8_t> m_copy;
};

} // namespace graphengined3d11
