#pragma once

#include "vm/tarnvm/ArrayElements.h"
#include "vm/tarnvm/HLLValue.h"

#include <array>
#include <cstdint>
#include <string>

namespace tarnvm {

class CArrayPage;
class CHLLArg;
class IPageMachine;
class IVMArray;
struct SFunction;

// The questions the ordering and searching functions of the "Array" library
// ask about elements by index. Each family is made for one array; a kind it
// does not take is reported once, when it is made, and every question then
// answers false (0 for a three-way question). Questions read the elements as
// they are when asked: an element that is no longer there is reported and
// answers false as well.
class CElementQuestion {
public:
    bool IsSupported() const { return m_supported; }

protected:
    // report: the family's message for a kind it does not take.
    CElementQuestion(IVMArray& array, bool (*accepts)(arraykind::EKind kind), bool (*report)(std::int32_t type));

    template <class T>
    bool ReadValue(int index, T& out) const;
    bool ReadInt(int index, int& out) const;
    bool ReadFloat(int index, float& out) const;
    bool ReadText(int index, const char*& out) const;
    bool Exists(int index) const;

    IVMArray& m_array;
    const std::int32_t m_type;
    const arraykind::EKind m_kind;
    const bool m_supported;
};

// Order and equality of two elements by their values: ints as signed
// numbers, floats (no NaN is before or after anything), texts by unsigned
// bytes with a proper prefix first. The order reports with the sort message,
// the equality with the compare message.
class CNaturalQuestion : public CElementQuestion {
public:
    enum class EUse { Order, Equality };

    CNaturalQuestion(IVMArray& array, EUse use);
    bool Less(int i, int j) const;
    // Bools are equal when both are zero or both are not.
    bool Equal(int i, int j) const;
};

// An element against the call's value argument, converted by the array's
// kind when the question is made.
class CValueQuestion : public CElementQuestion {
public:
    CValueQuestion(IVMArray& array, const CHLLArg& value);
    bool Equal(int index) const;
    // Negative, zero or positive as the element is before, equal to or after
    // the value.
    int Compare(int index) const;

private:
    int m_int = 0;
    bool m_bool = false;
    float m_float = 0.0f;
    std::string m_text;
};

// The script function a callback argument names, run on one element or two
// (element i first). The elements are passed by value, structs and strings
// of reference arrays by their page, slot references as page and slot.
// Without a callback value nothing runs and every answer is false or 0.
class CCallbackQuestion : public CElementQuestion {
public:
    CCallbackQuestion(IVMArray& array, const CHLLArg& callback, bool (*report)(std::int32_t type));
    bool Ask(int index) const;
    bool Ask(int i, int j) const;
    int Compare(int index) const;

private:
    // The callback's answer read as bool or int; false when an element was
    // missing.
    bool Run(int i, int j, bool asInt, std::int32_t& answer) const;
    // The general way: the elements as values, through the callback's Call.
    bool RunValues(int i, int j, bool asInt, std::int32_t& answer) const;
    // The same question with the elements' words read in place and handed
    // to the machine as they are; false, with nothing read or run, when the
    // general way must ask it.
    bool RunWords(int i, int j, bool asInt, std::int32_t& answer) const;

    const CHLLArg& m_callback;
    // For a function (no method) asked about an int-like or float array of
    // the machine's own: the array's page, the machine (null otherwise) and
    // the function.
    CArrayPage* m_page = nullptr;
    IPageMachine* m_machine = nullptr;
    const SFunction* m_function = nullptr;
    // At most two words for each of two elements. Kept with the question,
    // as a sort asks it for every comparison and making four values each
    // time costs about as much as the rest of the question; every run sets
    // the ones it uses and releases those that hold a page.
    mutable std::array<CHLLValue, 4> m_arguments;
};

} // namespace tarnvm
