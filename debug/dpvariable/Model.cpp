/*
 * Reads the running machine's pages as 32-bit slots and turns them into names, value texts and the
 * images sent to the viewer program. Initialize fetches the three debug views that the rest works
 * on. Global, local and struct slots get their types and names from the ain file's declarations,
 * while an array page has one element type for all its slots and a delegate page holds triples.
 * The write methods append to the caller's image as they go, so after a false result the image may
 * be half written and has to be dropped.
 */
#include "debug/dpvariable/Model.h"

#include "debug/dpvariable/PageKinds.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <algorithm>
#include <cstring>

namespace dpvariable {

namespace {

// Given as the element type of an array whose elements are arrays themselves. It counts as a
// reference type, so such elements are written with the reference count of the page they name.
constexpr int kArrayType = 79;

// "グローバルページ", "関数", "構造体"
constexpr const char* kGlobalPageName = "\x83\x4f\x83\x8d\x81\x5b\x83\x6f\x83\x8b\x83\x79\x81\x5b\x83\x57";
// Used for a local page whose function has no name in the ain file.
constexpr const char* kFunctionName = "\x8a\xd6\x90\x94";
constexpr const char* kStructName = "\x8d\x5c\x91\xa2\x91\xcc";

// Slots of these types hold the number of another page.
bool IsReferenceType(int type)
{
    // String slots (12) also hold a page number, which StringText follows, but they are left out
    // here, so the viewer gets them as plain values with a count of 0.
    return type == 13 || type == 21 || type == 63 || type == 79 || type == 89;
}

// The type texts that do not depend on the value.
const char* PlainTypeText(int type)
{
    // Null tells the caller that the text has to be worked out from the value, or that the type is
    // unknown.
    switch (type) {
    case 0: return "void";
    case 10: return "int";
    case 11: return "float";
    case 12: return "string";
    case 47: return "bool";
    case 92: return "enum";
    case 63: return "delegate";
    case 18: return "ref int";
    case 19: return "ref float";
    case 20: return "ref string";
    case 51: return "ref bool";
    case 67: return "ref delegate";
    case 93: return "ref enum";
    default: return nullptr;
    }
}

int TypeCode(IDebugFileObjType* type)
{
    // A missing declaration becomes -1, the value at which WriteDeclaredEntries gives up.
    return type ? type->GetTypeCode() : -1;
}

} // namespace

bool CModel::Initialize()
{
    // The machine is looked up afresh on each call, because a reload replaces it and the views
    // kept from the old one no longer apply.
    return Initialize(host::QueryMainSystem<IVM>(IID_IVM));
}

bool CModel::Initialize(IVM* vm)
{
    m_debug = vm ? static_cast<IVMDebug*>(vm->QueryInterface(IID_IVMDebug)) : nullptr;
    m_pages = vm ? static_cast<IVMDebugPage*>(vm->QueryInterface(IID_IVMDebugPage)) : nullptr;
    m_ainFile = vm ? static_cast<IVMDebugAinFile*>(vm->QueryInterface(IID_IVMDebugAinFile)) : nullptr;
    if (m_debug && m_pages && m_ainFile)
        return true;
    // The views are kept all together or not at all, so a failed call also clears those of an
    // earlier machine and the null checks in the other methods then hold.
    m_debug = nullptr;
    m_pages = nullptr;
    m_ainFile = nullptr;
    return false;
}

int CModel::GetSlotCount(int page)
{
    IMemory* memory = m_pages ? m_pages->GetPageMemory(page) : nullptr;
    // A slot is 4 bytes and a remainder is not counted, so 10 bytes make 2 slots. A page without
    // memory gives -1, which keeps it apart from an empty page with 0.
    return memory ? memory->GetSize() / 4 : -1;
}

bool CModel::GetSlot(int page, int slot, int& value)
{
    IMemory* memory = m_pages ? m_pages->GetPageMemory(page) : nullptr;
    // On failure the value is left as the caller set it; the array and delegate writers start from
    // 0 for that reason.
    if (!memory || slot < 0 || slot >= memory->GetSize() / 4)
        return false;
    std::memcpy(&value, memory->GetBuffer() + static_cast<std::size_t>(slot) * 4, 4);
    return true;
}

bool CModel::SetSlot(int page, int slot, int value)
{
    IMemory* memory = m_pages ? m_pages->GetPageMemory(page) : nullptr;
    if (!memory || slot < 0 || slot >= memory->GetSize() / 4)
        return false;
    // Only the raw word is replaced. No reference count is changed and the slot's type is not
    // looked at, so a caller that stores a page number must see to both.
    std::memcpy(memory->GetBuffer() + static_cast<std::size_t>(slot) * 4, &value, 4);
    return true;
}

std::string CModel::StringText(int page)
{
    // The kind is checked first because the number may come from any slot; a page that is not a
    // string gives an empty text instead of its raw bytes.
    IMemory* memory = m_pages && m_pages->GetPageKind(page) == pagekind::String ? m_pages->GetPageMemory(page) : nullptr;
    if (!memory || memory->GetSize() <= 0)
        return std::string();
    const char* text = reinterpret_cast<const char*>(memory->GetBuffer());
    // The text ends at its terminator or at the end of the page's memory, so a page without a
    // terminator is not read past its end.
    return std::string(text, strnlen(text, static_cast<std::size_t>(memory->GetSize())));
}

std::string CModel::GetStructPageName(int page)
{
    const char* name = m_ainFile && m_pages ? m_ainFile->GetStructName(m_pages->GetStructPageStruct(page)) : nullptr;
    return name ? name : "struct";
}

std::string CModel::ElementText(int page)
{
    // Both views are used unchecked here; GetArrayTypeText tests them before it calls.
    const int type = m_pages->GetArrayElementType(page);
    // Type 0 is passed over so that it ends in the empty text below, which GetArrayTypeText
    // returns without any array brackets around it.
    if (const char* plain = PlainTypeText(type); plain && type != 0)
        return plain;
    if (type != 13 && type != 21 && type != 89)
        return std::string();
    const char* structName = m_ainFile->GetStructName(m_pages->GetArrayStructIndex(page));
    return (type == 13 ? "" : "ref ") + std::string(structName ? structName : "struct");
}

std::string CModel::GetArrayTypeText(int page, bool elementOnly)
{
    if (!m_pages || !m_ainFile)
        return std::string();
    const std::string element = ElementText(page);
    if (element.empty() || elementOnly)
        return element;
    // The depth counts the array levels below the outermost one: depth 0 with int elements gives
    // array<int>, depth 1 gives array<array<int>>. A negative depth is held to no levels at all,
    // since the count is also used as an unsigned length below.
    const int levels = std::max(m_pages->GetArrayDepth(page) + 1, 0);
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "array<";
    text += element;
    text.append(static_cast<std::size_t>(levels), '>');
    return text;
}

std::string CModel::GetTypeText(int type, int value)
{
    if (const char* plain = PlainTypeText(type))
        return plain;
    switch (type) {
    case 82: return "<address>";
    // From here the value is taken as a page number, and that page supplies the struct's name or
    // the array's element type. The same declared type can therefore give different texts for
    // different values.
    case 13: return GetStructPageName(value);
    case 21:
    case 89: return "ref " + GetStructPageName(value);
    case 79: return GetArrayTypeText(value, false);
    case 80: return "ref " + GetArrayTypeText(value, false);
    default: return "???";
    }
}

std::string CModel::GetValueText(int type, int value)
{
    switch (type) {
    case 10:
    case 92: return FormatString("%d", value);
    case 11: {
        float number = 0.0f;
        // The slot holds the float's bits, not a number to convert: 1065353216 (0x3F800000) gives
        // 1.00000.
        std::memcpy(&number, &value, 4);
        return FormatString("%.5f", number);
    }
    case 12: return StringText(value);
    case 47: return value != 0 ? "true" : "false";
    // Other types show the raw number in brackets, padded to seven places, so references line up
    // in a list.
    default: return FormatString("<%7d>", value);
    }
}

std::string CModel::GetPageName(int page)
{
    if (!m_pages || !m_ainFile)
        return std::string();
    switch (m_pages->GetPageKind(page)) {
    case pagekind::Global: return kGlobalPageName;
    case pagekind::Local: {
        const char* name = m_ainFile->GetFunctionName(m_pages->GetFuncPageFunction(page));
        return name ? std::string(name) + "()" : kFunctionName;
    }
    case pagekind::String: return "\"" + StringText(page) + "\"";
    case pagekind::Array: return GetArrayTypeText(page, false);
    case pagekind::Struct: {
        const char* name = m_ainFile->GetStructName(m_pages->GetStructPageStruct(page));
        return name ? name : kStructName;
    }
    case pagekind::Delegate: return "delegate";
    // A kind of -1 marks a page number that holds no page at present; such numbers still appear in
    // the page list.
    case -1: return "(empty)";
    default: return "???";
    }
}

int CModel::GetGlobalType(int index)
{
    return m_ainFile ? TypeCode(m_ainFile->GetGlobalType(index)) : -1;
}

const char* CModel::GetGlobalName(int index)
{
    return m_ainFile ? m_ainFile->GetGlobalName(index) : nullptr;
}

int CModel::GetLocalType(int function, int index)
{
    return m_ainFile ? TypeCode(m_ainFile->GetFunctionVarType(function, index)) : -1;
}

const char* CModel::GetLocalName(int function, int index)
{
    return m_ainFile ? m_ainFile->GetFunctionVarName(function, index) : nullptr;
}

int CModel::GetMemberType(int structType, int index)
{
    return m_ainFile ? TypeCode(m_ainFile->GetStructMemberType(structType, index)) : -1;
}

const char* CModel::GetMemberName(int structType, int index)
{
    return m_ainFile ? m_ainFile->GetStructMemberName(structType, index) : nullptr;
}

int CModel::GetArrayElementTypeCode(int page)
{
    if (!m_pages)
        return -1;
    // With a depth of 1 or more the slots hold inner arrays, whatever the innermost element type
    // is; only at depth 0 is that type the slots' own.
    return m_pages->GetArrayDepth(page) >= 1 ? kArrayType : m_pages->GetArrayElementType(page);
}

int CModel::DeclarationOwner(int page, int kind)
{
    switch (kind) {
    case pagekind::Local: return m_pages->GetFuncPageFunction(page);
    case pagekind::Struct: return m_pages->GetStructPageStruct(page);
    // Globals belong to no function or struct; the 0 is a filler that the global lookups ignore.
    default: return 0;
    }
}

int CModel::DeclarationCount(int kind, int owner)
{
    switch (kind) {
    case pagekind::Global: return m_ainFile->GetGlobalCount();
    case pagekind::Local: return m_ainFile->GetFunctionVarCount(owner);
    case pagekind::Struct: return m_ainFile->GetStructMemberCount(owner);
    default: return -1;
    }
}

int CModel::DeclaredType(int kind, int owner, int index)
{
    switch (kind) {
    case pagekind::Global: return GetGlobalType(index);
    case pagekind::Local: return GetLocalType(owner, index);
    case pagekind::Struct: return GetMemberType(owner, index);
    default: return -1;
    }
}

const char* CModel::DeclaredName(int kind, int owner, int index)
{
    switch (kind) {
    case pagekind::Global: return GetGlobalName(index);
    case pagekind::Local: return GetLocalName(owner, index);
    case pagekind::Struct: return GetMemberName(owner, index);
    default: return nullptr;
    }
}

int CModel::GetDeclaredSlotType(int page, int slot)
{
    if (!m_pages || !m_ainFile)
        return -1;
    const int kind = m_pages->GetPageKind(page);
    if (kind == pagekind::Array)
        return GetArrayElementTypeCode(page);
    // String and delegate pages have no declarations, so their slots come out as -1.
    return DeclaredType(kind, DeclarationOwner(page, kind), slot);
}

std::string CModel::GetDelegateEntryLine(int objectPage, int function, int heldPage)
{
    const char* name = m_ainFile ? m_ainFile->GetFunctionName(function) : nullptr;
    // Object 12, function OnHit and held page 7 give "12 <OnHit> (7)", with the 12 padded to six
    // places.
    return FormatString("%6d", objectPage) + " <" + (name ? name : "???") + "> (" + FormatString("%d", heldPage) +
           ")";
}

std::uint32_t CModel::GetTotalPageSize()
{
    if (!m_pages)
        return 0;
    std::uint32_t total = 0;
    const int count = m_pages->GetPageCount();
    for (int page = 0; page < count; ++page) {
        if (IMemory* memory = m_pages->GetPageMemory(page))
            total += static_cast<std::uint32_t>(memory->GetSize());
    }
    return total;
}

void CModel::WriteTotal(fileimage::CFileImageMaker& maker)
{
    // The unsigned total goes out with its bits unchanged, so one of 2 GiB or more has to be read
    // back as unsigned.
    maker.WriteInt32(static_cast<int>(GetTotalPageSize()));
}

bool CModel::WritePageList(fileimage::CFileImageMaker& maker)
{
    if (!m_pages || !m_ainFile)
        return false;
    const int count = m_pages->GetPageCount();
    // The count goes first and a record follows for every number below it, empty pages included,
    // so a record's position is its page number.
    maker.WriteInt32(count);
    for (int page = 0; page < count; ++page) {
        maker.WriteInt32(m_pages->GetPageKind(page));
        maker.WriteString(GetPageName(page));
        maker.WriteInt32(m_pages->GetPageRefCount(page));
    }
    return true;
}

int CModel::ResolvePage(int page, int slot)
{
    if (page == -3) {
        const int depth = m_pages->GetLocalPageStackDepth();
        if (slot < 0 || slot >= depth)
            return -1;
        // Here the slot picks a frame, in the order WriteCallStack writes them: at depth 5, slot 0
        // is entry 3 and slot 3 is entry 0. Entry 4, the outermost frame, is left out there too.
        page = m_pages->GetLocalPageStackEntry(depth - slot - 2);
        // The slot has been used up by choosing the frame; left in place, it would be followed
        // below as a slot of that frame's page.
        slot = -1;
    } else if (page == -2) {
        page = m_pages->GetCurrentLocalPage();
    }
    // A slot other than -1 asks for the page that the slot refers to, so its value replaces the
    // page number. The old number is passed by value, which lets the same variable take the
    // result.
    if (slot != -1 && !GetSlot(page, slot, page))
        return -1;
    // A followed slot can hold any number, so only one that is in the range of pages gets through.
    return page >= 0 && page < m_pages->GetPageCount() ? page : -1;
}

void CModel::WriteEntry(fileimage::CFileImageMaker& maker, int type, const char* name, int value)
{
    const bool reference = IsReferenceType(type);
    maker.WriteString(GetTypeText(type, value));
    maker.WriteString(name);
    maker.WriteInt32(value);
    maker.WriteString(GetValueText(type, value));
    maker.WriteBool(reference);
    // Only a reference's value is a page number that can be looked up; others get 0, which keeps
    // the record's layout the same.
    maker.WriteInt32(reference ? m_pages->GetPageRefCount(value) : 0);
}

bool CModel::WriteDeclaredEntries(fileimage::CFileImageMaker& maker, int page, int kind, int owner, int count)
{
    for (int index = 0; index < count; ++index) {
        const int type = DeclaredType(kind, owner, index);
        const char* name = DeclaredName(kind, owner, index);
        int value = 0;
        // A missing declaration or a page shorter than its declarations ends the image early. The
        // count written before then no longer matches the entries.
        if (type == -1 || !name || !GetSlot(page, index, value))
            return false;
        WriteEntry(maker, type, name, value);
    }
    return true;
}

bool CModel::WriteArrayContent(fileimage::CFileImageMaker& maker, int page)
{
    // A page without memory counts -1 slots and is written as an empty array.
    const int count = std::max(GetSlotCount(page), 0);
    const int type = GetArrayElementTypeCode(page);
    const bool reference = IsReferenceType(type);
    maker.WriteInt32(count);
    maker.WriteString(GetArrayTypeText(page, false));
    for (int index = 0; index < count; ++index) {
        int value = 0;
        GetSlot(page, index, value);
        maker.WriteInt32(value);
        maker.WriteString(GetValueText(type, value));
        maker.WriteBool(reference);
        maker.WriteInt32(reference ? m_pages->GetPageRefCount(value) : 0);
    }
    return true;
}

bool CModel::WriteDelegateContent(fileimage::CFileImageMaker& maker, int page)
{
    // Each entry takes three slots: object page, function and held page. Slots left over are
    // dropped, so 7 slots give 2 entries.
    const int count = std::max(GetSlotCount(page), 0) / 3;
    maker.WriteInt32(count);
    for (int entry = 0; entry < count; ++entry) {
        int object = 0;
        int function = 0;
        int held = 0;
        GetSlot(page, entry * 3, object);
        GetSlot(page, entry * 3 + 1, function);
        GetSlot(page, entry * 3 + 2, held);
        maker.WriteString(GetDelegateEntryLine(object, function, held));
        maker.WriteInt32(object);
        maker.WriteInt32(m_pages->GetPageRefCount(object));
    }
    return true;
}

bool CModel::WritePageContent(fileimage::CFileImageMaker& maker, int page, int slot, int& resolved)
{
    if (!m_pages || !m_ainFile)
        return false;
    // Set before anything is written, because the caller sends the resolved number back with the
    // answer; the request may have named -2, -3 or a slot instead of a page.
    resolved = ResolvePage(page, slot);
    if (resolved < 0)
        return false;
    const int kind = m_pages->GetPageKind(resolved);
    maker.WriteInt32(kind);
    switch (kind) {
    case pagekind::Global:
    case pagekind::Local:
    case pagekind::Struct: {
        const int owner = DeclarationOwner(resolved, kind);
        int count = DeclarationCount(kind, owner);
        // The machine gives no variable count for a function whose code
        // starts the code buffer; its frame lists none rather than a count
        // of -1 that no entries follow.
        if (kind == pagekind::Local)
            count = std::max(count, 0);
        maker.WriteInt32(count);
        // What follows the count depends on the kind written first: locals and structs put their
        // name before the entries, globals have none.
        if (kind == pagekind::Local) {
            const char* name = m_ainFile->GetFunctionName(owner);
            maker.WriteString(name ? name : "");
        } else if (kind == pagekind::Struct) {
            maker.WriteString(GetStructPageName(resolved));
        }
        return WriteDeclaredEntries(maker, resolved, kind, owner, count);
    }
    case pagekind::String: maker.WriteString(StringText(resolved)); return true;
    case pagekind::Array: return WriteArrayContent(maker, resolved);
    case pagekind::Delegate: return WriteDelegateContent(maker, resolved);
    default: return false;
    }
}

bool CModel::WriteCallStack(fileimage::CFileImageMaker& maker)
{
    if (!m_pages || !m_ainFile)
        return false;
    // The bottom entry is the outermost frame, which has no function.
    const int depth = m_pages->GetLocalPageStackDepth();
    // The count is written ahead of the frames and has to match the loop below: depth 5 gives 4
    // frames, and depths 0 and 1 both give none.
    maker.WriteInt32(std::max(depth - 1, 0));
    for (int position = depth - 2; position >= 0; --position) {
        const int local = m_pages->GetLocalPageStackEntry(position);
        const char* name = m_ainFile->GetFunctionName(m_pages->GetFuncPageFunction(local));
        // A frame without a function name fails the whole list, since the count already promises a
        // record for it.
        if (!name)
            return false;
        maker.WriteString(name);
        maker.WriteInt32(local);
        maker.WriteInt32(m_pages->GetFuncPageThis(local));
    }
    return true;
}

} // namespace dpvariable
