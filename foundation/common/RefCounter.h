#pragma once

#include "foundation/common/Interface.h"

#include <atomic>
#include <cstdint>

namespace common {

namespace detail {
// The interface of a counted class that implements no interface of its own.
class EmptyClass {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;

protected:
    ~EmptyClass() = default;
};
} // namespace detail

// The atomic count that both counters below share.
template <class T>
class RefCount : public T {
public:
    RefCount() = default;
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;

    int AddRef() final { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }

    int GetReferenceCount() const { return m_count.load(std::memory_order_relaxed); }

protected:
    virtual ~RefCount() = default;

    // The count after this release.
    int Decrement() { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<std::int32_t> m_count{1};
};

// Tells the object every time its count changes through Release; the object
// decides what to do about it. The notice follows the decrement, so an object
// released on two threads at once must not be one that can go away at zero
// while another thread is still being told about its count.
template <class T>
class NotifyRefCounter : public RefCount<T> {
public:
    int Release() final
    {
        const int count = this->Decrement();
        OnReferenceCountChanged(count);
        return count;
    }

protected:
    virtual void OnReferenceCountChanged(int count) = 0;
};

// The usual counter: the object deletes itself when the last reference goes.
// Only the release that reaches zero touches the object after its decrement,
// so references may be dropped on any thread.
template <class T>
class SuicideRefCounter : public RefCount<T> {
public:
    int Release() final
    {
        const int count = this->Decrement();
        if (count == 0)
            OnReferenceCountChanged(0);
        return count;
    }

protected:
    // Called once, when the count reaches zero.
    virtual void OnReferenceCountChanged(int count)
    {
        if (count == 0)
            delete this;
    }
};

} // namespace common
