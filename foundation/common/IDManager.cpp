#include "foundation/common/IDManager.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <algorithm>

namespace common {

namespace {

std::int32_t Wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

void SaveList(fileimage::CFileImageMaker& image, const std::vector<std::int32_t>& ids)
{
    image.WriteInt32(static_cast<int>(ids.size()));
    for (std::int32_t id : ids)
        image.WriteInt32(id);
}

// Appends count identifiers, stopping at the end of the image; false when
// they were not all there. Room is reserved only for what the image can
// hold, whatever the count claims.
bool LoadIds(fileimage::CFileImageAnalyser& image, std::int32_t count, std::vector<std::int32_t>& ids)
{
    if (count <= 0)
        return true;
    ids.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), image.Remaining() / 4));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id;
        if (!image.ReadInt32(id))
            return false;
        ids.push_back(id);
    }
    return true;
}

} // namespace

CIDManager::CIDManager(int first, int max)
    : m_first(first), m_end(Wrap32(std::int64_t{first} + max)), m_max(max)
{
}

int CIDManager::IdAt(std::size_t index) const
{
    return Wrap32(std::int64_t{m_first} + static_cast<std::int64_t>(index));
}

// The first position whose identifier is not first + position.
std::size_t CIDManager::FirstGap() const
{
    const std::size_t count = m_used.size();
    if (!m_ascending) {
        std::size_t i = 0;
        while (i < count && m_used[i] == IdAt(i))
            ++i;
        return i;
    }
    // In a strictly ascending list used[i] - i never decreases, so the
    // positions where it equals first form one run; when the run starts at
    // 0, its end is the gap. (A loaded list may start below first.)
    if (count == 0 || m_used[0] != m_first)
        return 0;
    std::size_t low = 1, high = count;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (m_used[mid] == IdAt(mid))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int CIDManager::Allocate()
{
    const std::size_t max = m_max > 0 ? static_cast<std::size_t>(m_max) : 0;
    const std::size_t gap = FirstGap();
    std::size_t position = gap;
    if (gap >= m_used.size() || gap >= max) {
        if (m_used.size() >= max)
            return -1;
        position = m_used.size();
    }
    const int id = IdAt(position);
    m_used.insert(m_used.begin() + static_cast<std::ptrdiff_t>(position), id);
    KeepOrderAt(position);
    return id;
}

// A loaded list may hold identifiers below first, and identifiers of a range
// near the top of int wrap to negative ones: either breaks the order.
void CIDManager::KeepOrderAt(std::size_t position)
{
    if (!m_ascending)
        return;
    if ((position > 0 && m_used[position - 1] >= m_used[position])
        || (position + 1 < m_used.size() && m_used[position] >= m_used[position + 1]))
        m_ascending = false;
}

// Every list this manager writes runs strictly upward through its range (in
// the range's own order, which may wrap past the largest int). A list out of
// that order, or with ids outside the range, would let the walk for the first
// gap hand out an id the list already holds.
bool CIDManager::InAllocationOrder() const
{
    const std::uint32_t max = m_max > 0 ? static_cast<std::uint32_t>(m_max) : 0;
    std::uint32_t next = 0;
    for (std::int32_t id : m_used) {
        const std::uint32_t position = static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(m_first);
        const bool allocatable = position < max;
        const bool reservable = id >= m_first && id < m_end;
        if (position < next || (!allocatable && !reservable))
            return false;
        next = position + 1;
    }
    return true;
}

void CIDManager::Reserve(int id)
{
    if (id < m_first || id >= m_end)
        return;
    const auto it = std::lower_bound(m_used.begin(), m_used.end(), id);
    if (it == m_used.end() || *it != id)
        m_used.insert(it, id);
}

void CIDManager::Free(int id)
{
    if (id < m_first || id >= m_end)
        return;
    const auto it = std::lower_bound(m_used.begin(), m_used.end(), id);
    if (it != m_used.end() && *it == id)
        m_used.erase(it);
}

bool CIDManager::Save(fileimage::CFileImageMaker& image) const
{
    SaveList(image, m_used);
    SaveList(image, m_saved);
    return true;
}

bool CIDManager::Load(int version, fileimage::CFileImageAnalyser& image)
{
    if (version < 40)
        return true;

    m_used.clear();
    std::int32_t count;
    bool complete = image.ReadInt32(count) && LoadIds(image, count, m_used);
    m_ascending = std::adjacent_find(m_used.begin(), m_used.end(),
                                     [](std::int32_t a, std::int32_t b) { return a >= b; }) == m_used.end();
    // A list out of order is not kept, whole or in part: it could not be
    // saved and read again.
    if (!InAllocationOrder()) {
        m_used.clear();
        m_ascending = true;
        return false;
    }
    if (!complete)
        return false;

    m_saved.clear();
    return image.ReadInt32(count) && LoadIds(image, count, m_saved);
}

} // namespace common
