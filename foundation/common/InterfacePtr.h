#pragma once

#include <mutex>
#include <shared_mutex>

namespace common {

// A slot holding one reference to a counted object, shared between a worker
// that fills it and the main thread that reads it. The lock guards only the
// pointer, never the object behind it.
template <class T>
class CInterfacePtr {
public:
    CInterfacePtr() = default;

    // Shares p: adds a reference.
    explicit CInterfacePtr(T* p)
    {
        std::unique_lock lock(m_lock);
        m_ptr = p;
        if (m_ptr)
            m_ptr->AddRef();
    }

    CInterfacePtr(const CInterfacePtr& other) : CInterfacePtr(other.Get()) {}
    CInterfacePtr& operator=(const CInterfacePtr& other)
    {
        CopyAssign(other);
        return *this;
    }
    CInterfacePtr& operator=(CInterfacePtr&& other)
    {
        MoveAssign(other);
        return *this;
    }

    ~CInterfacePtr() { Release(); }

    // Takes over p's reference.
    static CInterfacePtr Attach(T* p)
    {
        CInterfacePtr holder;
        std::unique_lock lock(holder.m_lock);
        holder.m_ptr = p;
        return holder;
    }

    // Releases the held object and takes over p's reference.
    void Reset(T* p = nullptr)
    {
        std::unique_lock lock(m_lock);
        if (m_ptr)
            m_ptr->Release();
        m_ptr = p;
    }

    // Shares p (adds a reference) unless it is already held.
    void Assign(T* p)
    {
        std::unique_lock lock(m_lock);
        if (p == m_ptr)
            return;
        if (m_ptr)
            m_ptr->Release();
        m_ptr = p;
        if (m_ptr)
            m_ptr->AddRef();
    }

    void Release()
    {
        std::unique_lock lock(m_lock);
        if (T* p = m_ptr) {
            m_ptr = nullptr;
            p->Release();
        }
    }

    T* Get() const
    {
        std::shared_lock lock(m_lock);
        return m_ptr;
    }

    bool IsSet() const
    {
        std::shared_lock lock(m_lock);
        return m_ptr != nullptr;
    }

    // Hands the held reference to the caller and empties the holder.
    T* Detach()
    {
        std::unique_lock lock(m_lock);
        T* p = m_ptr;
        m_ptr = nullptr;
        return p;
    }

    // Source first, then destination: the one lock order for two holders.
    void CopyAssign(const CInterfacePtr& other)
    {
        if (&other == this)
            return;
        std::unique_lock source(other.m_lock);
        std::unique_lock target(m_lock);
        if (m_ptr == other.m_ptr)
            return;
        if (m_ptr)
            m_ptr->Release();
        m_ptr = other.m_ptr;
        if (m_ptr)
            m_ptr->AddRef();
    }

    void MoveAssign(CInterfacePtr& other)
    {
        if (&other == this)
            return;
        std::unique_lock source(other.m_lock);
        std::unique_lock target(m_lock);
        if (m_ptr == other.m_ptr)
            return;
        if (m_ptr)
            m_ptr->Release();
        m_ptr = other.m_ptr;
        other.m_ptr = nullptr;
    }

private:
    T* m_ptr = nullptr;
    mutable std::shared_mutex m_lock;
};

} // namespace common
