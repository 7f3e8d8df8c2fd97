/*
 * Answers the library calls through which a script inspects its own machine, and gives native code
 * lookups by name of globals and of declared argument defaults. TarnVMDispatch chooses by function
 * number and works on the published page table or the current machine. The global getters share
 * one path: FindGlobal turns the name into an index and checks the type, then the value is copied
 * out through the view's pointer. The getters of defaults go through ArgumentRecord in a similar
 * way.
 */
#include "vm/tarnvm/TarnVMLibrary.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringWrapper.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/CurrentVM.h"
#include "vm/tarnvm/GlobalLoader.h"
#include "vm/tarnvm/GlobalSaver.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/PageTable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace tarnvm {

namespace {

// The pointer is borrowed: QueryInterface adds no reference, so there is nothing to release, and
// it must not outlive the machine.
IVMGlobal* GlobalView()
{
    CJaffaVM* machine = GetCurrentVM();
    return machine ? static_cast<IVMGlobal*>(machine->QueryInterface(IID_IVMGlobal)) : nullptr;
}

// Names with an '@' (methods, constructors, nested functions) are not the
// script's own functions; a two-byte character whose second byte is 0x40
// is not an '@'.
bool IsPlainName(std::string_view name)
{
    if (name.empty())
        return false;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        // The extra step skips the second byte: with 0x83 0x40 at position 0 the loop goes on at
        // 2, so the 0x40 is not tested. A lead byte at the very end just ends the loop.
        if (IsShiftJISLeadByte(byte))
            ++at;
        else if (byte == '@')
            return false;
    }
    return true;
}

bool ListFunctionNames(IVMArray* names)
{
    const CPageTable* table = CPageTable::GetPublished();
    const CAinFile* program = table ? table->GetProgram() : nullptr;
    if (!names || !program)
        return false;
    // Gathered first because the array is allocated to its final size before its elements are set.
    // The pointers refer to the program's own names and serve within this call.
    std::vector<const std::string*> plain;
    for (const SFunction& function : program->Functions()) {
        if (IsPlainName(function.name))
            plain.push_back(&function.name);
    }
    if (plain.empty())
        return names->Free();
    if (plain.size() > static_cast<std::size_t>(INT_MAX) || !names->Alloc(static_cast<int>(plain.size())))
        return false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        IString* element = names->GetString(static_cast<int>(i));
        // Names set before this point stay in the array, so its contents are partial after this
        // failure.
        if (!element)
            return false;
        element->Set(plain[i]->c_str());
    }
    return true;
}

// A global's index and its type as the view answers it: the view reports an
// unknown name's index -1 itself.
IVMGlobal* FindGlobal(const char* name, std::int32_t type, int& index)
{
    IVMGlobal* view = GlobalView();
    if (!view)
        return nullptr;
    // The index is not tested for -1 here: GetType must see it, since that call is what reports
    // the unknown name.
    index = FindGlobalIndex(name);
    return view->GetType(index) == type ? view : nullptr;
}

// Copies sizeof(T) bytes from the start of the global's slot, so T has to fit the type code given:
// the int and float getters take a whole number, the bool getter a single byte. On failure out
// stays as it was.
template <class T>
bool GetGlobalWord(const char* name, std::int32_t type, T& out)
{
    int index = -1;
    IVMGlobal* view = FindGlobal(name, type, index);
    const void* slot = view ? view->GetPointer(index) : nullptr;
    if (!slot)
        return false;
    std::memcpy(&out, slot, sizeof out);
    return true;
}

const SVariable* ArgumentRecord(const char* name, int n, std::int32_t type)
{
    const CJaffaVM* machine = GetCurrentVM();
    const SVariable* record = machine && name ? machine->GetFunctionArgumentRecord(name, n) : nullptr;
    // An argument without a default, or with a default of another type, counts as not found; no
    // conversion is made.
    return record && record->hasInitialValue && record->type.GetTypeCode() == type ? record : nullptr;
}

bool WriteSaveLog(const CHLLArgs& args)
{
    CJaffaVM* machine = GetCurrentVM();
    if (!machine)
        return false;
    CGlobalSaver saver(machine->GetMemoryFileCompress());
    return saver.WriteLog(args[0].GetString(), args[1].GetString(), args[2].GetString());
}

// The text goes into the script's string only when the whole log was read;
// without a string to receive it nothing is read at all.
bool ReadSaveLog(const CHLLArgs& args)
{
    CJaffaVM* machine = GetCurrentVM();
    if (!machine || !args[2].GetStringPage())
        return false;
    CGlobalLoader loader(machine->GetMemoryFileCompress());
    std::string text;
    if (!loader.ReadLog(args[0].GetString(), args[1].GetString(), text))
        return false;
    IString* out = args[2].GetStringPage();
    if (!out)
        return false;
    out->Set(text.c_str());
    return true;
}

} // namespace

CHLLValue* TarnVMDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    const CPageTable* table = CPageTable::GetPublished();
    CHLLValue value;
    switch (function) {
    case 0:
        value.SetBool(ListFunctionNames(GetHLLArg(arguments, 0).GetArrayPage()));
        break;
    case 1:
        value.SetBool(GetCurrentVM() && GetCurrentVM()->GetProfiler().StartProfile(false));
        break;
    case 2:
        value.SetBool(GetCurrentVM() && GetCurrentVM()->GetProfiler().StopProfile());
        break;
    case 3:
        value.SetBool(WriteSaveLog(CHLLArgs(arguments)));
        break;
    case 4:
        value.SetBool(ReadSaveLog(CHLLArgs(arguments)));
        break;
    case 5:
        value.SetInt(table ? table->CountPages() : 0);
        break;
    case 6:
        // Clamped before the cast: a total of 3000000000 bytes is answered as 2147483647, not as a
        // negative number.
        value.SetInt(table ? static_cast<int>(std::min<std::int64_t>(table->TotalPageBytes(), INT_MAX)) : 0);
        break;
    default:
        break;
    }
    *result = std::move(value);
    return result;
}

// Scans the names in order and compares them byte for byte, so the first of two equal names wins.
// Globals with a null name are passed over.
int FindGlobalIndex(const char* name)
{
    IVMGlobal* view = GlobalView();
    if (!view || !name)
        return -1;
    const int count = view->GetCount();
    for (int i = 0; i < count; ++i) {
        const char* global = view->GetName(i);
        if (global && std::strcmp(global, name) == 0)
            return i;
    }
    return -1;
}

int GetGlobalType(const char* name)
{
    IVMGlobal* view = GlobalView();
    return view ? view->GetType(FindGlobalIndex(name)) : -1;
}

bool GetVMGlobalInt(const char* name, int* out)
{
    return out && GetGlobalWord(name, typecode::Int, *out);
}

bool GetVMGlobalFloat(const char* name, float* out)
{
    return out && GetGlobalWord(name, typecode::Float, *out);
}

bool GetVMGlobalBool(const char* name, bool* out)
{
    // Takes the first byte of the slot, the lowest on a little-endian machine: a stored 1 reads as
    // true, a stored 0x100 as false.
    std::uint8_t lowest = 0;
    if (!out || !GetGlobalWord(name, typecode::Bool, lowest))
        return false;
    *out = lowest != 0;
    return true;
}

bool GetVMGlobalString(const char* name, IString* out)
{
    int index = -1;
    IVMGlobal* view = out ? FindGlobal(name, typecode::String, index) : nullptr;
    auto* text = view ? static_cast<IString*>(view->GetPointer(index)) : nullptr;
    if (!text)
        return false;
    const char* value = text->Get();
    out->Set(value ? value : "");
    return true;
}

bool GetFunctionArgumentTypes(const char* name, std::vector<std::int32_t>& types)
{
    const CJaffaVM* machine = GetCurrentVM();
    // Filled separately so that a lookup that fails midway leaves types alone; on success the
    // codes go behind what types already holds.
    std::vector<std::int32_t> found;
    if (!machine || !name || !machine->GetFunctionArgumentTypes(name, found))
        return false;
    types.insert(types.end(), found.begin(), found.end());
    return true;
}

// The return value tells whether a matching default exists: a declared default of 0 still gives
// true.
bool GetFunctionArgumentDefaultInt(int* out, const char* name, int n)
{
    const SVariable* record = out ? ArgumentRecord(name, n, typecode::Int) : nullptr;
    if (record)
        *out = record->initialInt;
    return record != nullptr;
}

bool GetFunctionArgumentDefaultFloat(float* out, const char* name, int n)
{
    const SVariable* record = out ? ArgumentRecord(name, n, typecode::Float) : nullptr;
    if (record)
        *out = record->initialFloat;
    return record != nullptr;
}

bool GetFunctionArgumentDefaultBool(bool* out, const char* name, int n)
{
    // A bool default is kept in initialInt, where a nonzero value counts as true: 2 gives true.
    const SVariable* record = out ? ArgumentRecord(name, n, typecode::Bool) : nullptr;
    if (record)
        *out = record->initialInt != 0;
    return record != nullptr;
}

bool GetFunctionArgumentDefaultString(std::string* out, const char* name, int n)
{
    const SVariable* record = out ? ArgumentRecord(name, n, typecode::String) : nullptr;
    if (record)
        *out = record->initialString.Get();
    return record != nullptr;
}

} // namespace tarnvm
