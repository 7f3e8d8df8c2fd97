// The type, value and page texts the variable viewer and the script
// debugger show, over pages laid out by hand.
#include "debug/dpvariable/Model.h"
#include "tests/debug/dpvariable/FakeHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using dpvariabletest::CFakeHeap;

// Slots hold ints, so a float value is passed as its bit pattern; memcpy does this without
// breaking the aliasing rules. 1.5f becomes 0x3FC00000.
int Bits(float value)
{
    int bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST(PageTexts, TypesValuesAndPageNames)
{
    CFakeHeap heap;
    // One struct and one function only, so struct 7 and function 3 below have no name and bring
    // out the fallback texts.
    heap.structs = {{"S", {}}};
    heap.functions = {{"f", {}}};
    heap.Add({.kind = 0});
    heap.Add({.kind = 4, .structType = 0});                                   // 1
    heap.Add({.kind = 4, .structType = 7});                                   // 2: a struct without a name
    // The depth counts the array levels inside the outer one: 1 reads "array<array<int>>", while 0
    // on page 4 reads "array<S>".
    heap.Add({.kind = 3, .elementType = 10, .depth = 1});                     // 3
    heap.Add({.kind = 3, .elementType = 13, .depth = 0, .arrayStruct = 0});   // 4
    heap.Add({.kind = 3, .elementType = 89, .depth = 0, .arrayStruct = -1});  // 5
    heap.Add({.kind = 3, .elementType = 99, .depth = 0});                     // 6: no element text
    heap.Add({.kind = 2, .slots = {0x6968}});                                 // 7: "hi"
    heap.Add({.kind = 2});                                                    // 8: no data
    heap.Add({.kind = 1, .function = 0});                                     // 9
    heap.Add({.kind = 1, .function = 3});                                     // 10: a function without a name
    heap.AddHole();                                                           // 11
    heap.Add({.kind = 5});                                                    // 12
    heap.Add({.kind = 9});                                                    // 13: a kind of no name
    dpvariable::CModel model;
    ASSERT_TRUE(model.Initialize(&heap));

    const std::pair<std::pair<int, int>, std::string> types[] = {
        {{0, 0}, "void"},          {{10, 0}, "int"},
        {{51, 0}, "ref bool"},     {{82, 3}, "<address>"},
        {{13, 1}, "S"},            {{21, 1}, "ref S"},
        {{89, 2}, "ref struct"},   {{13, -1}, "struct"},
        {{79, 3}, "array<array<int>>"}, {{80, 4}, "ref array<S>"},
        {{79, 5}, "array<ref struct>"}, {{79, 6}, ""},
        {{79, 99}, ""},            {{5, 0}, "???"},
    };
    for (const auto& [typed, text] : types)
        EXPECT_EQ(model.GetTypeText(typed.first, typed.second), text) << typed.first << " " << typed.second;
    // With true the text is that of the innermost element, whatever the depth: page 3 is an array
    // of arrays and still gives "int".
    EXPECT_EQ(model.GetArrayTypeText(4, true), "S");
    EXPECT_EQ(model.GetArrayTypeText(3, true), "int");

    // A string's value is its page: 7 gives the text, while a page without data, one of another
    // kind and a missing one all give an empty text. For a bool, any value but 0, such as 2, is
    // "true". Struct and delegate values show the page number right-aligned in seven columns.
    const std::pair<std::pair<int, int>, std::string> values[] = {
        {{10, -5}, "-5"},         {{92, 3}, "3"},
        {{11, Bits(1.5f)}, "1.50000"}, {{12, 7}, "hi"},
        {{12, 8}, ""},            {{12, 3}, ""},
        {{12, 99}, ""},           {{47, 2}, "true"},
        {{47, 0}, "false"},       {{13, 1}, "<      1>"},
        {{63, -1}, "<     -1>"},
    };
    for (const auto& [typed, text] : values)
        EXPECT_EQ(model.GetValueText(typed.first, typed.second), text) << typed.first << " " << typed.second;

    // "グローバルページ", "構造体", "関数"
    const std::pair<int, std::string> names[] = {
        {0, "\x83\x4f\x83\x8d\x81\x5b\x83\x6f\x83\x8b\x83\x79\x81\x5b\x83\x57"},
        {1, "S"},
        {2, "\x8d\x5c\x91\xa2\x91\xcc"},
        {4, "array<S>"},
        {7, "\"hi\""},
        {8, "\"\""},
        {9, "f()"},
        {10, "\x8a\xd6\x90\x94"},
        {11, "(empty)"},
        {12, "delegate"},
        {13, "???"},
        {-5, "(empty)"},
    };
    // A hole and a negative number both read "(empty)". Strings are quoted here, unlike in
    // GetValueText, so page 8 gives two quotes and not an empty text.
    for (const auto& [page, name] : names)
        EXPECT_EQ(model.GetPageName(page), name) << page;
    // The same nameless struct page gets an English word here and the Japanese one from
    // GetPageName.
    EXPECT_EQ(model.GetStructPageName(2), "struct");
    // The object page is padded to six columns, followed by the function's name and the held page.
    EXPECT_EQ(model.GetDelegateEntryLine(12, 0, -1), "    12 <f> (-1)");
    EXPECT_EQ(model.GetDelegateEntryLine(1234567, 5, 3), "1234567 <\?\?\?> (3)");
}

} // namespace
