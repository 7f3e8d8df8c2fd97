#pragma once

#include <algorithm>
#include <set>
#include <vector>

namespace graphengine {

// One of the graph engine's resource lists. The list holds one reference to
// every object it was given; an object whose count falls to 1 (only the
// list still holds it) puts itself among the candidates, and the next
// collection destroys it unless somebody took it again meanwhile.
template <class Impl, class Interface>
class CGraphicsObjectManager {
public:
    CGraphicsObjectManager() = default;
    CGraphicsObjectManager(const CGraphicsObjectManager&) = delete;
    CGraphicsObjectManager& operator=(const CGraphicsObjectManager&) = delete;
    virtual ~CGraphicsObjectManager() { ReleaseAll(); }

    // obj comes with the caller's reference; the list adds its own.
    Impl* Add(Impl* obj)
    {
        obj->AddRef();
        m_objects.push_back(obj);
        return obj;
    }

    void AddCandidate(Impl* obj) { m_candidates.insert(obj); }

    void Collect()
    {
        if (m_candidates.empty())
            return;
        const std::set<Impl*> candidates = std::move(m_candidates);
        m_candidates.clear();
        for (Impl* obj : candidates) {
            // The release below notifies again when only the list is left;
            // that lands in the emptied set, which is dropped afterwards.
            obj->AddRef();
            if (obj->Release() != 1)
                continue;
            m_objects.erase(std::find(m_objects.begin(), m_objects.end(), obj));
            obj->Release();
        }
        m_candidates.clear();
    }

    // The engine goes: every object forgets it, then the list lets go.
    void ReleaseAll()
    {
        std::vector<Impl*> objects = std::move(m_objects);
        m_objects.clear();
        m_candidates.clear();
        for (Impl* obj : objects) {
            obj->Detach();
            obj->Release();
        }
    }

    const std::vector<Impl*>& Objects() const { return m_objects; }

private:
    std::vector<Impl*> m_objects;
    std::set<Impl*> m_candidates;
};

} // namespace graphengine
