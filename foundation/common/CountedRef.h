#pragma once

#include <utility>

namespace common {

// One reference to a counted object (anything with AddRef and Release), for
// owners on one thread: copies share the object, a move hands the reference
// over, and the holder releases it when it lets go. No lock, unlike
// CInterfacePtr, so values that are copied every frame stay cheap.
template <class T>
class CCountedRef {
public:
    CCountedRef() = default;
    // Shares p: adds a reference.
    explicit CCountedRef(T* p) : m_ptr(p)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }
    CCountedRef(const CCountedRef& other) : CCountedRef(other.m_ptr) {}
    // Takes over p's reference, such as the one a new object is made with.
    static CCountedRef Attach(T* p)
    {
        CCountedRef holder;
        holder.m_ptr = p;
        return holder;
    }
    CCountedRef(CCountedRef&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    CCountedRef& operator=(const CCountedRef& other)
    {
        Reset(other.m_ptr);
        return *this;
    }
    CCountedRef& operator=(CCountedRef&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(m_ptr, std::exchange(other.m_ptr, nullptr));
            if (old)
                old->Release();
        }
        return *this;
    }
    ~CCountedRef()
    {
        if (m_ptr)
            m_ptr->Release();
    }

    // Shares p (the new reference is taken before the old one goes, so p
    // may be the held object).
    void Reset(T* p = nullptr)
    {
        if (p)
            p->AddRef();
        T* old = std::exchange(m_ptr, p);
        if (old)
            old->Release();
    }

    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

} // namespace common
