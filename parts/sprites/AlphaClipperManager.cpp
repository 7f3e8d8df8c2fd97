/*
 * Keeps a use count for each alpha clipper number, carries the counts through the saved image, and
 * separately steps an iterator over part numbers to the next one found in a component list.
 */
#include "parts/sprites/AlphaClipperManager.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponentList.h"

namespace partsengine {

namespace {

// Adds in unsigned arithmetic, where overflow wraps instead of being undefined: a step of
// 4294967295 takes 5 to 4, and 2147483647 plus 1 becomes -2147483648.
void Step(std::int32_t& count, std::uint32_t step)
{
    count = std::int32_t(std::uint32_t(count) + step);
}

} // namespace

void CAlphaClipperManager::AddUse(int number)
{
    Step(m_counts[number], 1);
}

void CAlphaClipperManager::ReleaseUse(int number)
{
    const auto it = m_counts.find(number);
    if (it != m_counts.end())
        Step(it->second, std::uint32_t(-1));
}

int CAlphaClipperManager::GetCount(int number) const
{
    const auto it = m_counts.find(number);
    return it == m_counts.end() ? 0 : it->second;
}

bool CAlphaClipperManager::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(int(m_counts.size()));
    for (const auto& [number, count] : m_counts) {
        maker.WriteInt32(number);
        maker.WriteInt32(count);
    }
    return true;
}

bool CAlphaClipperManager::Load(fileimage::CFileImageAnalyser& reader)
{
    m_counts.clear();
    std::int32_t entries = 0;
    if (!reader.ReadInt32(entries))
        return false;
    for (std::int32_t i = 0; i < entries; ++i) {
        std::int32_t number = 0;
        std::int32_t count = 0;
        if (!reader.ReadInt32(number) || !reader.ReadInt32(count))
            return false;
        m_counts.emplace(number, count);
    }
    return true;
}

// Does not move past a part it has found: the caller must raise the index before the next call, or
// the same part comes back. A null list gives a null part at once.
void NextExistingPart(SPartNumberIterator& iterator)
{
    iterator.part = nullptr;
    while (iterator.list && iterator.index < iterator.count) {
        iterator.part = iterator.list->FindComponent(iterator.numbers[iterator.index]);
        if (iterator.part)
            return;
        ++iterator.index;
    }
}

} // namespace partsengine
