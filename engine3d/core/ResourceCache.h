#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/common/RefCounter.h"
#include "foundation/thread/CriticalSection.h"

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sealengine {

template <class T>
class CResourceCache;

// The base of a shared resource that a CResourceCache keeps by key: counted
// from 1, deleted at 0, and at a count of 1 (only the cache still holds it)
// its key becomes a release candidate of its cache, swept once per
// model-building pass. TInterface is the interface the resource shows its
// users (nothing for plain resources).
template <class T, class TInterface = common::detail::EmptyClass>
class CResourceCacheObject : public common::RefCount<TInterface> {
public:
    CResourceCacheObject(std::string key, CResourceCache<T>* owner) : m_key(std::move(key)), m_owner(owner) {}

    // The count falls under the owner's lock, so that a sweep can never
    // erase and destroy the object between its count reaching 1 and its key
    // becoming a candidate. The object is deleted after the lock is left:
    // its destructor may release resources of other caches.
    int Release() final
    {
        int count;
        if (CResourceCache<T>* owner = m_owner.load()) {
            thread::CCriticalLock lock(owner->Lock());
            count = this->Decrement();
            if (count == 1 && m_owner.load())
                owner->AddReleaseCandidateLocked(m_key);
        } else {
            count = this->Decrement();
        }
        if (count == 0)
            delete this;
        return count;
    }

    const std::string& GetKey() const { return m_key; }
    CResourceCache<T>* GetOwner() const { return m_owner.load(); }

protected:
    ~CResourceCacheObject() override = default;

private:
    friend class CResourceCache<T>;

    const std::string m_key;
    // Emptied by a purge (under the cache's lock): a detached object's later
    // releases touch no cache.
    std::atomic<CResourceCache<T>*> m_owner;
};

// Shared resources by key (compared byte by byte, so case counts). Loading
// runs outside the lock: two threads asking for one new key may both load,
// and both get the object inserted first. Objects nobody else holds stay
// until the next SweepUnused.
template <class T>
class CResourceCache {
public:
    using Ref = common::CCountedRef<T>;
    // Makes a new object with one reference (the caller's), or null.
    using Factory = std::function<T*()>;

    CResourceCache() = default;
    CResourceCache(const CResourceCache&) = delete;
    CResourceCache& operator=(const CResourceCache&) = delete;
    ~CResourceCache() { Purge(); }

    Ref GetOrCreate(const std::string& key, Factory factory)
    {
        if (Ref found = Find(key))
            return found;
        T* made = factory ? factory() : nullptr;
        factory = nullptr;
        if (!made)
            return Ref();
        Ref result;
        {
            thread::CCriticalLock lock(m_lock);
            auto [entry, inserted] = m_entries.try_emplace(key);
            if (inserted)
                entry->second = Ref(made);
            result = entry->second;
        }
        // The creation reference goes: the entry and the result now hold
        // the new object, or the object inserted first won and this one dies.
        made->Release();
        return result;
    }

    Ref Find(const std::string& key)
    {
        thread::CCriticalLock lock(m_lock);
        const auto found = m_entries.find(key);
        return found == m_entries.end() ? Ref() : found->second;
    }

    void AddReleaseCandidate(const std::string& key)
    {
        thread::CCriticalLock lock(m_lock);
        AddReleaseCandidateLocked(key);
    }

    // Detaches every object and drops the cache's references: holders keep
    // theirs, uncached. The candidates stay until the next sweep.
    void Purge()
    {
        std::map<std::string, Ref> dropped;
        {
            thread::CCriticalLock lock(m_lock);
            for (auto& entry : m_entries)
                entry.second->m_owner.store(nullptr);
            dropped.swap(m_entries);
        }
    }

    // Erases the candidates that only the cache still holds.
    void SweepUnused()
    {
        std::vector<Ref> dropped;
        {
            thread::CCriticalLock lock(m_lock);
            std::set<std::string> candidates;
            candidates.swap(m_candidates);
            for (const std::string& key : candidates) {
                const auto found = m_entries.find(key);
                if (found == m_entries.end() || found->second->GetReferenceCount() != 1)
                    continue;
                dropped.push_back(std::move(found->second));
                m_entries.erase(found);
            }
        }
    }

    std::size_t GetCount()
    {
        thread::CCriticalLock lock(m_lock);
        return m_entries.size();
    }

    thread::CCriticalSection& Lock() { return m_lock; }
    void AddReleaseCandidateLocked(const std::string& key) { m_candidates.insert(key); }

private:
    thread::CCriticalSection m_lock;
    std::map<std::string, Ref> m_entries;
    std::set<std::string> m_candidates;
};

} // namespace sealengine
