/*
 * Gives components one reference-counted byte buffer, a vector behind an interface, that deletes
 * itself when its last reference is released.
 */
#pragma once

#include "foundation/common/RefCounter.h"

#include <cstdint>
#include <vector>

// A counted, growable byte buffer handed between components.
class IMemory : public IInterface {
public:
    virtual bool Alloc(int size) = 0;
    virtual bool Resize(int size) = 0;
    virtual void Clear() = 0;
    virtual int GetSize() = 0;
    // Null while the size is 0. Alloc and Resize may move the bytes, so fetch the pointer again
    // after either.
    virtual std::uint8_t* GetBuffer() = 0;

protected:
    ~IMemory() = default;
};

namespace common {

class CIMemory : public SuicideRefCounter<IMemory> {
public:
    CIMemory() = default;
    CIMemory(const void* data, int size);

    bool Alloc(int size) override;
    bool Resize(int size) override;
    void Clear() override;
    int GetSize() override;
    std::uint8_t* GetBuffer() override;

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace common
