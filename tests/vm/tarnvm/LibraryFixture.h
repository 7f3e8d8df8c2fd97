/*
 * Builds arguments by hand, passes them to a library's entry function and reads the arrays back
 * from the page table as plain vectors, so that tests can compare results with literals. Arguments
 * that refer to arrays or strings carry page numbers, and the pages live in the table the base
 * fixture provides. The result comes back through a value the entry fills, while side effects are
 * read from the pages. Callbacks get their answers from a handler installed on the fake machine,
 * which has to be set before the library call that needs it.
 */
#pragma once

#include "tests/vm/tarnvm/HLLFixture.h"
#include "vm/tarnvm/ArrayLibrary.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace librarytest {

using tarnvm::CHLLArg;
using tarnvm::CHLLValue;
namespace typecode = tarnvm::typecode;

// Calls of a built-in library's entry function with arguments made by hand,
// on a published page table whose fake machine answers callbacks.
// The "Array" library's function numbers the tests call.
enum EArrayFunction : unsigned {
    // The values are the numbers the dispatcher receives, and they have gaps, so a new entry needs
    // its number written out: after MakeReferenceArray at 4 comes AppendValue at 7.
    Allocate = 0,
    Resize = 1,
    ResizeAndFill = 2,
    AssignCopy = 3,
    MakeReferenceArray = 4,
    AppendValue = 7,
    DropLast = 8,
    GrowAndReferLast = 9,
    AppendArray = 10,
    InsertValue = 11,
    EraseAt = 12,
    EraseFirstMatch = 13,
    SubtractValues = 14,
    EraseAllMatches = 15,
    KeepMatches = 16,
    Count = 17,
    CountMatches = 18,
    IsEmpty = 19,
    AllMatch = 20,
    AnyMatch = 22,
    FillAll = 23,
    FillRange = 24,
    CopyInto = 25,
    CopyRangeInto = 27,
    CopyRangeIntoAt = 28,
    StableSortBy = 29,
    StableSort = 31,
    StableSortDescending = 32,
    QuickSort = 33,
    QuickSortBy = 34,
    IndexOf = 35,
    IndexOfInRange = 37,
    LastIndexOfInRange = 38,
    IndexWhere = 39,
    LowerBound = 43,
    LowerBoundBy = 44,
    UpperBound = 45,
    BinarySearch = 47,
    BinarySearchBy = 48,
    SelectMatches = 51,
    ReverseOrder = 52,
    ShuffleWithSeed = 53,
    RemoveDuplicates = 54,
    RemoveDuplicatesBy = 55,
    ReferAt = 56,
    ReferFirst = 58,
    ReferLast = 62,
    ReferLastMatch = 64,
    ReferMin = 66,
    ReferMax = 70,
};

// The "Array" library's messages: "配列の確保に失敗しました",
// "配列要素の取得に失敗しました" and "<kind>出来ない型【 %d 】です".
inline const std::string kAllocationFailed =
    "\x94\x7a\x97\xf1\x82\xcc\x8a\x6d\x95\xdb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// Bytes are written as hex escapes so that the comparison doesn't depend on the encoding of this
// source file.
inline const std::string kElementMissing =
    "\x94\x7a\x97\xf1\x97\x76\x91\x66\x82\xcc\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
inline std::string TypeMessage(const char* head, int type)
{
    // The blanks around the number are part of the expected message. For type 10 the number part
    // is a bracket, a blank, "10", a blank and the closing bracket.
    return std::string(head) + "\x81\x79 " + std::to_string(type) + " \x81\x7a\x82\xc5\x82\xb7";
}
inline std::string CannotCopy(int type)
{
    return TypeMessage("\x83\x52\x83\x73\x81\x5b\x8f\x6f\x97\x88\x82\xc8\x82\xa2\x8c\x5e", type);
}
inline std::string CannotSort(int type)
{
    return TypeMessage("\x94\x7a\x97\xf1\x83\x5c\x81\x5b\x83\x67\x8f\x6f\x97\x88\x82\xc8\x82\xa2\x8c\x5e", type);
}
inline std::string CannotSearch(int type)
{
    return TypeMessage("\x94\x7a\x97\xf1\x8c\x9f\x8d\xf5\x8f\x6f\x97\x88\x82\xc8\x82\xa2\x8c\x5e", type);
}

class LibraryTest : public hlltest::HLLTest {
protected:
    using Entry = CHLLValue* (*)(CHLLValue*, unsigned, std::vector<CHLLArg>*);

    // The vector is taken by value, so an entry that changes its arguments can't disturb the
    // caller's. The pointer the entry returns is ignored; the result is read from the value handed
    // in.
    static CHLLValue Call(Entry entry, unsigned function, std::vector<CHLLArg> arguments)
    {
        CHLLValue result;
        entry(&result, function, &arguments);
        return result;
    }

    // The four words of an argument are type, value, page and slot. Plain values use the second
    // word and leave page and slot at 0.
    static CHLLArg Int(std::int32_t value) { return {typecode::Int, value, 0, 0}; }
    // Keeps the bit pattern and doesn't convert: 1.0f is passed as 0x3F800000, not as 1.
    static CHLLArg Float(float value) { return {typecode::Float, std::bit_cast<std::int32_t>(value), 0, 0}; }
    static CHLLArg Bool(bool value) { return {typecode::Bool, value ? 1 : 0, 0, 0}; }
    static CHLLArg Ref(std::int32_t type, std::int32_t page, std::int32_t slot = 0) { return {type, 0, page, slot}; }
    // A method uses the value word for the function number and the page word for the object, with
    // -1 when there is no object.
    static CHLLArg Method(std::int32_t function, std::int32_t object = -1)
    {
        return {typecode::Method, function, object, 0};
    }
    // Not static like its neighbours, because it makes a new string page in the fixture's table
    // and passes that page's number.
    CHLLArg Text(const char* text) { return {typecode::String, 0, Table().NewStringPage(text), 0}; }

    // Array elements are raw 32-bit words, so the floats go in as bit patterns and Floats reads
    // them back through GetFloatPtr.
    std::int32_t MakeFloatArray(const std::vector<float>& values)
    {
        std::vector<std::int32_t> words;
        for (float value : values)
            words.push_back(std::bit_cast<std::int32_t>(value));
        return MakeArray(typecode::Float, words);
    }

    // A page that is no array gives an empty vector, the same as an array without elements. A test
    // that must tell the two apart has to check the page itself.
    std::vector<int> Ints(std::int32_t page)
    {
        tarnvm::CArrayPage* array = Table().GetArrayPage(page);
        std::vector<int> values;
        for (int i = 0; array && i < array->GetCount(); ++i)
            values.push_back(*array->GetIntPtr(i));
        return values;
    }
    std::vector<float> Floats(std::int32_t page)
    {
        tarnvm::CArrayPage* array = Table().GetArrayPage(page);
        std::vector<float> values;
        for (int i = 0; array && i < array->GetCount(); ++i)
            values.push_back(*array->GetFloatPtr(i));
        return values;
    }
    std::vector<std::string> Texts(std::int32_t page)
    {
        tarnvm::CArrayPage* array = Table().GetArrayPage(page);
        std::vector<std::string> texts;
        for (int i = 0; array && i < array->GetCount(); ++i) {
            // A string can't be built from a null pointer, so a null text is read as an empty one.
            const char* text = array->GetString(i)->Get();
            texts.push_back(text ? text : "");
        }
        return texts;
    }
    // The string pages a string array's elements hold, in order.
    std::vector<std::int32_t> Pages(std::int32_t page)
    {
        tarnvm::CArrayPage* array = Table().GetArrayPage(page);
        std::vector<std::int32_t> pages;
        for (int i = 0; array && i < array->GetCount(); ++i)
            pages.push_back(array->GetPageNumberAt(i));
        return pages;
    }

    // Callbacks: the fake machine runs them with these answers. Each call's
    // argument words are recorded in machine.calls.
    void AnswerCallbacks(std::function<std::int32_t(const std::vector<std::int32_t>& words)> answer,
                         std::int32_t type = typecode::Bool)
    {
        // The handler captures copies, because it runs after this method has returned, and by then
        // the parameters are gone.
        machine.onCall = [answer, type](const testsupport::CFakePageMachine::SCall& call, CHLLArg& result) {
            result = CHLLArg{type, answer(call.words), 0, 0};
        };
    }
};

// Calls of the "Array" library on arrays passed as the script passes them.
class ArrayTest : public LibraryTest {
protected:
    // Hides the three-argument Call of the base, which is why the body names LibraryTest
    // explicitly.
    CHLLValue Call(unsigned function, std::vector<CHLLArg> arguments)
    {
        return LibraryTest::Call(tarnvm::ArrayDispatch, function, std::move(arguments));
    }
    static CHLLArg Self(std::int32_t page) { return Ref(typecode::RefArray, page); }
};

} // namespace librarytest
