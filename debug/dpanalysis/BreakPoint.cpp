/*
 * Keeps a list of break points and decides whether reaching a code offset counts as a hit. The
 * list owns the points and, beside them, a sorted array of the enabled ones' offsets, which
 * IndexOffsets rebuilds after changes made through the list. HitTest asks that array first, then
 * finds the point and lets its kind and condition decide.
 */
#include "debug/dpanalysis/BreakPoint.h"

#include <algorithm>

namespace dpanalysis {

void CBreakPoint::SetCondition(const std::string& text)
{
    m_conditionText = text;
    // A parse replaces the old tree, or leaves none when it fails.
    m_parsed = m_condition.Parse(text) && !text.empty();
    if (m_parsed)
        m_conditionFailed = false;
}

// True when the condition has just begun to fail or to work again, not for failing as such.
bool CBreakPoint::UpdateConditionState(CDebugVM* context)
{
    if (!m_parsed)
        return false;
    std::string value;
    const bool failed = !m_condition.EvaluateToText(context, value);
    const bool changed = failed != m_conditionFailed;
    m_conditionFailed = failed;
    return changed;
}

bool CBreakPoint::CheckCondition(CDebugVM* context)
{
    std::string value;
    if (m_conditionFailed || !m_parsed || !m_condition.EvaluateToText(context, value))
        return false;
    switch (kind) {
    case 1: return m_condition.EvaluateToBool(context);
    // Hits when the value's text differs from the remembered one: with 3 remembered, the values 3,
    // 3, 4 hit once, at the 4.
    case 2:
        if (value == m_lastValue)
            return false;
        m_lastValue = value;
        return true;
    default: return true;
    }
}

void CBreakPointList::Add(int file, int line, int codeOffset, bool enabled, const std::string& condition, int kind)
{
    Append({file, line, codeOffset, enabled, condition, kind});
    IndexOffsets();
}

void CBreakPointList::Replace(const std::vector<SPlacement>& placements)
{
    m_points.clear();
    m_points.reserve(placements.size());
    for (const SPlacement& placement : placements)
        Append(placement);
    // Indexed once for the whole batch, so the change callback runs once too.
    IndexOffsets();
}

void CBreakPointList::Append(const SPlacement& placement)
{
    auto point = std::make_unique<CBreakPoint>(placement.file, placement.line, placement.codeOffset);
    point->enabled = placement.enabled;
    point->SetCondition(placement.condition);
    point->kind = placement.kind;
    m_points.push_back(std::move(point));
}

int CBreakPointList::IndexOf(int file, int line) const
{
    for (std::size_t index = 0; index < m_points.size(); ++index) {
        if (m_points[index]->file == file && m_points[index]->line == line)
            return static_cast<int>(index);
    }
    return -1;
}

bool CBreakPointList::Remove(int file, int line)
{
    const int index = IndexOf(file, line);
    if (index < 0)
        return false;
    // Frees the point; the ones behind it move down by one index.
    m_points.erase(m_points.begin() + index);
    IndexOffsets();
    return true;
}

void CBreakPointList::Clear()
{
    m_points.clear();
    m_enabledOffsets.clear();
    if (m_onChange)
        m_onChange();
}

void CBreakPointList::SetEnabled(int index, bool enabled)
{
    if (index < 0 || index >= GetCount())
        return;
    m_points[static_cast<std::size_t>(index)]->enabled = enabled;
    IndexOffsets();
}

void CBreakPointList::IndexOffsets()
{
    m_enabledOffsets.clear();
    for (const auto& point : m_points) {
        if (point->enabled)
            m_enabledOffsets.push_back(point->codeOffset);
    }
    // Sorted for the binary search in HitTest; equal offsets may repeat. The callback comes last,
    // so that it runs with the new index in place.
    std::sort(m_enabledOffsets.begin(), m_enabledOffsets.end());
    if (m_onChange)
        m_onChange();
}

bool CBreakPointList::HitTest(int codeOffset, CDebugVM* context)
{
    if (!std::binary_search(m_enabledOffsets.begin(), m_enabledOffsets.end(), codeOffset))
        return false;
    for (const auto& point : m_points) {
        if (!point->enabled || point->codeOffset != codeOffset)
            continue;
        // The first one here decides, also when its condition says no.
        if (point->kind == 0 || point->GetCondition().empty())
            return true;
        // Must come before CheckCondition, which returns false while the failed flag is set: this
        // call clears the flag once the condition evaluates again.
        point->UpdateConditionState(context);
        return point->CheckCondition(context);
    }
    return false;
}

} // namespace dpanalysis
