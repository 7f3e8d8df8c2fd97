/*
 * Reads script values out of the running machine's memory pages for the debugger. Connect obtains
 * the machine's views, which the reading methods share. ResolveVariable starts from a name and
 * EvaluateVariableRecord from a debug record; both settle a type, a page and a slot and pass them
 * to ReadValue, which decodes the slot by its type code. Structs and arrays only note that they
 * have children, and ReadChildren, ReadElement and ReadNamedChild read those later through
 * ReadValue, one level deeper.
 */
#include "debug/dpanalysis/DebugVM.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "foundation/host/DebugServices.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <cstring>

namespace dpanalysis {

namespace {

// Members of these types take two slots; the member entry after one
// stands for its second slot.
bool TakesTwoSlots(std::int32_t code)
{
    // The codes have to agree with how members are laid out: one missing here would make the walks
    // over struct members take a second slot for a member of its own.
    return code == 18 || code == 19 || code == 51 || code == 89 || code == 93;
}

// The first of count names that equals name; -1 when none does.
template <class NameAt>
int FindName(const std::string& name, int count, NameAt nameAt)
{
    // A count of 0 or less gives -1, and entries without a name are passed over.
    for (int i = 0; i < count; ++i) {
        const char* found = nameAt(i);
        if (found && name == found)
            return i;
    }
    return -1;
}

} // namespace

bool CDebugVM::Connect(IVM* vm)
{
    // The old views are dropped first, so that none of them outlives a change of machine, also
    // when vm is null.
    m_vm = vm;
    m_debug = nullptr;
    m_setTraceCallback = nullptr;
    m_pages = nullptr;
    m_ainFile = nullptr;
    if (!m_vm)
        return false;
    // Each view is asked for only when the one before it was found, so a non-null m_ainFile means
    // that all four are there. When one is missing, those found before it stay set, which is why
    // readers test both m_pages and m_ainFile.
    m_debug = static_cast<IVMDebug*>(m_vm->QueryInterface(IID_IVMDebug));
    if (m_debug)
        m_setTraceCallback = static_cast<IVMSetTraceCallback*>(m_vm->QueryInterface(IID_IVMSetTraceCallback));
    if (m_setTraceCallback)
        m_pages = static_cast<IVMDebugPage*>(m_vm->QueryInterface(IID_IVMDebugPage));
    if (m_pages)
        m_ainFile = static_cast<IVMDebugAinFile*>(m_vm->QueryInterface(IID_IVMDebugAinFile));
    if (!m_ainFile)
        return false;
    m_stoppedByDebugger = false;
    return true;
}

SValueType CDebugVM::TypeOf(IDebugFileObjType* type)
{
    SValueType result;
    if (!type)
        return result;
    result.code = type->GetTypeCode();
    const char* name = type->GetName();
    result.name = name ? name : "";
    // Only these codes carry an element type, and only the first subtype is kept. The recursion
    // follows nesting: 79 of 79 of 10 becomes a chain of three types.
    if ((result.code == 79 || result.code == 80 || result.code == 82) && type->GetSubTypeCount() > 0 &&
        type->GetSubType(0))
        result.subTypes.push_back(TypeOf(type->GetSubType(0)));
    return result;
}

int CDebugVM::SlotCount(std::int32_t page) const
{
    // A slot is 4 bytes, so a page of 40 bytes has 10 slots. The -1 keeps a page without memory
    // apart from an empty one, and it fails every index check of the form index >= count.
    IMemory* memory = m_pages->GetPageMemory(page);
    return memory ? memory->GetSize() / 4 : -1;
}

bool CDebugVM::Slot(std::int32_t page, std::int32_t index, std::int32_t& value) const
{
    IMemory* memory = m_pages->GetPageMemory(page);
    // This bound guards every slot read, because page and index often come from script memory
    // themselves. On failure value is left as it was.
    if (!memory || index < 0 || index >= memory->GetSize() / 4)
        return false;
    std::memcpy(&value, memory->GetBuffer() + static_cast<std::size_t>(index) * 4, sizeof value);
    return true;
}

std::int32_t CDebugVM::InnermostFrame(std::int32_t function) const
{
    const int depth = m_pages->GetLocalPageStackDepth();
    // The search runs from position 0 and takes the first match, so of several frames of a
    // recursive function the one nearest position 0 is used.
    for (int position = 0; position < depth; ++position) {
        const std::int32_t local = m_pages->GetLocalPageStackEntry(position);
        if (m_pages->GetFuncPageFunction(local) == function)
            return local;
    }
    return -1;
}

// A member record that names a function is read from the object of the
// innermost frame running it. The compiler's member records belong to their
// struct and name no function (-1): they are read from the innermost frame
// whose object has that member at that index.
std::int32_t CDebugVM::MemberRecordPage(IDebugFileVarSource* record) const
{
    const std::int32_t function = record->GetFunction();
    if (function >= 0)
        return m_pages->GetFuncPageThis(InnermostFrame(function));
    const char* name = record->GetName();
    // A record without a name cannot be matched, so the depth of 0 skips the loop and gives -1.
    const int depth = name ? m_pages->GetLocalPageStackDepth() : 0;
    for (int position = 0; position < depth; ++position) {
        const std::int32_t object = m_pages->GetFuncPageThis(m_pages->GetLocalPageStackEntry(position));
        const char* member =
            m_ainFile->GetStructMemberName(m_pages->GetStructPageStruct(object), record->GetIndex());
        // Objects of different structs may have different members at this index, so the name has
        // to agree before the object is taken.
        if (member && std::strcmp(member, name) == 0)
            return object;
    }
    return -1;
}

bool CDebugVM::ReadValue(CTokenResult& result, std::int32_t page, std::int32_t slot, std::int32_t depth)
{
    // The caller sets result.type beforehand. The result counts as invalid until its whole case
    // has succeeded; page may already be filled in when the read fails.
    result.valid = false;
    std::int32_t v = 0;
    if (!m_pages || !Slot(page, slot, v))
        return false;
    switch (result.type.code) {
    case 10:
    case 47:
    case 92:
        // The value lies in the slot itself, so page and slot name the variable's own place.
        result.page = page;
        result.slot = slot;
        result.intValue = v;
        break;
    case 11:
        result.page = page;
        result.slot = slot;
        // The slot's bits are taken over unconverted: 0x3F800000 becomes 1.0, not a large number.
        std::memcpy(&result.floatValue, &v, sizeof v);
        break;
    case 12:
    case 20: {
        // The slot holds the number of another page, whose bytes are the text.
        result.page = v;
        IMemory* memory = m_pages->GetPageMemory(v);
        if (!memory)
            return false;
        const char* text = reinterpret_cast<const char*>(memory->GetBuffer());
        const std::size_t size = text ? static_cast<std::size_t>(memory->GetSize()) : 0;
        // The length is bounded by the page's size, so text without a terminating zero ends with
        // its page; a page without a buffer gives an empty string.
        result.stringValue.assign(text ? text : "", strnlen(text ? text : "", size));
        break;
    }
    case 13:
    case 21:
    case 89: {
        result.page = v;
        // The limit ends the descent where objects refer to each other in a ring. Variables start
        // at depth 0 and children are one deeper, so at depth 4 plain values still read while
        // structs and arrays come out invalid.
        if (depth >= 4 || !m_pages->GetPageMemory(v))
            return false;
        // The name is taken from the object actually found on the page and replaces the one from
        // the declared type.
        const char* name = m_ainFile ? m_ainFile->GetStructName(m_pages->GetStructPageStruct(v)) : nullptr;
        result.type.name = name ? name : "";
        // Children are not read here, so a large object costs nothing until someone asks for them.
        result.SetPendingChildren(this, depth + 1);
        break;
    }
    case 18:
    case 19:
    case 51:
    case 93: {
        result.page = v;
        std::int32_t target = 0, value = 0;
        // Two slots form a reference, first a page and then an index in it. With 12 and 3 stored,
        // the value comes from slot 3 of page 12, and page and slot name that target instead of
        // the variable.
        if (!Slot(page, slot + 1, target) || !Slot(v, target, value))
            return false;
        result.slot = target;
        if (result.type.code == 19)
            std::memcpy(&result.floatValue, &value, sizeof value);
        else
            result.intValue = value;
        break;
    }
    case 63:
    case 67: {
        result.page = v;
        IMemory* memory = m_pages->GetPageMemory(v);
        // A page of 36 bytes gives 3. A missing page gives -1, yet the result still counts as
        // valid.
        result.intValue = memory ? memory->GetSize() / 12 : -1;
        break;
    }
    case 79:
    case 80:
        result.page = v;
        if (depth >= 4 || !m_pages->GetPageMemory(v))
            return false;
        result.SetPendingChildren(this, depth + 1);
        break;
    case 82: {
        result.page = v;
        std::int32_t target = 0;
        // The second slot is an index into the page named by the first, checked here against that
        // page's slots.
        if (!Slot(page, slot + 1, target) || target < 0 || target >= SlotCount(v))
            return false;
        result.slot = target;
        CTokenResult child;
        if (!result.type.subTypes.empty())
            child.type = result.type.subTypes.front();
        // The element is read at once as the only child. Its own failure shows in child.valid and
        // leaves this result valid.
        child.valid = ReadValue(child, v, target, depth + 1);
        result.AddChild(std::move(child));
        break;
    }
    default:
        return false;
    }
    result.valid = true;
    return true;
}

bool CDebugVM::ReadMember(std::int32_t structType, std::int32_t page, int k, std::int32_t depth, CTokenResult& child)
{
    const char* name = m_ainFile->GetStructMemberName(structType, k);
    IDebugFileObjType* type = m_ainFile->GetStructMemberType(structType, k);
    // Without a name or type the child stays blank and invalid, and the walk goes on by one entry.
    if (!name || !type)
        return false;
    child.name = name;
    child.type = TypeOf(type);
    child.valid = ReadValue(child, page, k, depth);
    // Tells the caller how far to move on, not whether the read succeeded; that is in child.valid.
    // ReadValue may change the type's name but not its code, so the code is still the declared
    // one.
    return TakesTwoSlots(child.type.code);
}

void CDebugVM::ReadChildren(const CTokenResult& parent, std::int32_t depth, std::vector<CTokenResult>& out)
{
    out.clear();
    if (!m_pages || !m_ainFile)
        return;
    const std::int32_t code = parent.type.code;
    if (code == 79 || code == 80) {
        const int count = SlotCount(parent.page);
        // A page without memory counts as -1, which has to become 0 before the cast to an unsigned
        // size.
        out.resize(static_cast<std::size_t>(count > 0 ? count : 0));
        for (int i = 0; i < count; ++i)
            ReadElement(parent, i, depth, out[static_cast<std::size_t>(i)]);
        return;
    }
    const std::int32_t structType = m_pages->GetStructPageStruct(parent.page);
    const int count = m_ainFile->GetStructMemberCount(structType);
    for (int k = 0; k < count; ++k) {
        CTokenResult& child = out.emplace_back();
        // With a two-slot member at entry 0, entry 1 is its second half, so the next member read
        // is entry 2.
        if (ReadMember(structType, parent.page, k, depth, child))
            ++k;
    }
}

bool CDebugVM::ReadElement(const CTokenResult& parent, int index, std::int32_t depth, CTokenResult& out)
{
    // Reads one element without building the whole array. False means only that the index is out
    // of range, with out untouched; an element that cannot be read gives true with out.valid
    // false.
    if (!m_pages || index < 0 || index >= SlotCount(parent.page))
        return false;
    out = CTokenResult();
    if (!parent.type.subTypes.empty())
        out.type = parent.type.subTypes.front();
    out.valid = ReadValue(out, parent.page, index, depth);
    return true;
}

bool CDebugVM::ReadNamedChild(const CTokenResult& parent, const std::string& name, std::int32_t depth,
                              CTokenResult& out)
{
    if (!m_pages || !m_ainFile)
        return false;
    const std::int32_t structType = m_pages->GetStructPageStruct(parent.page);
    const int count = m_ainFile->GetStructMemberCount(structType);
    for (int k = 0; k < count; ++k) {
        const char* memberName = m_ainFile->GetStructMemberName(structType, k);
        IDebugFileObjType* type = m_ainFile->GetStructMemberType(structType, k);
        // True says that the name exists, even when its value could not be read.
        if (memberName && type && name == memberName) {
            out = CTokenResult();
            ReadMember(structType, parent.page, k, depth, out);
            return true;
        }
        // Takes the same steps as ReadChildren, so that the entry for a second slot is never
        // compared with the name.
        if (type && TakesTwoSlots(type->GetTypeCode()))
            ++k;
    }
    return false;
}

CTokenResult CDebugVM::ResolveVariable(const std::string& name)
{
    CTokenResult found;
    found.name = name;
    if (!m_pages || !m_ainFile)
        return found;
    // A name found whose read fails does not end the search; when nothing
    // else is found, the first such variable is the (invalid) result with
    // its type, so that a reference that cannot be read equals NULL.
    bool haveFound = false;
    // Reads the variable at slot k of page when the name is there (k >= 0);
    // true when it was read into found.
    const auto readFound = [&](int k, std::int32_t origin, IDebugFileObjType* type, std::int32_t page) {
        if (k < 0)
            return false;
        CTokenResult candidate;
        candidate.name = name;
        candidate.origin = origin;
        candidate.type = TypeOf(type);
        // Globals are never element references.
        const bool read = !(origin == CTokenResult::Global && candidate.type.code == 82) &&
                          ReadValue(candidate, page, k, 0);
        // A variable that was read replaces an earlier unreadable one, while a second unreadable
        // one does not replace the first.
        if (read || !haveFound) {
            found = std::move(candidate);
            haveFound = true;
        }
        return read;
    };

    const int depth = m_pages->GetLocalPageStackDepth();
    // Each frame is searched in turn, its function's variables before its object's members, so a
    // local hides a member of the same name and both hide a global.
    for (int position = 0; position < depth; ++position) {
        const std::int32_t local = m_pages->GetLocalPageStackEntry(position);
        const std::int32_t function = m_pages->GetFuncPageFunction(local);
        int k = FindName(name, m_ainFile->GetFunctionVarCount(function),
                         [&](int i) { return m_ainFile->GetFunctionVarName(function, i); });
        // The value comes from the innermost frame of that function, so for a recursive function
        // outer calls do not show their own values.
        if (readFound(k, CTokenResult::Local, m_ainFile->GetFunctionVarType(function, k), InnermostFrame(function)))
            return found;
        const std::int32_t structType = m_pages->GetStructPageStruct(m_pages->GetFuncPageThis(local));
        k = FindName(name, m_ainFile->GetStructMemberCount(structType),
                     [&](int i) { return m_ainFile->GetStructMemberName(structType, i); });
        if (readFound(k, CTokenResult::Member, m_ainFile->GetStructMemberType(structType, k),
                      m_pages->GetFuncPageThis(InnermostFrame(function))))
            return found;
    }
    const int k = FindName(name, m_ainFile->GetGlobalCount(), [&](int i) { return m_ainFile->GetGlobalName(i); });
    // The return value is not needed: found holds the global, an earlier unreadable variable, or
    // just the name with nothing valid.
    readFound(k, CTokenResult::Global, m_ainFile->GetGlobalType(k), m_pages->GetGlobalPageNumber());
    return found;
}

CTokenResult CDebugVM::EvaluateVariableRecord(IDebugFileVarSource* record)
{
    CTokenResult result;
    if (!record)
        return result;
    const char* name = record->GetName();
    result.name = name ? name : "";
    result.origin = record->GetScopeKind();
    result.type = TypeOf(record->GetType());
    // Without a connected machine the name, origin and type are still returned, but the result
    // stays invalid, constants included.
    if (!m_pages || !m_ainFile)
        return result;
    switch (result.origin) {
    case CTokenResult::Global:
        // As in ResolveVariable, a global of this code is not read and stays invalid.
        if (result.type.code != 82)
            ReadValue(result, m_pages->GetGlobalPageNumber(), record->GetIndex(), 0);
        break;
    case CTokenResult::Local:
        ReadValue(result, InnermostFrame(record->GetFunction()), record->GetIndex(), 0);
        break;
    case CTokenResult::Member:
        ReadValue(result, MemberRecordPage(record), record->GetIndex(), 0);
        break;
    case CTokenResult::Constant:
        // A constant's value is in the record itself, so no page is touched. Each case also
        // exchanges the type code, 10 for 2 for example; a code without a case takes the validity
        // back.
        result.valid = true;
        switch (result.type.code) {
        case 10:
            result.type.code = 2;
            result.intValue = record->GetIntValue();
            break;
        case 11:
            result.type.code = 3;
            result.floatValue = record->GetFloatValue();
            break;
        case 12: {
            result.type.code = 4;
            const char* text = record->GetStringValue();
            result.stringValue = text ? text : "";
            break;
        }
        case 47:
            result.type.code = 48;
            result.intValue = record->GetIntValue();
            break;
        case 92:
            result.type.code = 91;
            result.intValue = record->GetIntValue();
            break;
        default:
            result.valid = false;
            break;
        }
        break;
    default:
        break;
    }
    return result;
}

} // namespace dpanalysis
