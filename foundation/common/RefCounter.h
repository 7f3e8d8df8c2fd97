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

// Counts references atomically and tells the object every time its count
// changes through Release; the object decides what to do about it.
template <class T>
class NotifyRefCounter : public T {
public:
    NotifyRefCounter() = default;
    NotifyRefCounter(const NotifyRefCounter&) = delete;
    NotifyRefCounter& operator=(const NotifyRefCounter&) = delete;

    int AddRef() final { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }

    int Release() final
    {
        const int count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        OnReferenceCountChanged(count);
        return count;
    }

    int GetReferenceCount() const { return m_count.load(std::memory_order_relaxed); }

protected:
    virtual void OnReferenceCountChanged(int count) = 0;
    virtual ~NotifyRefCounter() = default;

private:
    std::atomic<std::int32_t> m_count{1};
};

// The usual counter: the object deletes itself when the last reference goes.
template <class T>
class SuicideRefCounter : public NotifyRefCounter<T> {
protected:
    void OnReferenceCountChanged(int count) override
    {
        if (count == 0)
            delete this;
    }
};

} // namespace common
