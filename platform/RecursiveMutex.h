#pragma once

#include <pthread.h>

namespace platform {

// A lock its owner may take again while holding it; every Enter needs its
// Leave. Statically initialised, so an instance at namespace scope is usable
// before any constructor of the program has run.
class CRecursiveMutex {
public:
    CRecursiveMutex() = default;
    ~CRecursiveMutex() { pthread_mutex_destroy(&m_mutex); }
    CRecursiveMutex(const CRecursiveMutex&) = delete;
    CRecursiveMutex& operator=(const CRecursiveMutex&) = delete;

    void Enter() { pthread_mutex_lock(&m_mutex); }
    bool TryEnter() { return pthread_mutex_trylock(&m_mutex) == 0; }
    void Leave() { pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

} // namespace platform
