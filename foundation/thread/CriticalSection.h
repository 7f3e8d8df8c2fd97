#pragma once

#include "platform/RecursiveMutex.h"

namespace thread {

// The engine's one lock type. The owning thread may enter it again while it
// holds it (each Enter needs its Leave).
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() { m_mutex.Enter(); }
    void Leave() { m_mutex.Leave(); }

private:
    platform::CRecursiveMutex m_mutex;
};

// Holds a section from construction until Unlock or the end of its scope.
class CCriticalLock {
public:
    explicit CCriticalLock(CCriticalSection& section) : m_section(&section)
    {
        m_section->Enter();
        m_locked = true;
    }
    ~CCriticalLock() { Unlock(); }
    CCriticalLock(const CCriticalLock&) = delete;
    CCriticalLock& operator=(const CCriticalLock&) = delete;

    // Leaves the section early; the destructor then leaves it alone.
    void Unlock()
    {
        if (m_locked) {
            m_locked = false;
            m_section->Leave();
        }
    }

private:
    bool m_locked = false;
    CCriticalSection* m_section;
};

// A value with the section that guards it. Owners hold the section around
// every access of the value.
template <class T>
class CCriticalObject {
public:
    CCriticalObject() = default;
    template <class... Args>
    explicit CCriticalObject(Args&&... args) : m_value(static_cast<Args&&>(args)...)
    {
    }
    virtual ~CCriticalObject() = default;
    CCriticalObject(const CCriticalObject&) = delete;
    CCriticalObject& operator=(const CCriticalObject&) = delete;

    CCriticalSection& GetSection() { return m_section; }
    T& Get() { return m_value; }
    const T& Get() const { return m_value; }

private:
    CCriticalSection m_section;
    T m_value{};
};

} // namespace thread
