/*
 * Keeps a layer's instances in slots whose index is the number callers hold. Releasing one only
 * empties its slot, so the other numbers stay valid, and a later create fills the lowest gap
 * before the vector grows. Loops over the slots therefore have to skip empty ones. Saving and
 * loading share one layout: slot count, a flag per slot with the instance's record behind it if
 * filled, then the thread-loading switch.
 */
#include "engine3d/scene/InstanceTable.h"

#include "engine3d/scene/Instance.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

namespace sealengine {

CInstanceTable::~CInstanceTable()
{
    ReleaseAll();
}

std::int32_t CInstanceTable::Create(C2DDetection* detection)
{
    auto instance = std::make_shared<CInstance>(m_resources, this, m_threadLoading, detection, m_worker);
    // With slots {A, empty, C} the new instance gets number 1; with no gap it would get 3.
    for (std::size_t i = 0; i < m_instances.size(); ++i) {
        if (!m_instances[i]) {
            m_instances[i] = std::move(instance);
            return static_cast<std::int32_t>(i);
        }
    }
    m_instances.push_back(std::move(instance));
    return static_cast<std::int32_t>(m_instances.size() - 1);
}

std::shared_ptr<CInstance> CInstanceTable::Get(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_instances.size())
        return nullptr;
    return m_instances[static_cast<std::size_t>(index)];
}

void CInstanceTable::Release(std::int32_t index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_instances.size())
        m_instances[static_cast<std::size_t>(index)].reset();
}

void CInstanceTable::ReleaseAll()
{
    m_instances.clear();
}

bool CInstanceTable::IsThreadLoading() const
{
    for (const auto& instance : m_instances) {
        if (instance && instance->IsLoading())
            return true;
    }
    return false;
}

void CInstanceTable::SetThreadLoading(bool on)
{
    m_threadLoading = on;
    for (const auto& instance : m_instances) {
        if (instance)
            instance->SetThreadLoading(on);
    }
}

bool CInstanceTable::AdvanceClocks(int elapsed, int speedFactor)
{
    for (const auto& instance : m_instances) {
        if (!instance)
            continue;
        // With 16 ms elapsed and a speed factor of 3, a following instance moves on by 48 ms, the
        // others by 16.
        const int t = instance->followsLayerSpeed ? elapsed * speedFactor : elapsed;
        instance->Advance(static_cast<float>(t));
    }
    return true;
}

void CInstanceTable::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(static_cast<int>(m_instances.size()));
    for (const auto& instance : m_instances) {
        maker.WriteBool(instance != nullptr);
        if (instance)
            instance->Save(maker);
    }
    maker.WriteBool(m_threadLoading);
}

bool CInstanceTable::Load(fileimage::CFileImageAnalyser& reader, C2DDetection* detection)
{
    std::int32_t count = 0;
    // Every slot takes at least its one byte.
    if (!reader.ReadInt32(count) || count < 0 || static_cast<std::size_t>(count) > reader.Remaining())
        return false;
    // A smaller count drops the slots beyond it; a larger one adds empty slots.
    m_instances.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < m_instances.size(); ++i) {
        std::int8_t filled = 0;
        if (!reader.ReadInt8(filled))
            return false;
        if (filled != 1) {
            m_instances[i].reset();
            continue;
        }
        // An instance already in the slot is loaded in place, so holders of its shared pointer see
        // the loaded state.
        if (!m_instances[i])
            m_instances[i] = std::make_shared<CInstance>(m_resources, this, m_threadLoading, detection, m_worker);
        if (!m_instances[i]->Load(reader))
            return false;
    }
    return reader.ReadBool(m_threadLoading);
}

} // namespace sealengine
