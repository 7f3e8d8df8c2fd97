#pragma once

#include "debug/dpanalysis/TokenAnalyser.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dpanalysis {

class CDebugVM;

// One live breakpoint: a source position resolved to a code offset, and
// its condition (kind 1: stop while it holds; kind 2: stop when its value
// text changes). A condition that does not parse or has no valid value
// never stops the machine.
class CBreakPoint {
public:
    CBreakPoint(int file, int line, int codeOffset) : file(file), line(line), codeOffset(codeOffset) {}
    virtual ~CBreakPoint() = default;

    // Parses the text whole; a text that does not parse leaves no
    // condition.
    void SetCondition(const std::string& text);
    // Evaluates the condition and keeps whether that failed; true when that
    // changed. Nothing without a condition.
    bool UpdateConditionState(CDebugVM* context);
    // Whether the machine stops here now.
    bool CheckCondition(CDebugVM* context);

    const std::string& GetCondition() const { return m_conditionText; }
    bool HasParsedCondition() const { return m_parsed; }
    bool IsConditionFailed() const { return m_conditionFailed; }

    int file;
    int line;
    int codeOffset;
    bool enabled = true;
    int kind = 0;

private:
    std::string m_conditionText;
    std::string m_lastValue;
    CTokenAnalyser m_condition;
    bool m_parsed = false;
    bool m_conditionFailed = false;
};

// The live breakpoints in the order they were made. The offsets of the
// enabled ones are kept sorted apart, and whoever narrows the machine's
// trace to them hears of each change.
class CBreakPointList {
public:
    virtual ~CBreakPointList() = default;

    void Add(int file, int line, int codeOffset, bool enabled, const std::string& condition, int kind);
    // What Add takes.
    struct SPlacement {
        int file = 0;
        int line = 0;
        int codeOffset = 0;
        bool enabled = true;
        std::string condition;
        int kind = 0;
    };
    // All breakpoints replaced by these, each made as Add makes it; the
    // offsets are indexed once, so a list of any length costs its length.
    void Replace(const std::vector<SPlacement>& placements);
    // The first breakpoint of that position, -1 for none.
    int IndexOf(int file, int line) const;
    bool Remove(int file, int line);
    void Clear();
    // Sets the flag of the breakpoint at that index.
    void SetEnabled(int index, bool enabled);
    // Called after every change of the enabled offsets.
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // Sorted; one per enabled breakpoint.
    std::span<const int> GetEnabledOffsets() const { return m_enabledOffsets; }

    // The first enabled breakpoint at the offset decides, its condition
    // evaluated in the context.
    bool HitTest(int codeOffset, CDebugVM* context);

    int GetCount() const { return static_cast<int>(m_points.size()); }
    const CBreakPoint& Get(int index) const { return *m_points[static_cast<std::size_t>(index)]; }

private:
    void Append(const SPlacement& placement);
    void IndexOffsets();

    std::vector<std::unique_ptr<CBreakPoint>> m_points;
    std::vector<int> m_enabledOffsets;
    std::function<void()> m_onChange;
};

} // namespace dpanalysis
