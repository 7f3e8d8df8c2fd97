#pragma once

#include <cstdint>
#include <vector>

namespace partsengine {

class CZSortData;

// Puts a layer's sort keys in the input order, each frame. The order is
// exactly the one std::sort with CZSortData::IsBefore gives the keys in the
// order they were collected, equal keys included: that sort's arrangement
// follows from the sequence of keys alone, so when the keys come in as the
// last time (parts at rest), the last arrangement is taken without sorting;
// when the same records come in and no key changed anywhere since (the
// keys' epoch stayed), without reading the keys either.
class CZSortOrder {
public:
    void Sort(std::vector<CZSortData*>& records);

private:
    struct SKey {
        int z;
        int y;
        int x;
        bool operator==(const SKey&) const = default;
    };
    struct SEntry {
        SKey key;
        std::uint32_t index;
    };

    // The keys last sorted, in their collected order, and where each of the
    // sorted places took its record from.
    std::vector<SKey> m_keys;
    std::vector<std::uint32_t> m_order;
    std::vector<SEntry> m_entries;
    std::vector<CZSortData*> m_collected;
    // The keys' epoch when m_keys was last known to hold the collected
    // records' keys.
    std::uint64_t m_epoch = 0;
    bool m_epochKnown = false;
};

} // namespace partsengine
