#pragma once

#include "debug/debugfile/DebugFile.h"
#include "debug/dpanalysis/DebugVM.h"
#include "tests/support/ScriptMachine.h"

#include <functional>
#include <memory>
#include <string>

namespace dpanalysistest {

// An assembled script whose variables cover every kind the debugger reads,
// run in debug mode with its debug information. The script stops twice by
// calling a test library: mark 1 inside a method of the struct "holder",
// called from "outer" (locals and a ref string, ref int and unread ref
// struct parameter), and mark 2 in "main" after the call returned.
//
// Globals: g = 5; a = 1, b = 11, c = 21; holder (a = 2, b = 12, ref int r
// on g, after = 7, inner.deep = 8, inner.leaf.z = 9, name = "nm"); ints
// (25 ints, i * 4); grid (2 arrays of 3 ints); three (a delegate of 3
// entries), none (a delegate whose page is gone); s = "ab"; nothing (a ref
// struct Holder that refers to no page). "outer" has text (ref string on
// s), ri (ref int on g), rh (ref struct Holder, no page), outerOnly = 33 and
// a = 31; the method has a = 3.
class CWatchMachine {
public:
    using Stop = std::function<void(dpanalysis::CDebugVM& context, int mark)>;

    CWatchMachine();
    ~CWatchMachine();
    CWatchMachine(const CWatchMachine&) = delete;
    CWatchMachine& operator=(const CWatchMachine&) = delete;

    // Runs the script; stop is called at each mark with the machine held
    // in the library call.
    void Run(const Stop& stop);

    debugfile::CDebugFile& DebugFile() { return m_debugFile; }
    testsupport::CScriptMachine& Machine() { return *m_machine; }

private:
    debugfile::CDebugFile m_debugFile;
    std::unique_ptr<testsupport::CScriptMachine> m_machine;
};

} // namespace dpanalysistest
