/*
 * Sorts array type codes into a few kinds and uses the kind to pick how one element is referred
 * to, stored into or copied. Value kinds go through the array's typed setters, struct elements are
 * copied into the page they already have, and reference kinds swap their target while the shared
 * page table's count for the old page is released. Kinds that cannot take part are reported
 * through the message functions. Callers pick the index; the reference maker checks it against the
 * count itself.
 */
#include "vm/tarnvm/ArrayElements.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageTable.h"

namespace tarnvm {

namespace arraykind {

// The kind decides which accessor of the array gets used, so two types may share a kind only if
// the same accessor fits both. The two page references are named as cases of their own, and only
// codes not listed reach the two-slot test in the default.
EKind Of(std::int32_t type)
{
    switch (type) {
    case typecode::Int:
    case typecode::Bool:
    case typecode::Enum:
        return EKind::IntLike;
    case typecode::Float:
        return EKind::Float;
    case typecode::String:
        return EKind::String;
    case typecode::Struct:
        return EKind::Struct;
    case typecode::RefString:
    case typecode::RefStruct:
        return EKind::PageRef;
    case typecode::Delegate:
    case typecode::RefDelegate:
        return EKind::Delegate;
    case typecode::Array:
        return EKind::Nested;
    default:
        return slottype::IsTwoSlotReference(type) ? EKind::PairRef : EKind::Other;
    }
}

} // namespace arraykind

namespace arraymessage {

namespace {

// "【 %d 】です" closes every message about a type.
bool ReportType(const char* head, std::int32_t type)
{
    // The texts are Shift-JIS bytes written as escapes, so they do not depend on the encoding of
    // the source. The head goes in through %s and is never itself read as a format.
    return usernotice::Error(FormatString("%s\x81\x79 %d \x81\x7a\x82\xc5\x82\xb7", head, type));
}

} // namespace

bool AllocationFailed()
{
    // "配列の確保に失敗しました"
    return usernotice::Error("\x94\x7a\x97\xf1\x82\xcc\x8a\x6d\x95\xdb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd");
}

bool InsertionFailed()
{
    // "配列要素の挿入に失敗しました"
    return usernotice::Error(
        "\x94\x7a\x97\xf1\x97\x76\x91\x66\x82\xcc\x91\x7d\x93\xfc\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd");
}

bool ElementMissing()
{
    // "配列要素の取得に失敗しました"
    return usernotice::Error(
        "\x94\x7a\x97\xf1\x97\x76\x91\x66\x82\xcc\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd");
}

bool CannotCopy(std::int32_t type)
{
    // "コピー出来ない型"
    return ReportType("\x83\x52\x83\x73\x81\x5b\x8f\x6f\x97\x88\x82\xc8\x82\xa2\x8c\x5e", type);
}

bool CannotSort(std::int32_t type)
{
    // "配列ソート出来ない型"
    return ReportType("\x94\x7a\x97\xf1\x83\x5c\x81\x5b\x83\x67\x8f\x6f\x97\x88\x82\xc8\x82\xa2\x8c\x5e", type);
}

bool CannotSearch(std::int32_t type)
{
    // "配列検索出来ない型"
    return ReportType("\x94\x7a\x97\xf1\x8c\x9f\x8d\xf5\x8f\x6f\x97\x88\x82\xc8\x82\xa2\x8c\x5e", type);
}

bool CannotCompare(std::int32_t type)
{
    // "配列比較出来ない型"
    return ReportType("\x94\x7a\x97\xf1\x94\xe4\x8a\x72\x8f\x6f\x97\x88\x82\xc8\x82\xa2\x8c\x5e", type);
}

} // namespace arraymessage

namespace {

using arraykind::EKind;

// The reference type an element reference of the array's type has; -1 for
// types whose elements cannot be referred to.
std::int32_t ReferenceTypeOf(std::int32_t type)
{
    // Value types and their reference types lead to the same answer, and both enum forms become
    // plain int references. Delegates and nested arrays fall to the default, which ReferToElement
    // turns into a report.
    switch (type) {
    case typecode::Int:
    case typecode::Enum:
    case typecode::RefInt:
    case typecode::RefEnum:
        return typecode::RefInt;
    case typecode::Float:
    case typecode::RefFloat:
        return typecode::RefFloat;
    case typecode::String:
    case typecode::RefString:
        return typecode::RefString;
    case typecode::Struct:
    case typecode::RefStruct:
        return typecode::RefStruct;
    case typecode::Bool:
    case typecode::RefBool:
        return typecode::RefBool;
    case typecode::StructSlotRef:
        return typecode::StructSlotRef;
    default:
        return typecode::None;
    }
}

CHLLValue MakeReference(std::int32_t referenceType, std::int32_t page, std::int32_t slot)
{
    // String and struct references are made from the page alone, so the slot passed for them is
    // dropped.
    switch (referenceType) {
    case typecode::RefInt:
        return CHLLValue::MakeRefInt(page, slot);
    case typecode::RefFloat:
        return CHLLValue::MakeRefFloat(page, slot);
    case typecode::RefBool:
        return CHLLValue::MakeRefBool(page, slot);
    case typecode::StructSlotRef:
        return CHLLValue::MakeRef89(page, slot);
    case typecode::RefString:
        return CHLLValue::MakeRefString(page);
    case typecode::RefStruct:
        return CHLLValue::MakeRefStruct(page);
    default:
        return CHLLValue();
    }
}

// A reference element takes its new target before it lets go of the old
// one, which may be the same page.
void ReplaceReference(IVMArray& array, int index, std::int32_t page, std::int32_t slot, bool pair)
{
    // The old page has to be read before the set overwrites it. It is released only if the set
    // succeeded; after a failed set the element still holds it.
    const std::int32_t old = array.GetPageNumberAt(index);
    const bool set = pair ? array.SetRefSlot(index, page, slot) : array.SetRef(index, page);
    CPageTable* table = CPageTable::GetPublished();
    if (set && old >= 0 && table)
        table->Release(old);
}

// A page-reference element refers to a page of its own kind, or to none.
bool IsPageOfElement(std::int32_t elementType, std::int32_t page)
{
    const CPageTable* table = CPageTable::GetPublished();
    // The empty reference is accepted before the table is looked at, so an element can be cleared
    // even while no table is published.
    if (page == -1)
        return true;
    if (!table)
        return false;
    // Only page-reference arrays get here, so a type that is not a string reference must be a
    // struct reference.
    return elementType == typecode::RefString ? table->GetStringPage(page) != nullptr
                                              : table->GetStructPage(page) != nullptr;
}

} // namespace

CHLLValue ReferToElement(IVMArray& array, int index)
{
    const std::int32_t type = array.GetType();
    const std::int32_t referenceType = ReferenceTypeOf(type);
    if (referenceType == typecode::None) {
        arraymessage::ElementMissing();
        return CHLLValue();
    }
    // Out of range is no error here: an int array of 3 asked for element 3 gives an int reference
    // to page -1, without a message. The type was checked first, so an unsupported kind reports
    // whatever the index.
    if (index < 0 || index >= array.GetCount())
        return MakeReference(referenceType, -1, 0);
    switch (arraykind::Of(type)) {
    case EKind::IntLike:
    case EKind::Float:
        // These elements live in the array's own page, so the index serves as the slot: element 3
        // of an int array on page 12 becomes the reference (12, 3).
        return MakeReference(referenceType, array.GetPageNumber(), index);
    case EKind::PairRef:
        // The stored pair is handed on, not the element's own place: an element holding (40, 2)
        // gives a reference to (40, 2), and writing through it leaves the array unchanged.
        return MakeReference(referenceType, array.GetPageNumberAt(index), array.GetRefIndexAt(index));
    default:
        return MakeReference(referenceType, array.GetPageNumberAt(index), 0);
    }
}

void StoreValue(IVMArray& array, int index, const CHLLArg& value)
{
    const std::int32_t type = array.GetType();
    switch (arraykind::Of(type)) {
    case EKind::IntLike:
        array.SetInt(index, value.GetInt());
        break;
    case EKind::Float:
        array.SetFloat(index, value.GetFloat());
        break;
    case EKind::String:
        array.SetString(index, value.GetString().c_str());
        break;
    case EKind::Struct: {
        const CPageTable* table = CPageTable::GetPublished();
        IVMStruct* to = array.GetStruct(index);
        CStructPage* from = table ? table->GetStructPage(value.page) : nullptr;
        // The contents are copied into the struct page the element already has, so references to
        // that page stay good. If either side is missing, the element keeps what it had.
        if (to && from)
            to->CopyFrom(from);
        break;
    }
    case EKind::PairRef:
        // A value that is not a two-slot reference is passed over without a message, since it has
        // no slot to store.
        if (slottype::IsTwoSlotReference(value.type))
            ReplaceReference(array, index, value.page, value.slot, true);
        break;
    case EKind::PageRef:
        if (slottype::HoldsPage(value.type) && IsPageOfElement(type, value.page))
            ReplaceReference(array, index, value.page, 0, false);
        break;
    default:
        // The report comes from the single store, so filling a range of such an array reports once
        // for each element.
        arraymessage::CannotCopy(type);
        break;
    }
}

void CopyElement(IVMArray& dst, int index, IVMArray& src, int sourceIndex)
{
    // Only the destination's kind is looked at. The caller must have matched the source to it, as
    // CopyRange does with AreCopyable before its loops.
    switch (arraykind::Of(dst.GetType())) {
    case EKind::IntLike:
        // A source element that cannot be had leaves the destination element as it was.
        if (const int* from = src.GetIntPtr(sourceIndex))
            dst.SetInt(index, *from);
        break;
    case EKind::Float:
        if (const float* from = src.GetFloatPtr(sourceIndex))
            dst.SetFloat(index, *from);
        break;
    case EKind::String: {
        IString* from = src.GetString(sourceIndex);
        const char* text = from ? from->Get() : nullptr;
        // Unlike the numeric kinds, a missing source string still overwrites the destination, with
        // empty text.
        dst.SetString(index, text ? text : "");
        break;
    }
    case EKind::Struct: {
        IVMStruct* to = dst.GetStruct(index);
        IVMStruct* from = src.GetStruct(sourceIndex);
        if (to && from)
            to->CopyFrom(from);
        break;
    }
    case EKind::PairRef:
        ReplaceReference(dst, index, src.GetPageNumberAt(sourceIndex), src.GetRefIndexAt(sourceIndex), true);
        break;
    case EKind::PageRef: {
        // From a ref string array into a ref struct array (or back) only
        // pages of the destination's kind are taken.
        const std::int32_t page = src.GetPageNumberAt(sourceIndex);
        if (IsPageOfElement(dst.GetType(), page))
            ReplaceReference(dst, index, page, 0, false);
        break;
    }
    default:
        arraymessage::CannotCopy(dst.GetType());
        break;
    }
}

} // namespace tarnvm
