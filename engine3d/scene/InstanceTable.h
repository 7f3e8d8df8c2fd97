#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class C2DDetection;
class CInstance;
class CModelResourceManager;

// The numbered instances of one 3-D layer: slots of shared instances, some
// empty. The views and jobs may hold an instance a little longer than its
// slot does. Main thread.
class CInstanceTable {
public:
    CInstanceTable(CModelResourceManager* resources, thread::CWorkerThreadManager* worker)
        : m_worker(worker), m_resources(resources)
    {
    }
    ~CInstanceTable();
    CInstanceTable(const CInstanceTable&) = delete;
    CInstanceTable& operator=(const CInstanceTable&) = delete;

    // A new instance in the first empty slot, else a new last one; its
    // number.
    std::int32_t Create(C2DDetection* detection);
    // Empty for a number outside the slots or an empty slot.
    std::shared_ptr<CInstance> Get(std::int32_t index) const;
    // Empties the slot; nothing for a number outside.
    void Release(std::int32_t index);
    // Empties every slot and drops them.
    void ReleaseAll();
    int GetCount() const { return static_cast<int>(m_instances.size()); }

    // Any instance's load is queued or running.
    bool IsThreadLoading() const;
    void SetThreadLoading(bool on);
    bool GetThreadLoading() const { return m_threadLoading; }

    // The frame's model build: each instance's clocks move on by elapsed
    // milliseconds, times the layer's speed factor for those that follow
    // it. Always true.
    bool AdvanceClocks(int elapsed, int speedFactor);

    void Save(fileimage::CFileImageMaker& maker) const;
    // False at the first record cut short or failing; the instances read
    // until then stay.
    bool Load(fileimage::CFileImageAnalyser& reader, C2DDetection* detection);

private:
    std::vector<std::shared_ptr<CInstance>> m_instances;
    thread::CWorkerThreadManager* m_worker;
    bool m_threadLoading = true;
    CModelResourceManager* m_resources;
};

} // namespace sealengine
