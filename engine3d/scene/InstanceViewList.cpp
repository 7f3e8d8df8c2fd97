/*
 * Keeps one view per slot of an instance table, matched by index alone: view i is built from and
 * updated with slot i. CreateViews sizes the list and has to run first, since the later passes
 * walk the list's length and not the table's. Slots without a view or an instance are passed over,
 * and the passes that can fail stop at the first failure.
 */
#include "engine3d/scene/InstanceViewList.h"

#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTable.h"

namespace sealengine {

bool CInstanceViewList::CreateViews(CInstanceTable& table, bool showNormals, IGraphEngine& engine)
{
    // Shrinking destroys the views past the new end; growing adds null entries for the loop to
    // fill.
    m_views.resize(static_cast<std::size_t>(table.GetCount()));
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        const std::shared_ptr<CInstance> instance = table.Get(static_cast<std::int32_t>(i));
        if (!instance) {
            m_views[i].reset();
            continue;
        }
        // A view already in the slot is kept and built again, even if the slot now holds another
        // instance.
        if (!m_views[i])
            m_views[i] = std::make_unique<CInstanceView>(m_context, m_threadLoading);
        if (!m_views[i]->Build(instance, static_cast<int>(i), showNormals, engine))
            return false;
    }
    return true;
}

bool CInstanceViewList::BuildEffectCameras(CInstanceTable& table, SCameraOrientation& camera)
{
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        const std::shared_ptr<CInstance> instance = table.Get(static_cast<std::int32_t>(i));
        if (m_views[i] && instance && !m_views[i]->BuildEffectCamera(*instance, camera))
            return false;
    }
    return true;
}

bool CInstanceViewList::EarlyBuild(CInstanceTable& table)
{
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        const std::shared_ptr<CInstance> instance = table.Get(static_cast<std::int32_t>(i));
        if (m_views[i] && instance && !m_views[i]->EarlyBuild(*instance))
            return false;
    }
    return true;
}

bool CInstanceViewList::UpdateViews(CInstanceTable& table, const SViewFrame& frame, const SDisplaySettings& display,
                                    IGraphEngine& engine)
{
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        const std::shared_ptr<CInstance> instance = table.Get(static_cast<std::int32_t>(i));
        if (m_views[i] && instance && !m_views[i]->Update(*instance, frame, display, engine))
            return false;
    }
    return true;
}

void CInstanceViewList::Collect(DrawList& list)
{
    for (const auto& view : m_views)
        if (view)
            view->Collect(list);
}

void CInstanceViewList::CollectCasterBounds(CSphereVolumeList& casters)
{
    for (const auto& view : m_views)
        if (view)
            view->CollectCasterBounds(casters);
}

bool CInstanceViewList::IsLoading() const
{
    for (const auto& view : m_views)
        if (view && view->IsLoading())
            return true;
    return false;
}

bool CInstanceViewList::MatchesInstances(CInstanceTable& table, bool showNormals) const
{
    for (std::int32_t i = 0; i < table.GetCount(); ++i) {
        const std::shared_ptr<CInstance> instance = table.Get(i);
        if (!instance)
            continue;
        // GetView gives null past the end of the list, so a table that has grown since CreateViews
        // does not match.
        const CInstanceView* view = GetView(static_cast<std::size_t>(i));
        if (!view || !view->Matches(*instance, showNormals))
            return false;
    }
    return true;
}

void CInstanceViewList::SetThreadLoading(bool on)
{
    // Kept as well as passed on, because CreateViews hands it to the views it makes later.
    m_threadLoading = on;
    for (const auto& view : m_views)
        if (view)
            view->SetThreadLoading(on);
}

} // namespace sealengine
