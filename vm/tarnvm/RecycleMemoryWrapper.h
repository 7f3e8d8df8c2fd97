#pragma once

#include "foundation/common/Memory.h"

namespace memory {
class CFastMemory;
}

namespace tarnvm {

// Lends a page's byte buffer to other code as an IMemory. The page owns both
// the buffer and this view and deletes the view with itself, so the count is
// only kept for the interface's sake and never destroys the object: callers
// must not keep the view beyond the page's life.
class CRecycleMemoryWrapper final : public IMemory {
public:
    explicit CRecycleMemoryWrapper(memory::CFastMemory& buffer) : m_buffer(buffer) {}
    virtual ~CRecycleMemoryWrapper() = default;
    CRecycleMemoryWrapper(const CRecycleMemoryWrapper&) = delete;
    CRecycleMemoryWrapper& operator=(const CRecycleMemoryWrapper&) = delete;

    int AddRef() override { return ++m_count; }
    int Release() override;

    bool Alloc(int size) override;
    bool Resize(int size) override;
    void Clear() override;
    int GetSize() override;
    std::uint8_t* GetBuffer() override;

private:
    memory::CFastMemory& m_buffer;
    int m_count = 1;
};

} // namespace tarnvm
