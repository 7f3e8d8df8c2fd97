/*
 * Checks the pages that hold a function's variables, the global variables and a struct's members,
 * with the stress on who makes and releases the pages behind them. Making such a page also makes
 * pages for some of its slots, so the number of pages in the table shows whether a release or a
 * failed creation gave everything back. The globals are also used through IVMGlobal, the view for
 * native code, where errors show as notices. The last test swaps the memory of two pages.
 */
#include "vm/tarnvm/FuncPage.h"
#include "vm/tarnvm/GlobalPage.h"

#include "foundation/common/Memory.h"
#include "tests/vm/tarnvm/PageFixture.h"

namespace {

using namespace tarnvm;
using pagetest::PageTest;
using pagetest::RangeMessage;

using VarPage = PageTest;

TEST_F(VarPage, LocalPagesLeaveArgumentsAndStructsToTheCall)
{
    // call(int a, string s, ref int r, void, array<int> arr) { Plain p, string local, delegate d }
    const std::int32_t page = Table().NewFuncPage(machine.program.GetFunction(machine.Function("call")));
    CFuncPage& local = *Table().GetFuncPage(page);
    // The slots that start at -1 are the string, reference and array arguments and the struct
    // local. The int argument and the void slot hold 0 instead.
    const std::int32_t expectedEmpty[] = {1, 2, 4, 5};
    for (int index : expectedEmpty)
        EXPECT_EQ(local.GetVarUnchecked(index), -1) << index;
    EXPECT_EQ(local.GetVarUnchecked(0), 0);
    EXPECT_EQ(local.GetVarUnchecked(3), 0);
    // A string local and a delegate local get their pages at once, unlike the string argument in
    // slot 1.
    EXPECT_NE(Table().GetStringPage(local.GetVarUnchecked(6)), nullptr);
    EXPECT_NE(Table().GetDelegatePage(local.GetVarUnchecked(7)), nullptr);
    // Three pages: the two locals and the page itself, made after them.
    EXPECT_EQ(page, 2);

    const int pages = Table().CountPages();
    ASSERT_TRUE(Table().Release(page));
    // Releasing the function page takes its string and delegate along, which makes three pages
    // gone.
    EXPECT_EQ(Table().CountPages(), pages - 3);

    // This page was never given a function, so it cannot release its contents.
    CFuncPage bare(Table());
    EXPECT_FALSE(bare.ReleaseContents());
}

TEST_F(VarPage, GlobalsThroughTheNativeInterface)
{
    const std::int32_t page = Table().NewGlobalPage();
    CGlobalPage& globals = *Table().GetGlobalPage(page);
    ASSERT_TRUE(globals.Init(&machine.program.Globals()));
    IVMGlobal& view = globals;
    EXPECT_EQ(view.GetCount(), 7);
    EXPECT_STREQ(view.GetName(1), "name");
    EXPECT_EQ(view.GetType(4), typecode::Array);

    const int word = 41;
    // For a number Set takes a pointer to the word, for a string the characters themselves.
    EXPECT_TRUE(view.Set(0, &word));
    EXPECT_EQ(*static_cast<int*>(view.GetPointer(0)), 41);
    EXPECT_TRUE(view.Set(1, "hello"));
    EXPECT_STREQ(static_cast<IString*>(view.GetPointer(1))->Get(), "hello");
    EXPECT_STREQ(static_cast<IVMStruct*>(view.GetPointer(2))->GetTypeName(), "Plain");
    auto* grid = static_cast<IVMArray*>(view.GetPointer(4));
    ASSERT_NE(grid, nullptr);
    // The elements of this array are arrays in turn.
    EXPECT_EQ(grid->GetType(), typecode::Array);
    // A slot without a page gives a null pointer but no notice, which the empty list on the next
    // line confirms.
    EXPECT_EQ(view.GetPointer(5), nullptr);
    EXPECT_TRUE(Notices().empty());

    EXPECT_EQ(view.GetType(-1), -1);
    EXPECT_EQ(view.GetType(7), -1);
    EXPECT_EQ(view.GetName(7), nullptr);
    EXPECT_FALSE(view.Set(3, &word));
    const std::string range = RangeMessage("CGlobalPage");
    // "このメンバには設定できない【 CGlobalPage 】"
    const std::string cannotSet = "\x82\xb1\x82\xcc\x83\x81\x83\x93\x83\x6f\x82\xc9\x82\xcd\x90\xdd\x92\xe8\x82\xc5"
                                  "\x82\xab\x82\xc8\x82\xa2\x81\x79 CGlobalPage \x81\x7a";
    // One range notice for each of the three bad indexes, then one for slot 3, whose index is
    // valid but which cannot be set this way.
    EXPECT_EQ(Notices(), (std::vector<std::string>{range, range, range, cannotSet}));

    // Releasing the globals gives back everything they made, once.
    const std::int32_t text = globals.GetVarUnchecked(1);
    // This releases the pages of the variables but not the globals page itself, which stays until
    // the Release below. A second call finds nothing left and still succeeds.
    ASSERT_TRUE(globals.ReleaseContents());
    EXPECT_FALSE(Table().Exists(text));
    EXPECT_EQ(Table().GetGlobalPageNumber(), -1);
    EXPECT_TRUE(globals.ReleaseContents());
    EXPECT_TRUE(Table().Release(page));
    EXPECT_EQ(Table().CountPages(), 0);
}

TEST_F(VarPage, AFailedInitialValueGivesBackWhatWasMade)
{
    testsupport::CFakePageMachine broken(R"(
        version 12
        code { RETURN }
        structs { "S" { string a, type(63) d, type(1000) odd } }
    )");
    // The string comes first, so there is something to give back when a later member cannot be set
    // up.
    EXPECT_EQ(broken.table.NewStructPage(0, true), -1);
    EXPECT_EQ(broken.table.CountPages(), 0);

    // A struct that holds itself by value fails instead of nesting forever.
    testsupport::CFakePageMachine looping(R"(
        version 12
        code { RETURN }
        structs { "Loop" { string text, struct Loop self } }
    )");
    EXPECT_EQ(looping.table.NewStructPage(0, false), -1);
    // Each level of nesting puts its string before the inner struct, so a count of 0 means that
    // the strings of all levels were released.
    EXPECT_EQ(looping.table.CountPages(), 0);
}

TEST_F(VarPage, SwapPageMemoryExchangesBlocks)
{
    const std::int32_t a = Table().NewStringPage("first");
    const std::int32_t b = Table().NewStringPage("second");
    SwapPageMemory(*Table().GetPage(a), *Table().GetPage(b));
    // The numbers stay with their pages and only the blocks change places.
    EXPECT_STREQ(Table().GetStringPage(a)->Get(), "second");
    EXPECT_STREQ(Table().GetStringPage(b)->Get(), "first");
    IMemory* view = Table().GetPage(a)->GetMemoryInterface();
    EXPECT_EQ(view, Table().GetPage(a)->GetMemoryInterface());
    // The size follows the swapped block: "second" and its NUL make 7 bytes.
    EXPECT_EQ(view->GetSize(), 7);
}

} // namespace
