/*
 * Answers a debugger's questions about a running virtual machine and passes its run control on to
 * it. Trace, run and page calls go straight to the machine, so an answer holds only for the moment
 * it is asked. The page queries yield function and struct numbers, and the table lookups turn such
 * numbers into names and types. A page, index or stack position that is not found gives -1, a null
 * pointer or, for the member count of a struct, 0, so callers must test the result before using
 * it.
 */
#include "vm/tarnvm/JaffaVMDebug.h"

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/FuncPage.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/StructPage.h"

namespace tarnvm {

void CVMSetTraceCallBack::SetTraceCallback(IVMTraceCallback* callback)
{
    // No hook at all is the same as a hook that does nothing, and it keeps
    // the dispatcher on its fast path.
    m_machine.SetTraceCallback(callback);
    // Polling is requested only along with a hook. Passing null takes the hook away but does not
    // withdraw an earlier request here.
    if (callback)
        m_machine.PollWhenDebugging();
}

void CVMSetTraceCallBack::TraceOnlyAt(std::span<const int> codeOffsets)
{
    m_machine.TraceOnlyAt(codeOffsets);
}

void CVMSetTraceCallBack::TraceEveryInstruction()
{
    m_machine.TraceEveryInstruction();
}

int CVMDebug::GetCodeOffset()
{
    return m_machine.GetCodeOffset();
}

void CVMDebug::Break()
{
    m_machine.HoldBeforeNextInstruction();
}

void CVMDebug::Continue()
{
    m_machine.SetRunning(true);
    // A preceding Step leaves the stepping flag set. Without clearing it, the machine would be set
    // running but still marked as stepping.
    m_machine.SetStepping(false);
}

void CVMDebug::Step()
{
    m_machine.SetRunning(true);
    m_machine.SetStepping(true);
}

bool CVMDebug::IsRunning()
{
    return m_machine.IsRunning();
}

namespace {

// Index 0 is the newest entry. With three entries, index 0 reads At(2), index 2 reads At(0) and
// index 3 gives -1. An empty stack gives -1 for index 0 too, so the current-page getters need no
// check of their own.
int FromTop(const CIntStack& stack, int index)
{
    return index < 0 || index >= stack.Count() ? -1 : stack.At(stack.Count() - 1 - index);
}

} // namespace

int CVMDebugPage::GetPageCount()
{
    return m_machine.GetPageTable().GetSize();
}

IMemory* CVMDebugPage::GetPageMemory(int page)
{
    CPage* found = m_machine.GetPageTable().GetPage(page);
    return found ? found->GetMemoryInterface() : nullptr;
}

int CVMDebugPage::GetCurrentLocalPage()
{
    return FromTop(m_machine.GetLocalPageStack(), 0);
}

int CVMDebugPage::GetCurrentStructPage()
{
    return FromTop(m_machine.GetStructPageStack(), 0);
}

int CVMDebugPage::GetPageKind(int page)
{
    const CPage* found = m_machine.GetPageTable().GetPage(page);
    return found ? found->GetKind() : -1;
}

int CVMDebugPage::GetFuncPageFunction(int page)
{
    const CFuncPage* local = m_machine.GetPageTable().GetFuncPage(page);
    // Two cases give -1: no function page under this number, and a function page that has no
    // function set.
    return local && local->GetFunction() ? local->GetFunction()->number : -1;
}

int CVMDebugPage::GetStructPageStruct(int page)
{
    const CStructPage* object = m_machine.GetPageTable().GetStructPage(page);
    return object ? object->GetStructIndex() : -1;
}

int CVMDebugPage::GetGlobalPageNumber()
{
    return m_machine.GetPageTable().GetGlobalPageNumber();
}

int CVMDebugPage::GetArrayDepth(int page)
{
    const CArrayPage* array = m_machine.GetPageTable().GetArrayPage(page);
    return array ? array->GetDepth() : -1;
}

int CVMDebugPage::GetArrayElementType(int page)
{
    const CArrayPage* array = m_machine.GetPageTable().GetArrayPage(page);
    return array ? array->GetElementType() : -1;
}

int CVMDebugPage::GetLocalPageStackDepth()
{
    return m_machine.GetLocalPageStack().Count();
}

int CVMDebugPage::GetLocalPageStackEntry(int index)
{
    return FromTop(m_machine.GetLocalPageStack(), index);
}

int CVMDebugPage::GetArrayStructIndex(int page)
{
    const CArrayPage* array = m_machine.GetPageTable().GetArrayPage(page);
    return array ? array->GetStructIndex() : -1;
}

int CVMDebugPage::GetPageRefCount(int page)
{
    const CPage* found = m_machine.GetPageTable().GetPage(page);
    return found ? found->GetRefCount() : -1;
}

int CVMDebugPage::GetFuncPageThis(int page)
{
    const CFuncPage* local = m_machine.GetPageTable().GetFuncPage(page);
    return local ? local->GetThisPage() : -1;
}

int CVMDebugPage::GetStructPageStackDepth()
{
    return m_machine.GetStructPageStack().Count();
}

int CVMDebugPage::GetStructPageStackEntry(int index)
{
    return FromTop(m_machine.GetStructPageStack(), index);
}

int CVMDebugPage::GetReturnStackDepth()
{
    return m_machine.GetReturnStack().Count();
}

int CVMDebugPage::GetReturnStackEntry(int index)
{
    const CIntStack& stack = m_machine.GetReturnStack();
    // Counts from the bottom, unlike the two page stacks: with three entries, index 0 is the
    // oldest and index 2 the newest. To go from the newest down, start at the depth minus 1.
    return index < 0 || index >= stack.Count() ? -1 : stack.At(index);
}

namespace {

template <class T>
const T* At(const std::vector<T>& items, int index)
{
    // The result points into the vector, so it holds only as long as the vector's elements stay
    // where they are.
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? &items[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

// Null means there is no such record; a record with an empty name gives an empty string instead.
// The text belongs to the record and must not be freed by the caller.
const char* NameOf(const auto* record)
{
    return record ? record->name.c_str() : nullptr;
}

} // namespace

IDebugFileObjType* CVMDebugAinFile::Adapt(const CObjType* type)
{
    if (!type)
        return nullptr;
    // The lookup inserts an empty entry for a new type, and the reference lets the next lines fill
    // it in place. Later calls with the same address get the same adapter.
    std::unique_ptr<CDebugObjType>& adapter = m_types[type];
    if (!adapter)
        adapter = std::make_unique<CDebugObjType>(*type, m_program.Program());
    return adapter.get();
}

const char* CVMDebugAinFile::GetFunctionName(int function)
{
    return NameOf(At(m_program.Functions(), function));
}

const char* CVMDebugAinFile::GetStructName(int structIndex)
{
    return NameOf(At(m_program.Structs(), structIndex));
}

int CVMDebugAinFile::GetFunctionVarCount(int function)
{
    const SFunction* record = At(m_program.Functions(), function);
    // A function whose address is 0 gives -1, just as an unknown number does, while one with an
    // address but no variables gives 0.
    return record && record->address != 0 ? static_cast<int>(record->variables.size()) : -1;
}

IDebugFileObjType* CVMDebugAinFile::GetFunctionVarType(int function, int variable)
{
    const SFunction* record = At(m_program.Functions(), function);
    const SVariable* found = record ? At(record->variables, variable) : nullptr;
    // Passes the address of the type inside the program's own record, not of a copy, because Adapt
    // uses that address as its key.
    return Adapt(found ? &found->type : nullptr);
}

const char* CVMDebugAinFile::GetFunctionVarName(int function, int variable)
{
    const SFunction* record = At(m_program.Functions(), function);
    return NameOf(record ? At(record->variables, variable) : nullptr);
}

int CVMDebugAinFile::GetGlobalCount()
{
    return static_cast<int>(m_program.Globals().size());
}

IDebugFileObjType* CVMDebugAinFile::GetGlobalType(int index)
{
    const SVariable* global = At(m_program.Globals(), index);
    return Adapt(global ? &global->type : nullptr);
}

const char* CVMDebugAinFile::GetGlobalName(int index)
{
    return NameOf(At(m_program.Globals(), index));
}

int CVMDebugAinFile::GetStructMemberCount(int structIndex)
{
    const SStruct* record = At(m_program.Structs(), structIndex);
    // An unknown struct gives 0, the same as one without members; GetStructName tells them apart
    // by returning null for the unknown one.
    return record ? static_cast<int>(record->members.size()) : 0;
}

IDebugFileObjType* CVMDebugAinFile::GetStructMemberType(int structIndex, int member)
{
    const SStruct* record = At(m_program.Structs(), structIndex);
    const SVariable* found = record ? At(record->members, member) : nullptr;
    return Adapt(found ? &found->type : nullptr);
}

const char* CVMDebugAinFile::GetStructMemberName(int structIndex, int member)
{
    const SStruct* record = At(m_program.Structs(), structIndex);
    return NameOf(record ? At(record->members, member) : nullptr);
}

} // namespace tarnvm
