#pragma once

#include "vm/tarnvm/ObjType.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class IString;

namespace memory {
class CFastIntVector;
}

namespace tarnvm {

class CHLLValue;
class IVMArray;
class IVMDelegate;

// One value handed from the script to native code: a library argument, or
// the result of a script function that native code ran. Page-holding types
// hold one reference to their page, which Release drops.
//
// The readers never fail loudly: a page that is missing or of another kind,
// a slot outside its page, or a type they do not read gives false, 0, 0.0,
// the empty text or null.
class CHLLArg {
public:
    std::int32_t type = -1;
    std::int32_t value = 0;
    std::int32_t page = 0;
    std::int32_t slot = 0;

    // Takes the value of the declared type off the operand stack: a scalar
    // its word, a slot reference its slot then its page, other page-holding
    // types their page, a method reference its function then its object
    // page, type 0 nothing. A reference takes a page reference of its own.
    // Any other type, or a stack too short for the type, gives the invalid
    // type (-1) and pops nothing.
    void PopFromStack(std::int32_t typeCode, memory::CFastIntVector& stack);
    void Release();

    // Ints read as they are here: a callback's answer is read once for
    // every comparison of a sort.
    bool GetBool() const
    {
        return type == typecode::Int || type == typecode::Bool || type == typecode::Enum ? value != 0 : ReadBool();
    }
    // A float is truncated toward zero; a text is read as a decimal number.
    std::int32_t GetInt() const { return type == typecode::Int || type == typecode::Enum ? value : ReadInt(); }
    float GetFloat() const { return type == typecode::Float ? std::bit_cast<float>(value) : ReadFloat(); }
    // Numbers as "%d" and "%f" write them; true as "1", false as "".
    void GetString(std::string& out) const;
    std::string GetString() const;

    // Addresses of the referenced script variable, valid until its page
    // changes size: ref int, ref bool and ref enum for GetRefInt, ref bool
    // alone for GetRefBool, ref float alone for GetRefFloat.
    std::int32_t* GetRefInt() const;
    std::int32_t* GetRefBool() const;
    float* GetRefFloat() const;

    // The page the page field names, when it is of that kind; the type is
    // not looked at.
    IString* GetStringPage() const;
    IVMArray* GetArrayPage() const;
    IVMDelegate* GetDelegatePage() const;

    // A method reference (95) runs its function on its object page (a plain
    // function for a negative page) with the argument values, through the
    // machine of the published page table; result receives what the
    // function returns. Any other type runs nothing and gives the invalid
    // record.
    void Call(CHLLArg& result, std::span<const CHLLValue> arguments) const;

private:
    // GetBool, GetInt and GetFloat for every other type.
    bool ReadBool() const;
    std::int32_t ReadInt() const;
    float ReadFloat() const;
    // The word a slot reference names; false when there is none.
    bool ReadSlot(std::int32_t& word) const;
    std::int32_t* SlotAddress() const;
};

// Argument `index` of a library call, or an invalid record (reading as
// false, 0, 0.0, the empty text and null) when the declaration supplied
// fewer arguments: libraries never read past what the script declared.
inline const CHLLArg kMissingHLLArg{};
inline const CHLLArg& GetHLLArg(const std::vector<CHLLArg>* arguments, std::size_t index)
{
    return arguments && index < arguments->size() ? (*arguments)[index] : kMissingHLLArg;
}

// The arguments of one library call by position, each read as GetHLLArg
// reads it: from the machine's list, or from records a library's word entry
// made of the argument words.
class CHLLArgs {
public:
    explicit CHLLArgs(const std::vector<CHLLArg>* arguments)
        : m_first(arguments ? arguments->data() : nullptr), m_count(arguments ? arguments->size() : 0)
    {
    }
    CHLLArgs(const CHLLArg* first, std::size_t count) : m_first(first), m_count(count) {}
    const CHLLArg& operator[](std::size_t index) const { return index < m_count ? m_first[index] : kMissingHLLArg; }

private:
    const CHLLArg* m_first;
    std::size_t m_count;
};

namespace hlltype {
// Int, float, bool and enum: the value field is the value.
inline bool IsScalar(std::int32_t type)
{
    return type == typecode::Int || type == typecode::Float || type == typecode::Bool || type == typecode::Enum;
}
// The words a library argument of the type takes on the operand stack as
// the machine counts them before a call: two for slot and method references,
// none for the slot type, one for every other.
unsigned StackWords(std::int32_t type);
// Drops the reference a record of the type holds on the page.
void ReleaseHeldPage(std::int32_t type, std::int32_t page);
// The reference form of a value type (10 -> 18, 12 -> 20, ...); other types
// stand as they are.
std::int32_t ToReferenceType(std::int32_t type);
} // namespace hlltype

} // namespace tarnvm
