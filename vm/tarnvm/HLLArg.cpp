/*
 * Turns operand-stack words into typed argument records and reads those records back as numbers,
 * text, pages or slot addresses. PopFromStack fills a record; the header's GetBool, GetInt and
 * GetFloat answer the plain cases themselves and leave the rest to the readers here, which follow
 * references into pages. Pages are looked up in the published page table at the moment of the
 * read, so without a table strings and references read as empty values. The record has no
 * destructor, so whoever popped it must call Release to drop its page reference.
 */
#include "vm/tarnvm/HLLArg.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/memory/FastIntVector.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/Operators.h"
#include "vm/tarnvm/Page.h"
#include "vm/tarnvm/PageMachine.h"
#include "vm/tarnvm/PageTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tarnvm {

namespace hlltype {

void ReleaseHeldPage(std::int32_t type, std::int32_t page)
{
    if (!slottype::HoldsPage(type))
        return;
    if (CPageTable* table = CPageTable::GetPublished())
        table->Release(page);
}

// Unlike WordCount below, this gives 1 for a type it does not know, so a result of 1 does not
// prove that PopFromStack accepts the type.
unsigned StackWords(std::int32_t type)
{
    if (slottype::IsTwoSlotReference(type) || type == typecode::Method)
        return 2;
    return type == typecode::Slot ? 0 : 1;
}

// Reference types fall to the default and come back unchanged, so applying this twice gives the
// same as once: 10 becomes 18, and 18 stays 18.
std::int32_t ToReferenceType(std::int32_t type)
{
    switch (type) {
    case typecode::Int:
        return typecode::RefInt;
    case typecode::Float:
        return typecode::RefFloat;
    case typecode::String:
        return typecode::RefString;
    case typecode::Struct:
        return typecode::RefStruct;
    case typecode::Bool:
        return typecode::RefBool;
    case typecode::Delegate:
        return typecode::RefDelegate;
    case typecode::Array:
        return typecode::RefArray;
    case 86: // no library of ours takes it, but its reference form is 87
        return 87;
    case typecode::Enum:
        return typecode::RefEnum;
    default:
        return type;
    }
}

} // namespace hlltype

namespace {

// The words a value of the type takes on the operand stack; -1 for a type
// that has no stack form.
int WordCount(std::int32_t type)
{
    if (type == typecode::Slot)
        return 0;
    if (hlltype::IsScalar(type))
        return 1;
    if (slottype::IsTwoSlotReference(type) || type == typecode::Method)
        return 2;
    if (slottype::HoldsPage(type))
        return 1;
    return -1;
}

// A decimal number at the start of the text as the runtime's scan reads
// it: leading blanks skipped, reading stops at the first character that
// does not fit. Values beyond the int range stop at its ends.
std::int32_t ScanInt(const char* text)
{
    errno = 0;
    const long long read = std::strtoll(text, nullptr, 10);
    // strtoll itself stops at the ends of long long, so a number too long even for that still ends
    // up clamped here: "99999999999" gives INT_MAX, "12abc" gives 12 and "abc" gives 0.
    if (read > INT_MAX)
        return INT_MAX;
    if (read < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(read);
}

float ScanFloat(const char* text)
{
    return std::strtof(text, nullptr);
}

// Null means there is no such string page, while a page whose Text is null gives the empty text;
// callers test for null once and may then read the first character.
const char* PageText(std::int32_t page)
{
    const CPageTable* table = CPageTable::GetPublished();
    const CStringPage* found = table ? table->GetStringPage(page) : nullptr;
    if (!found)
        return nullptr;
    const char* text = found->Text();
    return text ? text : "";
}

bool IsStringType(std::int32_t type)
{
    return type == typecode::String || type == typecode::RefString;
}

} // namespace

void CHLLArg::PopFromStack(std::int32_t typeCode, memory::CFastIntVector& stack)
{
    // The record starts out invalid so that the early return below leaves type -1. A page held
    // before is overwritten without being released, so a used record needs Release first.
    type = -1;
    value = 0;
    page = 0;
    slot = 0;
    const int words = WordCount(typeCode);
    if (words < 0 || stack.Count() < static_cast<unsigned>(words))
        return;
    // The last word pushed is top[-1], and the words are read before Resize shortens the stack.
    // With 5 words on it, a slot reference takes its page from index 3 and its slot from index 4,
    // and leaves 3 words.
    const int* top = stack.Data() + stack.Count();
    if (hlltype::IsScalar(typeCode)) {
        value = top[-1];
    } else if (typeCode == typecode::Method) {
        page = top[-2];
        value = top[-1];
    } else if (slottype::IsTwoSlotReference(typeCode)) {
        page = top[-2];
        slot = top[-1];
    } else if (words == 1) {
        page = top[-1];
    }
    stack.Resize(stack.Count() - static_cast<unsigned>(words));
    type = typeCode;
    // A reference adds a count here that Release later gives back. Other page-holding types add
    // none: the record takes over the reference that came with the stack word.
    if (IsReferenceTypeCode(typeCode)) {
        if (CPageTable* table = CPageTable::GetPublished())
            table->AddRef(page);
    }
}

void CHLLArg::Release()
{
    // The page field keeps its old number, but the type set below holds no page, so a repeated
    // call drops nothing.
    hlltype::ReleaseHeldPage(type, page);
    type = -1;
}

bool CHLLArg::ReadSlot(std::int32_t& word) const
{
    const CPageTable* table = CPageTable::GetPublished();
    return table && table->GetSlot(page, slot, word);
}

std::int32_t* CHLLArg::SlotAddress() const
{
    const CPageTable* table = CPageTable::GetPublished();
    CVarListPage* found = table ? table->GetVarListPage(page) : nullptr;
    if (!found || slot < 0 || slot >= found->GetVarCount())
        return nullptr;
    return found->Vars() + slot;
}

bool CHLLArg::ReadBool() const
{
    std::int32_t word = 0;
    switch (type) {
    case typecode::Int:
    case typecode::Enum:
    case typecode::Bool:
        return value != 0;
    case typecode::Float:
        return ops::AsFloat(value) != 0.0f;
    case typecode::RefInt:
    case typecode::RefEnum:
    case typecode::RefBool:
        return ReadSlot(word) && word != 0;
    case typecode::RefFloat:
        return ReadSlot(word) && ops::AsFloat(word) != 0.0f;
    case typecode::String:
    case typecode::RefString: {
        // A text is true when it has at least one character, so "0" is true here although ReadInt
        // gives 0 for it.
        const char* text = PageText(page);
        return text && *text;
    }
    default:
        return false;
    }
}

std::int32_t CHLLArg::ReadInt() const
{
    std::int32_t word = 0;
    switch (type) {
    case typecode::Int:
    case typecode::Enum:
        return value;
    case typecode::Bool:
        return value != 0;
    case typecode::Float:
        return ops::FloatToInt(ops::AsFloat(value));
    case typecode::RefInt:
    case typecode::RefEnum:
        return ReadSlot(word) ? word : 0;
    case typecode::RefBool:
        return ReadSlot(word) && word != 0;
    case typecode::RefFloat:
        return ReadSlot(word) ? ops::FloatToInt(ops::AsFloat(word)) : 0;
    case typecode::String:
    case typecode::RefString: {
        const char* text = PageText(page);
        return text ? ScanInt(text) : 0;
    }
    default:
        return 0;
    }
}

float CHLLArg::ReadFloat() const
{
    std::int32_t word = 0;
    switch (type) {
    case typecode::Int:
    case typecode::Enum:
        return static_cast<float>(value);
    case typecode::Bool:
        return value != 0 ? 1.0f : 0.0f;
    case typecode::Float:
        return ops::AsFloat(value);
    case typecode::RefInt:
    case typecode::RefEnum:
        return ReadSlot(word) ? static_cast<float>(word) : 0.0f;
    case typecode::RefBool:
        return ReadSlot(word) && word != 0 ? 1.0f : 0.0f;
    case typecode::RefFloat:
        return ReadSlot(word) ? ops::AsFloat(word) : 0.0f;
    case typecode::String:
    case typecode::RefString: {
        const char* text = PageText(page);
        return text ? ScanFloat(text) : 0.0f;
    }
    default:
        return 0.0f;
    }
}

void CHLLArg::GetString(std::string& out) const
{
    // Cleared first, so that the cases which write nothing, such as a false bool, an unreadable
    // slot or a missing page, leave the empty text and not the caller's old one.
    out.clear();
    std::int32_t word = 0;
    switch (type) {
    case typecode::Int:
    case typecode::Enum:
        out = FormatString("%d", value);
        break;
    case typecode::Bool:
        if (value != 0)
            out.push_back('1');
        break;
    case typecode::Float:
        out = FormatString("%f", ops::AsFloat(value));
        break;
    case typecode::RefInt:
    case typecode::RefEnum:
        if (ReadSlot(word))
            out = FormatString("%d", word);
        break;
    case typecode::RefBool:
        if (ReadSlot(word) && word != 0)
            out.push_back('1');
        break;
    case typecode::RefFloat:
        if (ReadSlot(word))
            out = FormatString("%f", ops::AsFloat(word));
        break;
    default:
        if (IsStringType(type)) {
            if (const char* text = PageText(page))
                out = text;
        }
        break;
    }
}

std::string CHLLArg::GetString() const
{
    std::string out;
    GetString(out);
    return out;
}

std::int32_t* CHLLArg::GetRefInt() const
{
    // Ref float is refused because its slot holds the bits of a float, which an int pointer would
    // misread: 1.0f would show as 1065353216.
    if (type != typecode::RefInt && type != typecode::RefBool && type != typecode::RefEnum)
        return nullptr;
    return SlotAddress();
}

std::int32_t* CHLLArg::GetRefBool() const
{
    return type == typecode::RefBool ? SlotAddress() : nullptr;
}

float* CHLLArg::GetRefFloat() const
{
    // Float slots hold the float's bits; the script reads them as a float.
    return type == typecode::RefFloat ? reinterpret_cast<float*>(SlotAddress()) : nullptr;
}

IString* CHLLArg::GetStringPage() const
{
    const CPageTable* table = CPageTable::GetPublished();
    return table ? table->GetStringPage(page) : nullptr;
}

IVMArray* CHLLArg::GetArrayPage() const
{
    const CPageTable* table = CPageTable::GetPublished();
    return table ? table->GetArrayPage(page) : nullptr;
}

IVMDelegate* CHLLArg::GetDelegatePage() const
{
    const CPageTable* table = CPageTable::GetPublished();
    return table ? table->GetDelegatePage(page) : nullptr;
}

void CHLLArg::Call(CHLLArg& result, std::span<const CHLLValue> arguments) const
{
    // Reset before the type is read, so result must be a different record from this one; passing
    // the record itself would wipe the method reference. A page that result held before is not
    // released here.
    result = CHLLArg();
    const CPageTable* table = CPageTable::GetPublished();
    IPageMachine* machine = table ? table->GetMachine() : nullptr;
    // The function is in value and its object in page, as PopFromStack stored them. Negative pages
    // are all turned into -1, so the machine sees a single mark for a call without an object.
    if (type == typecode::Method && machine)
        machine->RunMethod(result, value, page < 0 ? -1 : page, arguments);
}

} // namespace tarnvm
