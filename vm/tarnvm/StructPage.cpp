/*
 * Implements script structs as pages of slots described by a program record: a slot holds a plain
 * value or the number of another page in the table. Accessors check index and type before they
 * touch a slot. Copying writes into the pages the target's members already own, shares the pages
 * that references name, and then sorts out which delegates refer to the original and which to the
 * copy. Script code can run while members are built or released, so such steps hold the page in
 * the table first. Each struct also lists the delegates that refer to it, so that they can be told
 * when it goes.
 */
#include "vm/tarnvm/StructPage.h"

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageLoad.h"
#include "vm/tarnvm/PageTable.h"

#include <algorithm>
#include <cstring>

namespace tarnvm {

namespace {

// One walk over a value for VisitDelegatePages. A value is a tree no
// deeper than the program's types, visited once per page; a walk beyond
// either bound follows a loop or a shared page of a damaged image.
struct SDelegateWalk {
    CPageTable& table;
    const std::function<bool(CDelegatePage&)>& visit;
    std::size_t stepsLeft;
    int depth = 0;

    bool Walk(std::int32_t page, std::int32_t type);
};

constexpr int kMaxWalkDepth = 1024;

bool SDelegateWalk::Walk(std::int32_t page, std::int32_t type)
{
    if (stepsLeft == 0 || depth >= kMaxWalkDepth)
        return false;
    --stepsLeft;
    switch (type) {
    case typecode::Struct: {
        CStructPage* object = table.GetStructPage(page);
        if (!object)
            return false;
        const SStruct* record = object->GetRecord();
        // The smaller of slots and declared members, so that neither is read past its end; a page
        // without a record has nothing to visit and succeeds.
        const int count = record ? std::min(object->GetVarCount(), static_cast<int>(record->members.size())) : 0;
        ++depth;
        bool ok = true;
        for (int i = 0; ok && i < count; ++i)
            ok = Walk(object->GetVarUnchecked(i), record->members[static_cast<std::size_t>(i)].type.GetTypeCode());
        // Depth measures only the current path, so it is taken back even when a member failed.
        --depth;
        return ok;
    }
    case typecode::Delegate: {
        CDelegatePage* delegate = table.GetDelegatePage(page);
        // False from the callback ends the whole walk, just as a missing page does.
        return delegate && visit(*delegate);
    }
    case typecode::Array: {
        CArrayPage* array = table.GetArrayPage(page);
        if (!array)
            return false;
        // An unallocated array, or one whose element type is not Delegate, counts as done without
        // its elements being looked at.
        if (!array->IsAllocated() || array->GetElementType() != typecode::Delegate)
            return true;
        ++depth;
        bool ok = true;
        for (int i = 0; ok && i < array->Count(); ++i)
            ok = Walk(array->GetPageNumberAt(i), array->GetType());
        --depth;
        return ok;
    }
    default:
        return true;
    }
}

} // namespace

bool VisitDelegatePages(std::int32_t page, std::int32_t type, CPageTable& table,
                        const std::function<bool(CDelegatePage&)>& visit)
{
    SDelegateWalk walk{table, visit, 2 * static_cast<std::size_t>(table.GetSize()) + 64};
    return walk.Walk(page, type);
}

bool CStructPage::Init(const SStruct* record, bool construct)
{
    if (!record)
        return false;
    // Set before the members are filled, since constructors may already reach this page and its
    // accessors need the record. Only the pointer is kept, so the record must outlive the page.
    m_record = record;
    // Members' constructors are script code, which may let go of this page
    // while it is being filled.
    const CPageTable::CHold hold(m_table, m_number, this);
    return InitVarList(*this, record->members, m_table, construct);
}

std::int32_t CStructPage::GetStructIndex() const
{
    const CAinFile* program = m_table.GetProgram();
    return m_record && program ? program->FindStructIndex(m_record->name) : -1;
}

// Answers -1 without a report when the index is outside the record or past the slots the page
// really has. CheckIndex looks at the record alone and reports, which is why the accessors call
// both.
std::int32_t CStructPage::MemberType(int index) const
{
    if (!m_record || index < 0 || static_cast<std::size_t>(index) >= m_record->members.size() ||
        index >= GetVarCount())
        return -1;
    return m_record->members[static_cast<std::size_t>(index)].type.GetTypeCode();
}

bool CStructPage::CheckIndex(int index) const
{
    const std::size_t count = m_record ? m_record->members.size() : 0;
    if (index >= 0 && static_cast<std::size_t>(index) < count)
        return true;
    return ReportOutOfRange("CStructPage");
}

int* CStructPage::GetValues()
{
    return Block().Size() ? Vars() : nullptr;
}

const char* CStructPage::GetTypeName()
{
    return m_record ? m_record->name.c_str() : nullptr;
}

int CStructPage::GetType(int index)
{
    return CheckIndex(index) ? m_record->members[static_cast<std::size_t>(index)].type.GetTypeCode() : -1;
}

int* CStructPage::GetIntPtr(int index)
{
    // Points straight into the block, so it must not be kept once the page is released or its
    // block changes.
    return CheckIndex(index) && slottype::IsIntValue(MemberType(index)) ? Vars() + index : nullptr;
}

float* CStructPage::GetFloatPtr(int index)
{
    return CheckIndex(index) && MemberType(index) == typecode::Float ? reinterpret_cast<float*>(Vars() + index)
                                                                      : nullptr;
}

IString* CStructPage::GetString(int index)
{
    if (!CheckIndex(index) || MemberType(index) != typecode::String)
        return nullptr;
    // The slot holds a page number, not the text, so the table has to look it up.
    return m_table.GetStringPage(GetVarUnchecked(index));
}

IVMStruct* CStructPage::GetStruct(int index)
{
    if (!CheckIndex(index) || MemberType(index) != typecode::Struct)
        return nullptr;
    return m_table.GetStructPage(GetVarUnchecked(index));
}

IVMArray* CStructPage::GetArray(int index)
{
    if (!CheckIndex(index) || MemberType(index) != typecode::Array)
        return nullptr;
    return m_table.GetArrayPage(GetVarUnchecked(index));
}

bool CStructPage::SetInt(int index, int value)
{
    return CheckIndex(index) && slottype::IsIntValue(MemberType(index)) && SetVar(index, value);
}

bool CStructPage::SetFloat(int index, float value)
{
    if (!CheckIndex(index) || MemberType(index) != typecode::Float)
        return false;
    // Slots are integers, so the float's bits are stored unconverted: 1.0f becomes 0x3F800000, not
    // 1.
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return SetVar(index, bits);
}

bool CStructPage::SetString(int index, const char* text)
{
    if (!CheckIndex(index) || MemberType(index) != typecode::String)
        return false;
    // The text goes into the member's own string page and the slot keeps its number, so whoever
    // else knows that page sees the new text.
    CStringPage* string = m_table.GetStringPage(GetVarUnchecked(index));
    return string && string->Assign(text);
}

// Takes out one entry, the latest, since a delegate may be listed more than once: removing 5 from
// 5, 7, 5 leaves 5, 7. A number that is not listed changes nothing.
void CStructPage::RemoveBackReference(std::int32_t delegate)
{
    const auto last = std::find(m_backReferences.rbegin(), m_backReferences.rend(), delegate);
    // The base of a reverse iterator lies one past its element, so the step forward comes first to
    // hit the entry that was found.
    if (last != m_backReferences.rend())
        m_backReferences.erase(std::next(last).base());
}

// Gives a sorted copy without repeats, 7, 5, 7 becoming 5, 7. Callers loop over it while the
// delegates they call may change the real list.
std::vector<std::int32_t> CStructPage::DistinctBackReferences() const
{
    std::vector<std::int32_t> delegates = m_backReferences;
    std::sort(delegates.begin(), delegates.end());
    delegates.erase(std::unique(delegates.begin(), delegates.end()), delegates.end());
    return delegates;
}

bool CStructPage::DetachFromDelegates()
{
    if (m_backReferences.empty())
        return true;
    const CPageTable::CHold hold(m_table, m_number, this);
    for (std::int32_t number : DistinctBackReferences()) {
        CDelegatePage* delegate = m_table.GetDelegatePage(number);
        // A number that no longer names a delegate page is passed over; a delegate that fails to
        // let go stops the loop, leaving the later ones attached.
        if (delegate && !delegate->RemoveObject(m_number))
            return false;
    }
    return true;
}

void CStructPage::ReleaseMemberRefs()
{
    for (int i = m_record ? static_cast<int>(m_record->members.size()) : 0; i-- > 0;) {
        if (!IsReferenceTypeCode(MemberType(i)) || GetVarUnchecked(i) == -1)
            continue;
        const std::int32_t page = GetVarUnchecked(i);
        // Emptied before the release, so that nothing Release sets off can find the old number in
        // the slot or release it a second time.
        SetVar(i, -1);
        m_table.Release(page);
    }
}

void CStructPage::AddRefMemberRefs()
{
    const int count = m_record ? static_cast<int>(m_record->members.size()) : 0;
    for (int i = 0; i < count; ++i) {
        if (IsReferenceTypeCode(MemberType(i)) && GetVarUnchecked(i) != -1)
            m_table.AddRef(GetVarUnchecked(i));
    }
}

// Fills one slot from the source's value. Strings, structs, delegates and arrays are copied into
// the page the slot already names: with 12 in the slot and 30 in the source, page 12 takes the
// contents of page 30 and the slot stays 12. References take over the number itself, uncounted;
// CopyFrom counts them afterwards through AddRefMemberRefs.
bool CStructPage::CopyMember(int slot, std::int32_t sourceValue, const SVariable& member)
{
    std::int32_t target = -1;
    if (!GetVar(slot, target))
        return false;
    switch (member.type.GetTypeCode()) {
    case typecode::Slot:
    case typecode::Int:
    case typecode::Float:
    case typecode::Bool:
    case typecode::Enum:
        return SetVar(slot, sourceValue);
    case typecode::String: {
        CStringPage* to = m_table.GetStringPage(target);
        CStringPage* from = m_table.GetStringPage(sourceValue);
        return to && from && to->Assign(from->Text());
    }
    case typecode::Struct: {
        CStructPage* to = m_table.GetStructPage(target);
        CStructPage* from = m_table.GetStructPage(sourceValue);
        return to && from && to->CopyFrom(from);
    }
    case typecode::Delegate: {
        CDelegatePage* to = m_table.GetDelegatePage(target);
        CDelegatePage* from = m_table.GetDelegatePage(sourceValue);
        // AppendFrom adds to what is there, so the old entries have to go first.
        return to && from && to->Clear() && to->AppendFrom(*from);
    }
    case typecode::Array: {
        CArrayPage* to = m_table.GetArrayPage(target);
        CArrayPage* from = m_table.GetArrayPage(sourceValue);
        if (!to || !from || !to->Free())
            return false;
        // A source array that was never allocated leaves the target freed, which is already the
        // right copy.
        return !from->IsAllocated() || to->CopyFrom(*from);
    }
    default:
        return IsReferenceTypeCode(member.type.GetTypeCode()) && SetVar(slot, sourceValue);
    }
}

// The order matters: old delegates and references are let go while the slots still name them, then
// the values are copied, then the new references are counted, and the delegate bindings come last
// because they need the finished copy. A source that is null or no CStructPage fails; copying onto
// itself succeeds at once.
bool CStructPage::CopyFrom(IVMStruct* source)
{
    auto* from = dynamic_cast<CStructPage*>(source);
    if (from == this)
        return true;
    // Struct members come back to CopyFrom through CopyMember, so each nested copy opens a scope
    // of its own and can be refused by it.
    const CPageTable::CCopyScope walk(m_table);
    if (!walk.Allowed() || !from || !m_record || from->GetCount() != GetCount())
        return false;
    const CPageTable::CHold hold(m_table, m_number, this);
    const CPageTable::CHold holdSource(m_table, from->m_number, from);
    if (!DetachFromDelegates())
        return false;
    ReleaseMemberRefs();
    const int count = std::min(GetVarCount(), static_cast<int>(m_record->members.size()));
    for (int i = 0; i < count; ++i) {
        if (!CopyMember(i, from->GetVarUnchecked(i), m_record->members[static_cast<std::size_t>(i)]))
            return false;
    }
    AddRefMemberRefs();
    return from->CopyDelegateBindings(m_number);
}

// Runs on the original, with the copy's page number. With original 10 and copy 20, each delegate
// that refers to 10 is retargeted first, then those inside 20 are retargeted and drop 10, and last
// those inside 10 drop 20. The last pass is needed because the first also reaches delegates that
// lie inside the original.
bool CStructPage::CopyDelegateBindings(int copy)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    for (std::int32_t number : DistinctBackReferences()) {
        CDelegatePage* delegate = m_table.GetDelegatePage(number);
        if (delegate && !delegate->Retarget(copy, m_number))
            return false;
    }
    const std::int32_t original = m_number;
    const bool copyMoved = VisitDelegatePages(copy, typecode::Struct, m_table, [&](CDelegatePage& delegate) {
        return delegate.Retarget(copy, original) && delegate.RemoveObject(original);
    });
    if (!copyMoved)
        return false;
    return VisitDelegatePages(original, typecode::Struct, m_table,
                              [&](CDelegatePage& delegate) { return delegate.RemoveObject(copy); });
}

bool CStructPage::ReleaseContents()
{
    if (!m_record)
        return false;
    // The destructor is script code that may use the members, so it runs before their pages are
    // released; -1 means there is none. If it fails, the members stay as they are.
    if (m_record->destructor != -1 && !m_table.RunMethod(m_record->destructor, m_number))
        return false;
    return ReleaseVarPages(m_record->members, *this, m_table) && DetachFromDelegates();
}

bool CStructPage::LoadRecord(CReadFile& reader, CPageArena* arena)
{
    // Reference count and how many delegates refer to the struct.
    std::int32_t head[2];
    if (!reader.ReadInt32s(head, 2) || !SetLoadedRefCount(head[0]))
        return false;
    const std::int32_t count = head[1];
    // Each entry takes four bytes, so 40 bytes left allow at most 10. Checked before the resize,
    // so that a damaged count cannot ask for a huge list.
    if (count < 0 || count > reader.GetRemaining() / 4)
        return false;
    m_backReferences.resize(static_cast<std::size_t>(count));
    for (std::int32_t& delegate : m_backReferences) {
        if (!reader.ReadInt32(delegate))
            return false;
    }
    std::string_view name;
    if (!reader.ReadStringView(name))
        return false;
    const CAinFile* program = m_table.GetProgram();
    // The record is found by name in the running program; a struct the program does not know fails
    // to load.
    m_record = program ? program->FindStruct(name) : nullptr;
    return m_record && LoadBlock(reader, arena);
}

// Writes the parts in the order LoadRecord reads them: head, number of delegates, their page
// numbers, struct name, block. Without a record there is no name to write, so the save fails.
bool CStructPage::Save(CWriteFile& writer) const
{
    if (!m_record || !SaveHead(writer) || !writer.WriteInt32(static_cast<std::int32_t>(m_backReferences.size())))
        return false;
    for (std::int32_t delegate : m_backReferences) {
        if (!writer.WriteInt32(delegate))
            return false;
    }
    return writer.WriteString(m_record->name) && SaveBlock(writer);
}

} // namespace tarnvm
