#pragma once

#include <cstdint>
#include <map>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;

// How many parts use each part as their alpha clipper, by clipper number;
// saved with the parts state.
class CAlphaClipperManager {
public:
    CAlphaClipperManager() = default;
    virtual ~CAlphaClipperManager() = default;
    CAlphaClipperManager(const CAlphaClipperManager&) = delete;
    CAlphaClipperManager& operator=(const CAlphaClipperManager&) = delete;

    // An absent number enters with 1.
    void AddUse(int number);
    // Nothing for an absent number; the entry stays at 0. Counts come from
    // images and wrap round at their ends rather than overflow.
    void ReleaseUse(int number);
    bool Contains(int number) const { return m_counts.count(number) != 0; }
    // 0 for an absent number.
    int GetCount(int number) const;
    const std::map<std::int32_t, std::int32_t>& GetCounts() const { return m_counts; }
    void Clear() { m_counts.clear(); }

    // The entry count, then each number and count, numbers ascending.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // A count of 0 or below loads nothing; a number given twice keeps its
    // first count. False when the image ends early (the pairs read stay).
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    std::map<std::int32_t, std::int32_t> m_counts;
};

// Walks an array of part numbers, stopping on the ones that have a part.
struct SPartNumberIterator {
    const CGUIComponentList* list = nullptr;
    const std::int32_t* numbers = nullptr;
    int count = 0;
    int index = 0;
    CGUIComponent* part = nullptr;
};
// From the current index on, stops at the first number with a part (the
// index stays on it); the part is null when the end is reached.
void NextExistingPart(SPartNumberIterator& iterator);

} // namespace partsengine
