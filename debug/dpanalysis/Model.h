#pragma once

#include "debug/dpanalysis/BreakPoint.h"
#include "debug/dpanalysis/BreakPointFile.h"
#include "debug/dpanalysis/FuncStackInfo.h"

#include <functional>
#include <string>

class IDebugFile;
class IVMDebug;
class IVMDebugPage;

namespace dpanalysis {

class CDebugVM;

// The script debugger's state besides the machine: the debug information,
// the call-stack snapshot, and the breakpoints, live and in their file.
class CModel {
public:
    explicit CModel(IDebugFile* debugFile) : m_debugFile(debugFile) {}
    virtual ~CModel() = default;

    // Takes the views of the machine the main system runs now; false when
    // one is missing.
    bool Initialize();

    // The debug information's name of the file, or "".
    std::string GetFileName(int file) const;
    // The first file of that name, or -1.
    int IndexOfFile(const std::string& name) const;

    // The live list afresh from the file; records whose position has no
    // code stay in the file only. A file refused for its size leaves both
    // as they were.
    void ReloadBreakPoints();
    // A breakpoint at the position is removed, else one is made where the
    // position has code; the file follows.
    void ToggleBreakPoint(int file, int line);
    void ToggleEnabled(int file, int line);
    bool HitTest(int codeOffset, CDebugVM* context) { return m_breakPoints.HitTest(codeOffset, context); }
    void SetOnBreakPointsChanged(std::function<void()> onChange) { m_breakPoints.SetOnChange(std::move(onChange)); }

    IDebugFile* GetDebugFile() const { return m_debugFile; }
    IVMDebug* GetDebug() const { return m_debug; }
    IVMDebugPage* GetDebugPage() const { return m_pages; }
    CFuncStackInfo& GetStackInfo() { return m_stack; }
    const CBreakPointList& GetBreakPoints() const { return m_breakPoints; }
    CBreakPointFile& GetBreakPointFile() { return m_file; }

private:
    IDebugFile* m_debugFile;
    IVMDebug* m_debug = nullptr;
    IVMDebugPage* m_pages = nullptr;
    CFuncStackInfo m_stack;
    CBreakPointList m_breakPoints;
    CBreakPointFile m_file;
};

} // namespace dpanalysis
