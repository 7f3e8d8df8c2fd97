/*
 * Builds the values that native code hands to the script and gives their pages back afterwards.
 * The factories work through the published page table: they make or reference a page and set the
 * type once that has worked, so a failure leaves the value invalid. A finished value reaches the
 * script through PushToStack or AppendWords; Release then writes a referenced variable back to its
 * native object and drops the page reference. No destructor does this, so the owner must call
 * Release.
 */
#include "vm/tarnvm/HLLValue.h"

#include "foundation/memory/FastIntVector.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/Operators.h"
#include "vm/tarnvm/Page.h"
#include "vm/tarnvm/PageTable.h"

namespace tarnvm {

namespace {

// Element types whose elements a reference array can refer to.
bool HasReferenceForm(std::int32_t elementType)
{
    switch (elementType) {
    case typecode::Int:
    case typecode::Float:
    case typecode::String:
    case typecode::Struct:
    case typecode::Bool:
    case typecode::Delegate:
    case typecode::Enum:
        return true;
    default:
        return IsReferenceTypeCode(elementType) && elementType != typecode::RefArray;
    }
}

// Depth 0 is a one-dimensional array. A null table gives null, so a caller that got a page back
// may use the table without testing it.
CArrayPage* FlatArray(CPageTable* table, std::int32_t page)
{
    CArrayPage* found = table ? table->GetArrayPage(page) : nullptr;
    return found && found->GetDepth() == 0 ? found : nullptr;
}

// The target must really be a std::vector of T, since the cast from void* checks nothing. The
// vector first takes the array's size; if a read then fails, copying stops and the remaining
// elements keep their old values, or the default where the resize added them.
template <class T, class TRead>
void CopyElementsBack(CArrayPage& array, void* target, TRead read)
{
    auto& out = *static_cast<std::vector<T>*>(target);
    const int count = array.Count();
    out.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!read(i, out[static_cast<std::size_t>(i)]))
            break;
    }
}

void CopyArrayBack(CArrayPage& array, void* target)
{
    switch (array.GetElementType()) {
    case typecode::Int:
        CopyElementsBack<int>(array, target, [&array](int i, int& out) { return array.GetVar(i, out); });
        break;
    case typecode::Float:
        CopyElementsBack<float>(array, target, [&array](int i, float& out) {
            std::int32_t word;
            if (!array.GetVar(i, word))
                return false;
            out = ops::AsFloat(word);
            return true;
        });
        break;
    case typecode::String:
        CopyElementsBack<std::string>(array, target, [&array](int i, std::string& out) {
            IString* text = array.GetString(i);
            if (!text)
                return false;
            out = text->Get();
            return true;
        });
        break;
    // Written out separately because std::vector<bool> packs its elements and cannot give the
    // bool& that CopyElementsBack would need to pass to its reader.
    case typecode::Bool: {
        auto& out = *static_cast<std::vector<bool>*>(target);
        const int count = array.Count();
        out.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::int32_t word;
            if (!array.GetVar(i, word))
                break;
            out[static_cast<std::size_t>(i)] = word != 0;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

CHLLValue::CHLLValue(bool truth) : type(typecode::Bool), value(truth ? 1 : 0) {}

CHLLValue::CHLLValue(const char* text)
{
    CPageTable* table = CPageTable::GetPublished();
    if (!table)
        return;
    const std::int32_t made = table->NewStringPage(text ? text : "");
    if (made < 0)
        return;
    type = typecode::String;
    page = made;
}

CHLLValue& CHLLValue::operator=(CHLLValue&& source) noexcept
{
    // Without this test, assigning a value to itself would release its page and leave it invalid.
    // For two different values, Release also does the old value's copy-back before the new fields
    // arrive.
    if (this != &source) {
        Release();
        Move(source);
    }
    return *this;
}

void CHLLValue::SetFloat(float number)
{
    Set(typecode::Float, ops::FromFloat(number));
}

CHLLValue CHLLValue::FromStringList(const std::vector<std::string>& texts)
{
    CHLLValue result;
    CArrayPage* array = result.NewArray(typecode::String, static_cast<int>(texts.size()));
    if (!array)
        return result;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        IString* element = array->GetString(static_cast<int>(i));
        if (!element) {
            // NewArray has already given the page to result, so Release drops the partly filled
            // array and leaves result invalid.
            result.Release();
            return result;
        }
        element->Set(texts[i].c_str());
    }
    return result;
}

CArrayPage* CHLLValue::NewArray(std::int32_t elementType, int count)
{
    // Clears the fields without releasing a page, so this is to be called on a value that holds
    // none.
    SetInvalid();
    CPageTable* table = CPageTable::GetPublished();
    if (!table || count < 0)
        return nullptr;
    const std::int32_t made = table->NewArrayPage(elementType, -1, 0);
    CArrayPage* array = table->GetArrayPage(made);
    if (!array)
        return nullptr;
    if (!array->Allocate(count, false)) {
        table->Release(made);
        return nullptr;
    }
    type = typecode::Array;
    page = made;
    return array;
}

CHLLValue CHLLValue::MakeRef(std::int32_t refType, std::int32_t page, std::int32_t slot)
{
    CHLLValue result;
    CPageTable* table = CPageTable::GetPublished();
    // Page -1 skips AddRef and still makes a valid reference. For another page the count is taken
    // before the fields are set, so a valid value has one to give back on Release.
    if (!table || (page != -1 && !table->AddRef(page)))
        return result;
    result.type = refType;
    result.page = page;
    result.slot = slot;
    return result;
}

CHLLValue CHLLValue::RefArray(std::int32_t page)
{
    return MakeRef(typecode::RefArray, page, 0);
}

CHLLValue CHLLValue::MakeRefInt(std::int32_t page, std::int32_t slot)
{
    return MakeRef(typecode::RefInt, page, slot);
}

CHLLValue CHLLValue::MakeRefFloat(std::int32_t page, std::int32_t slot)
{
    return MakeRef(typecode::RefFloat, page, slot);
}

CHLLValue CHLLValue::MakeRefBool(std::int32_t page, std::int32_t slot)
{
    return MakeRef(typecode::RefBool, page, slot);
}

CHLLValue CHLLValue::MakeRef89(std::int32_t page, std::int32_t slot)
{
    return MakeRef(typecode::StructSlotRef, page, slot);
}

CHLLValue CHLLValue::MakeRefString(std::int32_t page)
{
    return MakeRef(typecode::RefString, page, 0);
}

CHLLValue CHLLValue::MakeRefStruct(std::int32_t page)
{
    return MakeRef(typecode::RefStruct, page, 0);
}

CHLLValue CHLLValue::CopyArray(std::int32_t arrayPage, const std::vector<int>& indices)
{
    CHLLValue result;
    CPageTable* table = CPageTable::GetPublished();
    CArrayPage* source = FlatArray(table, arrayPage);
    if (!source)
        return result;
    const std::int32_t made = table->NewArrayPage(source->GetElementType(), source->GetStructIndex(), 0);
    CArrayPage* copy = table->GetArrayPage(made);
    if (!copy)
        return result;
    // The source is looked up again: making the copy may have moved the
    // table's entries, never the pages themselves, but stay on the safe side.
    source = FlatArray(table, arrayPage);
    // Indices {2, 0} over the elements a, b, c give a new array c, a. If copying fails, no value
    // owns the new page yet, so it is released by its number.
    if (!source || !copy->CopyFromIndices(*source, indices)) {
        table->Release(made);
        return result;
    }
    result.type = typecode::Array;
    result.page = made;
    return result;
}

CHLLValue CHLLValue::ArrayOfRefs(std::int32_t arrayPage)
{
    CHLLValue result;
    CPageTable* table = CPageTable::GetPublished();
    CArrayPage* source = FlatArray(table, arrayPage);
    if (!source || !HasReferenceForm(source->GetElementType()))
        return result;
    const std::int32_t elementType = source->GetElementType();
    const std::int32_t refType = hlltype::ToReferenceType(elementType);
    const int count = source->Count();
    const std::int32_t made = table->NewArrayPage(refType, source->GetStructIndex(), 0);
    CArrayPage* refs = table->GetArrayPage(made);
    if (!refs || !refs->Allocate(count, false)) {
        table->Release(made);
        return result;
    }
    // The table may have grown; look the source up again by its number.
    source = FlatArray(table, arrayPage);
    // The reference array was sized from the count taken earlier, so a source that has vanished or
    // changed size gives an invalid result.
    bool set = source && source->Count() == count;
    for (int i = 0; set && i < count; ++i) {
        // A scalar lives in the source's own slot, so element 2 of page 7 becomes the reference
        // (7, 2). An element that is already a slot reference, say (5, 3), is copied as (5, 3),
        // which avoids a reference to a reference. The remaining types, such as strings and
        // structs, are named by the element's page alone.
        if (hlltype::IsScalar(elementType)) {
            set = refs->SetRefSlot(i, arrayPage, i);
        } else if (slottype::IsTwoSlotReference(elementType)) {
            set = refs->SetRefSlot(i, source->GetPageNumberAt(i), source->GetRefIndexAt(i));
        } else {
            set = refs->SetRef(i, source->GetPageNumberAt(i));
        }
    }
    if (!set) {
        table->Release(made);
        return result;
    }
    result.type = typecode::Array;
    result.page = made;
    return result;
}

// The casts rely on copyBack pointing to the native type that belongs to the type code; a mismatch
// would write over unrelated memory. If the page or slot cannot be read, the native object keeps
// its value.
void CHLLValue::CopyBack() const
{
    if (!copyBack || !IsReferenceTypeCode(type))
        return;
    CPageTable* table = CPageTable::GetPublished();
    if (!table)
        return;
    if (type == typecode::RefString) {
        if (const CStringPage* text = table->GetStringPage(page))
            *static_cast<std::string*>(copyBack) = text->Text() ? text->Text() : "";
        return;
    }
    CArrayPage* array = table->GetArrayPage(page);
    if (!array)
        return;
    std::int32_t word = 0;
    switch (type) {
    case typecode::RefInt:
    case typecode::RefEnum:
        if (array->GetVar(slot, word))
            *static_cast<int*>(copyBack) = word;
        break;
    case typecode::RefFloat:
        if (array->GetVar(slot, word))
            *static_cast<float*>(copyBack) = ops::AsFloat(word);
        break;
    case typecode::RefBool:
        if (array->GetVar(slot, word))
            *static_cast<bool*>(copyBack) = word != 0;
        break;
    case typecode::RefArray:
        if (array->GetDepth() == 0)
            CopyArrayBack(*array, copyBack);
        break;
    default:
        break;
    }
}

void CHLLValue::Release()
{
    // Has to come before the page is released, because dropping the last reference may free the
    // page the value is read from. The native object must therefore still exist at this point.
    CopyBack();
    hlltype::ReleaseHeldPage(type, page);
    type = typecode::None;
}

bool CHLLValue::PushToStack(memory::CFastIntVector& stack) const
{
    if (type == typecode::Slot)
        return true;
    if (hlltype::IsScalar(type)) {
        stack.PushBack(value);
        return true;
    }
    if (!slottype::HoldsPage(type))
        return false;
    // The stack word gets a reference of its own, so this value keeps the one it holds and still
    // needs Release. Page -1 names nothing and is pushed without a count.
    if (CPageTable* table = CPageTable::GetPublished(); table && page != -1)
        table->AddRef(page);
    stack.PushBack(page);
    if (slottype::IsTwoSlotReference(type))
        stack.PushBack(slot);
    return true;
}

// Adds no page reference, unlike PushToStack: the words borrow the one this value holds, so it
// must not be released while they are in use.
bool CHLLValue::AppendWords(std::vector<std::int32_t>& words) const
{
    if (hlltype::IsScalar(type)) {
        words.push_back(value);
    } else if (slottype::IsTwoSlotReference(type)) {
        words.push_back(page);
        words.push_back(slot);
    } else if (slottype::HoldsPage(type)) {
        words.push_back(page);
    } else {
        return false;
    }
    return true;
}

} // namespace tarnvm
