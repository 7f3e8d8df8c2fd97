#pragma once

#include "engine3d/scene/InstanceView.h"

#include <memory>
#include <vector>

namespace sealengine {

class CInstanceTable;

// The views of one renderer, one per slot of the layer's instance table.
// Main thread.
class CInstanceViewList {
public:
    CInstanceViewList(const SInstanceViewContext& context, bool threadLoading)
        : m_context(context), m_threadLoading(threadLoading)
    {
    }

    // As many views as the table has slots, each built for its instance;
    // an empty slot has none. False at the first view that fails.
    bool CreateViews(CInstanceTable& table, bool showNormals, IGraphEngine& engine);
    // Effects with an active camera particle may take the camera over.
    bool BuildEffectCameras(CInstanceTable& table, SCameraOrientation& camera);
    bool EarlyBuild(CInstanceTable& table);
    bool UpdateViews(CInstanceTable& table, const SViewFrame& frame, const SDisplaySettings& display,
                     IGraphEngine& engine);
    void Collect(DrawList& list);
    void CollectCasterBounds(CSphereVolumeList& casters);
    bool IsLoading() const;
    bool MatchesInstances(CInstanceTable& table, bool showNormals) const;
    void SetThreadLoading(bool on);
    // Drops every view, waiting for their jobs.
    void Clear() { m_views.clear(); }

    std::size_t GetCount() const { return m_views.size(); }
    CInstanceView* GetView(std::size_t index) const { return index < m_views.size() ? m_views[index].get() : nullptr; }

private:
    SInstanceViewContext m_context;
    bool m_threadLoading;
    std::vector<std::unique_ptr<CInstanceView>> m_views;
};

} // namespace sealengine
