#pragma once

#include "debug/dpanalysis/TokenResult.h"

#include <cstdint>
#include <string>
#include <vector>

class IVM;
class IVMDebug;
class IVMSetTraceCallback;
class IVMDebugPage;
class IVMDebugAinFile;
class IDebugFileObjType;
class IDebugFileVarSource;

namespace dpanalysis {

// The script debugger's hold on the machine: its debug views, and the
// context in which watch expressions and variable records are read. Reads
// never change the machine.
class CDebugVM {
public:
    virtual ~CDebugVM() = default;

    // Takes the views from the machine in order and stops at the first it
    // does not answer; a complete set clears the stopped-by-the-debugger
    // flag. False when a view is missing.
    bool Connect(IVM* vm);

    IVM* GetVM() const { return m_vm; }
    IVMDebug* GetDebug() const { return m_debug; }
    IVMSetTraceCallback* GetSetTraceCallback() const { return m_setTraceCallback; }
    IVMDebugPage* GetDebugPage() const { return m_pages; }
    IVMDebugAinFile* GetDebugAinFile() const { return m_ainFile; }
    bool IsStoppedByDebugger() const { return m_stoppedByDebugger; }
    void SetStoppedByDebugger(bool stopped) { m_stoppedByDebugger = stopped; }

    // A variable by name: the frames' locals and members from the
    // innermost frame out, then the globals.
    CTokenResult ResolveVariable(const std::string& name);
    // A variable of the debug information: a global, a local or member of
    // the innermost frame running its function, or a constant.
    CTokenResult EvaluateVariableRecord(IDebugFileVarSource* record);
    // Fills result (whose type is set) from slot `slot` of `page` at nesting
    // depth `depth` (0 for a variable); false when it cannot be read.
    bool ReadValue(CTokenResult& result, std::int32_t page, std::int32_t slot, std::int32_t depth);

    // The children of a struct or array result, read at depth.
    void ReadChildren(const CTokenResult& parent, std::int32_t depth, std::vector<CTokenResult>& out);
    // Element index of an array result alone.
    bool ReadElement(const CTokenResult& parent, int index, std::int32_t depth, CTokenResult& out);
    // The first member of that name of a struct result alone.
    bool ReadNamedChild(const CTokenResult& parent, const std::string& name, std::int32_t depth, CTokenResult& out);

    static SValueType TypeOf(IDebugFileObjType* type);

private:
    bool Slot(std::int32_t page, std::int32_t index, std::int32_t& value) const;
    int SlotCount(std::int32_t page) const;
    // The local page of the innermost frame running the function; -1 when
    // none does.
    std::int32_t InnermostFrame(std::int32_t function) const;
    // The struct page a member record is read from; -1 when there is none.
    std::int32_t MemberRecordPage(IDebugFileVarSource* record) const;
    // Member k of the struct on page as a child; true when the member takes
    // two slots and the next entry belongs to it.
    bool ReadMember(std::int32_t structType, std::int32_t page, int k, std::int32_t depth, CTokenResult& child);

    IVM* m_vm = nullptr;
    IVMDebug* m_debug = nullptr;
    IVMSetTraceCallback* m_setTraceCallback = nullptr;
    IVMDebugPage* m_pages = nullptr;
    IVMDebugAinFile* m_ainFile = nullptr;
    bool m_stoppedByDebugger = false;
};

} // namespace dpanalysis
