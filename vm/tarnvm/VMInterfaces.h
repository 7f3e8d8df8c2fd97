#pragma once

#include "foundation/common/Guid.h"
#include "foundation/common/Interface.h"

#include <span>

class IMainSystem;
class IInitMainSystem;

// The script machine as the main system drives it: made with one reference,
// initialised once, run once, released at shutdown or before a reload.
class IVM : public IInterface {
public:
    // Loads the script, builds the globals, runs the global constructor and
    // makes the main function's frame. Failures are reported; false leaves a
    // machine that must only be released.
    virtual bool Initialize(IMainSystem* mainSystem, IInitMainSystem* initMainSystem) = 0;
    // Runs until the machine leaves (the window closed or a reload is due).
    virtual bool Run() = 0;
    // Runs until the script is about to pump window messages, or stops.
    virtual bool RunUntilMessagePump() = 0;
    // A view of the machine that lives as long as the machine; no reference
    // is added. Null for identifiers the machine does not answer.
    virtual void* QueryInterface(const GUID& iid) = 0;

protected:
    ~IVM() = default;
};

// Error reports from native code; the user may continue, and may choose not
// to see the same report at the same place again.
class IErrorMsgBox {
public:
    virtual void Show(const char* text) = 0;
    virtual ~IErrorMsgBox() = default;
};

// The game's messages as the program holds them.
class IVMGameMsg {
public:
    // The number of the program's messages.
    virtual int GetMessageCount() = 0;
    virtual ~IVMGameMsg() = default;
};

// Told of every executed instruction while installed (the debugger's hook).
class IVMTraceCallback {
public:
    // codeOffset: where the next instruction starts.
    virtual bool OnStep(int codeOffset) = 0;
    virtual ~IVMTraceCallback() = default;
};

// Installs the debugger's hook; null takes it away again.
class IVMSetTraceCallback {
public:
    virtual void SetTraceCallback(IVMTraceCallback* callback) = 0;
    // Narrows the installed hook to the instructions at these code offsets
    // while the machine runs unstepped: it hears of one before it runs, as
    // of the next after the one before. A machine that cannot narrow keeps
    // telling of every instruction.
    virtual void TraceOnlyAt(std::span<const int> codeOffsets) { (void)codeOffsets; }
    // Every instruction again, as after SetTraceCallback.
    virtual void TraceEveryInstruction() {}
    virtual ~IVMSetTraceCallback() = default;
};

// Break, continue and single steps, for the debugger.
class IVMDebug {
public:
    virtual int GetCodeOffset() = 0;
    // Holds the machine before its next instruction.
    virtual void Break() = 0;
    virtual void Continue() = 0;
    // Lets exactly one instruction run, then holds again.
    virtual void Step() = 0;
    virtual bool IsRunning() = 0;
    virtual ~IVMDebug() = default;
};

class IMemory;

// The page heap and the call stacks, read-only, for the debugger. A missing
// page or one of another kind gives -1 or null.
class IVMDebugPage {
public:
    // The table's size, empty entries included.
    virtual int GetPageCount() = 0;
    // No reference is added.
    virtual IMemory* GetPageMemory(int page) = 0;
    virtual int GetCurrentLocalPage() = 0;
    // -1 while no method runs.
    virtual int GetCurrentStructPage() = 0;
    virtual int GetPageKind(int page) = 0;
    virtual int GetFuncPageFunction(int page) = 0;
    virtual int GetStructPageStruct(int page) = 0;
    virtual int GetGlobalPageNumber() = 0;
    virtual int GetArrayDepth(int page) = 0;
    virtual int GetArrayElementType(int page) = 0;
    virtual int GetLocalPageStackDepth() = 0;
    // Counted from the top (0 = the top).
    virtual int GetLocalPageStackEntry(int index) = 0;
    virtual int GetArrayStructIndex(int page) = 0;
    virtual int GetPageRefCount(int page) = 0;
    virtual int GetFuncPageThis(int page) = 0;
    virtual int GetStructPageStackDepth() = 0;
    // Counted from the top (0 = the top).
    virtual int GetStructPageStackEntry(int index) = 0;
    virtual int GetReturnStackDepth() = 0;
    // Counted from the bottom (0 = the oldest call).
    virtual int GetReturnStackEntry(int index) = 0;
    virtual ~IVMDebugPage() = default;
};

class IDebugFileObjType;

// The tables of the loaded program, read-only, for the debugger. An index
// out of range gives null, 0 or -1. Type records stay valid for the
// machine's life.
class IVMDebugAinFile {
public:
    virtual const char* GetFunctionName(int function) = 0;
    virtual const char* GetStructName(int structIndex) = 0;
    // -1 also for a function without code (at offset 0).
    virtual int GetFunctionVarCount(int function) = 0;
    virtual IDebugFileObjType* GetFunctionVarType(int function, int variable) = 0;
    virtual const char* GetFunctionVarName(int function, int variable) = 0;
    virtual int GetGlobalCount() = 0;
    virtual IDebugFileObjType* GetGlobalType(int index) = 0;
    virtual const char* GetGlobalName(int index) = 0;
    // 0 for a struct that is not there.
    virtual int GetStructMemberCount(int structIndex) = 0;
    virtual IDebugFileObjType* GetStructMemberType(int structIndex, int member) = 0;
    virtual const char* GetStructMemberName(int structIndex, int member) = 0;
    virtual ~IVMDebugAinFile() = default;
};
