/*
 * Declares the objects through which debug plug-ins reach the machine: trace hook, run control,
 * page and stack queries, and program tables. Those that work on the machine keep nothing but a
 * reference to it, while the table view also keeps the type adapters it has handed out. The
 * references are bound at construction, so the machine and the program must outlive these objects.
 */
#pragma once

#include "vm/tarnvm/DebugObjType.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <memory>
#include <unordered_map>

namespace tarnvm {

// Only references to these two are held here, so their declarations suffice. CDebugObjType is
// different: the map below deletes its adapters through unique_ptr, which needs the complete type.
class CAinFile;
class CJaffaVM;

// The trace hook as the debug plug-ins set it; lives inside the machine.
class CVMSetTraceCallBack final : public IVMSetTraceCallback {
public:
    explicit CVMSetTraceCallBack(CJaffaVM& machine) : m_machine(machine) {}
    void SetTraceCallback(IVMTraceCallback* callback) override;
    void TraceOnlyAt(std::span<const int> codeOffsets) override;
    void TraceEveryInstruction() override;

private:
    CJaffaVM& m_machine;
};

// The debugger's run control; lives inside the machine.
class CVMDebug final : public IVMDebug {
public:
    explicit CVMDebug(CJaffaVM& machine) : m_machine(machine) {}
    int GetCodeOffset() override;
    void Break() override;
    void Continue() override;
    void Step() override;
    bool IsRunning() override;

private:
    CJaffaVM& m_machine;
};

// Looks up pages by number and reads the machine's stacks without changing them. Entries of the
// local and struct page stacks count from the newest, those of the return stack from the oldest.
class CVMDebugPage final : public IVMDebugPage {
public:
    explicit CVMDebugPage(CJaffaVM& machine) : m_machine(machine) {}
    int GetPageCount() override;
    IMemory* GetPageMemory(int page) override;
    int GetCurrentLocalPage() override;
    int GetCurrentStructPage() override;
    int GetPageKind(int page) override;
    int GetFuncPageFunction(int page) override;
    int GetStructPageStruct(int page) override;
    int GetGlobalPageNumber() override;
    int GetArrayDepth(int page) override;
    int GetArrayElementType(int page) override;
    int GetLocalPageStackDepth() override;
    int GetLocalPageStackEntry(int index) override;
    int GetArrayStructIndex(int page) override;
    int GetPageRefCount(int page) override;
    int GetFuncPageThis(int page) override;
    int GetStructPageStackDepth() override;
    int GetStructPageStackEntry(int index) override;
    int GetReturnStackDepth() override;
    int GetReturnStackEntry(int index) override;

private:
    CJaffaVM& m_machine;
};

// The loaded program's tables for the debugger; lives inside the machine.
class CVMDebugAinFile final : public IVMDebugAinFile {
public:
    explicit CVMDebugAinFile(const CAinFile& program) : m_program(program) {}
    const char* GetFunctionName(int function) override;
    const char* GetStructName(int structIndex) override;
    int GetFunctionVarCount(int function) override;
    IDebugFileObjType* GetFunctionVarType(int function, int variable) override;
    const char* GetFunctionVarName(int function, int variable) override;
    int GetGlobalCount() override;
    IDebugFileObjType* GetGlobalType(int index) override;
    const char* GetGlobalName(int index) override;
    int GetStructMemberCount(int structIndex) override;
    IDebugFileObjType* GetStructMemberType(int structIndex, int member) override;
    const char* GetStructMemberName(int structIndex, int member) override;

private:
    // The debugger's record for a type of the program, made on first use.
    IDebugFileObjType* Adapt(const CObjType* type);

    const CAinFile& m_program;
    // Keyed by the address of the type, so two variables of equal type get separate adapters.
    // Entries are not removed while this object lives, and since each adapter has its own
    // allocation, pointers already given out stay good when the map grows. The program's records
    // must not move meanwhile, or the keys would no longer match them.
    std::unordered_map<const CObjType*, std::unique_ptr<CDebugObjType>> m_types;
};

} // namespace tarnvm
