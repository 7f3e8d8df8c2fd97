/*
 * Remembers the parts and input flags of one collection, and tells whether a later frame would
 * collect the same workers. Keep records the structure serial with them, and Holds answers false
 * once that serial has moved.
 */
#include "parts/core/KeptInputParts.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/PartsInputWorker.h"
#include "parts/core/ZSortData.h"

#include <atomic>

namespace partsengine {

namespace {

std::atomic<std::uint64_t> g_structureChanges{0};

} // namespace

void CKeptInputParts::NoteStructureChanged()
{
    // Relaxed order is enough for a bare count that publishes no other data.
    g_structureChanges.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t CKeptInputParts::GetStructureSerial()
{
    return CPartsInputWorker::GetMadeSerial() + g_structureChanges.load(std::memory_order_relaxed);
}

bool CKeptInputParts::Holds(const std::vector<CZSortData*>& parts) const
{
    // The serial is compared before any kept part pointer is followed.
    if (!m_kept || m_serial != GetStructureSerial() || parts.size() != m_parts.size())
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SPart& kept = m_parts[i];
        if (parts[i] != kept.record)
            return false;
        // A record of no part has no flag to compare.
        if (kept.part && kept.part->GetModel().inputEnabled != kept.input)
            return false;
    }
    return true;
}

void CKeptInputParts::Keep(const std::vector<CZSortData*>& parts)
{
    m_serial = GetStructureSerial();
    m_kept = true;
    m_parts.clear();
    m_parts.reserve(parts.size());
    for (const CZSortData* record : parts) {
        // Null records and records without a part keep their place, so the order still compares
        // index by index.
        const CGUIComponent* part = record ? record->GetPart() : nullptr;
        const bool input = part && part->GetModel().inputEnabled;
        m_parts.push_back({record, part, input});
    }
}

} // namespace partsengine
