/*
 * Arranges a layer's records by z, y and x while doing as little as the last call allows. With the
 * same record list and epoch it applies the kept order at once; with an equal sequence of keys it
 * keeps the order but notes the new records; otherwise it sorts copies of the keys. The last loop
 * then writes the records back in that order.
 */
#include "parts/core/ZSortOrder.h"

#include "parts/core/ZSortData.h"

#include <algorithm>
#include <tuple>

namespace partsengine {

void CZSortOrder::Sort(std::vector<CZSortData*>& records)
{
    const std::size_t count = records.size();
    const std::uint64_t epoch = CZSortData::GetKeysEpoch();
    // The same records with no key changed anywhere: the last arrangement,
    // without reading the records.
    if (!m_epochKnown || epoch != m_epoch || records != m_collected) {
        bool same = count == m_keys.size();
        for (std::size_t i = 0; same && i < count; ++i) {
            const CZSortData& r = *records[i];
            same = m_keys[i] == SKey{r.GetAbsoluteZ(), r.GetScreenY(), r.GetScreenX()};
        }
        // m_order holds positions, not records, so it stays right for other records whose keys
        // come in the same sequence.
        if (!same) {
            m_keys.resize(count);
            m_entries.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                const CZSortData& r = *records[i];
                m_keys[i] = {r.GetAbsoluteZ(), r.GetScreenY(), r.GetScreenX()};
                m_entries[i] = {m_keys[i], std::uint32_t(i)};
            }
            // The comparisons CZSortData::IsBefore makes, on the same
            // sequence: the same arrangement.
            std::sort(m_entries.begin(), m_entries.end(), [](const SEntry& a, const SEntry& b) {
                return std::tie(a.key.z, a.key.y, a.key.x) < std::tie(b.key.z, b.key.y, b.key.x);
            });
            m_order.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                m_order[i] = m_entries[i].index;
        }
        // Must be copied before the loop below rearranges records, since m_order refers to the
        // collected positions.
        m_collected.assign(records.begin(), records.end());
        m_epoch = epoch;
        m_epochKnown = true;
    }
    // Collected z values 3, 1, 2 give m_order 1, 2, 0, so the second record comes out first and
    // the first one last.
    for (std::size_t i = 0; i < count; ++i)
        records[i] = m_collected[m_order[i]];
}

} // namespace partsengine
