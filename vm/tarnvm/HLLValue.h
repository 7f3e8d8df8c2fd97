#pragma once

#include "vm/tarnvm/ObjType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace memory {
class CFastIntVector;
}

namespace tarnvm {

class CArrayPage;

// One value handed from native code to the script: a library result, or an
// argument of a script function that native code runs. A value that made a
// new page owns that page's one reference; a reference value holds one of
// its own. Release drops it, after writing a referenced value back to the
// native object the copy-back pointer names.
class CHLLValue {
public:
    std::int32_t type = -1;
    std::int32_t value = 0;
    std::int32_t page = 0;
    std::int32_t slot = 0;
    // Receives the referenced value on Release: an int (18, 93), a float
    // (19), a bool (51), a std::string (20), or for 80 a vector of int,
    // float, std::string or bool by the array's element type.
    void* copyBack = nullptr;

    CHLLValue() = default;
    explicit CHLLValue(bool truth);
    // A new string page with the text; invalid when none can be made.
    explicit CHLLValue(const char* text);
    explicit CHLLValue(const std::string& text) : CHLLValue(text.c_str()) {}
    // Moving hands the page reference over: the source becomes invalid.
    CHLLValue(CHLLValue&& source) noexcept { Move(source); }
    CHLLValue& operator=(CHLLValue&& source) noexcept;
    CHLLValue(const CHLLValue&) = delete;
    CHLLValue& operator=(const CHLLValue&) = delete;

    // Results of entry functions, set on the fresh record they are given.
    void SetVoid() { Set(typecode::Slot, 0); }
    void SetInt(std::int32_t number) { Set(typecode::Int, number); }
    void SetFloat(float number);
    void SetBool(bool truth) { Set(typecode::Bool, truth ? 1 : 0); }
    void SetInvalid() { Set(typecode::None, 0); }
    bool IsValid() const { return type != -1; }
    // The same as new values.
    static CHLLValue Void()
    {
        CHLLValue value;
        value.SetVoid();
        return value;
    }
    static CHLLValue Int(std::int32_t number)
    {
        CHLLValue value;
        value.SetInt(number);
        return value;
    }
    static CHLLValue Float(float number)
    {
        CHLLValue value;
        value.SetFloat(number);
        return value;
    }
    // The argument array itself (80) with a reference of its own; page -1
    // names none. Invalid when the page takes no further reference.
    static CHLLValue RefArray(std::int32_t page);

    // A new array of strings holding the texts; invalid when it cannot be
    // made.
    static CHLLValue FromStringList(const std::vector<std::string>& texts);
    // Makes this value a new array page of `count` elements (not
    // constructed) and gives the page; null, with the value invalid, when it
    // cannot be made.
    CArrayPage* NewArray(std::int32_t elementType, int count);

    // References with no copy-back pointer. Page -1 names nothing and is
    // valid; another page must exist, and gets a reference of the value's.
    static CHLLValue MakeRefInt(std::int32_t page, std::int32_t slot);
    static CHLLValue MakeRefFloat(std::int32_t page, std::int32_t slot);
    static CHLLValue MakeRefBool(std::int32_t page, std::int32_t slot);
    static CHLLValue MakeRef89(std::int32_t page, std::int32_t slot);
    static CHLLValue MakeRefString(std::int32_t page);
    static CHLLValue MakeRefStruct(std::int32_t page);

    // A new array of the elements of a one-dimensional array named by the
    // indices, in their order.
    static CHLLValue CopyArray(std::int32_t arrayPage, const std::vector<int>& indices);
    // A new array whose element i refers to element i of a one-dimensional
    // array.
    static CHLLValue ArrayOfRefs(std::int32_t arrayPage);

    // Takes the source's fields; the source becomes invalid.
    void Move(CHLLValue& source)
    {
        type = source.type;
        value = source.value;
        page = source.page;
        slot = source.slot;
        copyBack = source.copyBack;
        source.type = typecode::None;
    }
    void Release();
    void CopyBack() const;

    // Onto the operand stack: a scalar its value, a slot reference its page
    // then its slot, other page-holding types their page, which gets a
    // reference for the stack word. Type 0 pushes nothing; false for a type
    // that has no stack form (the invalid one included).
    bool PushToStack(memory::CFastIntVector& stack) const;
    // The words of the value for a call of a script function: scalars their
    // value, slot references page then slot, other page-holding types their
    // page. Type 0 and the invalid type append nothing and give false.
    bool AppendWords(std::vector<std::int32_t>& words) const;

private:
    void Set(std::int32_t newType, std::int32_t newValue)
    {
        type = newType;
        value = newValue;
        page = 0;
        slot = 0;
        copyBack = nullptr;
    }
    static CHLLValue MakeRef(std::int32_t refType, std::int32_t page, std::int32_t slot);
};

} // namespace tarnvm
