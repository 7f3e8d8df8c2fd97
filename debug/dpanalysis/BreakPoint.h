#pragma once

#include "debug/dpanalysis/TokenAnalyser.h"

#include <memory>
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

// The live breakpoints in the order they were made. The machine asks after
// every instruction, so the offsets of the enabled ones are kept sorted
// apart: an offset without one is answered by one search.
class CBreakPointList {
public:
    virtual ~CBreakPointList() = default;

    void Add(int file, int line, int codeOffset, bool enabled, const std::string& condition, int kind);
    // The first breakpoint of that position, -1 for none.
    int IndexOf(int file, int line) const;
    bool Remove(int file, int line);
    void Clear();
    // Sets the flag of the breakpoint at that index.
    void SetEnabled(int index, bool enabled);

    // The first enabled breakpoint at the offset decides, its condition
    // evaluated in the context.
    bool HitTest(int codeOffset, CDebugVM* context);

    int GetCount() const { return static_cast<int>(m_points.size()); }
    const CBreakPoint& Get(int index) const { return *m_points[static_cast<std::size_t>(index)]; }

private:
    void IndexOffsets();

    std::vector<std::unique_ptr<CBreakPoint>> m_points;
    std::vector<int> m_enabledOffsets;
};

} // namespace dpanalysis
