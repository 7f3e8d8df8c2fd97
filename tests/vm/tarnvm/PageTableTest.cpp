/*
 * Checks how the page table hands out numbers, counts references, runs destructors, copies pages
 * and saves and loads its image. A page starts with one reference; when the last is released its
 * destructor runs first, and then its number becomes free for the next page. machine.onRun takes
 * the place of the program's functions, so a test decides what a destructor does and whether it
 * succeeds. Images come from a table's own Save or are put together word by word, and a load
 * replaces the whole table or leaves it as it was.
 */
#include "vm/tarnvm/PageTable.h"

#include "tests/vm/tarnvm/PageFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using pagetest::PageTest;

using PageTable = PageTest;

// The free numbers work as a stack: 3 and then 5 are released, so 5 comes back first, then 3, and
// only when none is left does the table grow to 6.
TEST_F(PageTable, NumbersAreReusedLastFreedFirst)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Table().NewStringPage(), i);
    ASSERT_TRUE(Table().Release(3));
    ASSERT_TRUE(Table().Release(5));
    EXPECT_EQ(Table().NewStringPage(), 5);
    EXPECT_EQ(Table().NewStringPage(), 3);
    EXPECT_EQ(Table().NewStringPage(), 6);

    // Rebuilt, the free list hands out the highest empty number first.
    ASSERT_TRUE(Table().Release(1));
    ASSERT_TRUE(Table().Release(4));
    EXPECT_FALSE(Table().Release(1)); // already gone
    Table().RebuildFreeList();
    EXPECT_EQ(Table().AllocateNumber(), 4);
    EXPECT_EQ(Table().AllocateNumber(), 1);
    // Numbers 0 to 6 are all given out again, so the next one is past the end.
    EXPECT_EQ(Table().AllocateNumber(), 7);
}

// The image holds six entries of which 1 and 4 are empty. Loading has to find these again and
// offer 4, then 1, before it grows the table to 6.
TEST_F(PageTable, AfterALoadTheHighestEmptyNumberComesFirst)
{
    for (int i = 0; i < 6; ++i)
        Table().NewDelegatePage();
    Table().Release(1);
    Table().Release(4);
    Table().NewStringPage(); // takes 4 back
    Table().Release(4);
    const auto image = SaveImage();

    testsupport::CFakePageMachine other(pagetest::kProgram);
    CReadFile reader;
    ASSERT_TRUE(reader.SetData(image.data(), static_cast<int>(image.size())));
    ASSERT_TRUE(other.table.Load(reader));
    // The size counts numbers, empty ones included, while CountPages leaves out 1 and 4.
    EXPECT_EQ(other.table.GetSize(), 6);
    EXPECT_EQ(other.table.CountPages(), 4);
    EXPECT_EQ(other.table.NewStringPage(), 4);
    EXPECT_EQ(other.table.NewStringPage(), 1);
    EXPECT_EQ(other.table.NewStringPage(), 6);
}

// String pages are made again from the ones let go of: what the old one
// was (references, a view of its block, a long text) must not show in the
// new one, in memory or in the image.
TEST_F(PageTable, AStringMadeAgainIsAsNew)
{
    // SaveImage reads only the fixture's table; this one takes the table as an argument, so the
    // fresh one can be saved the same way.
    const auto imageOf = [](CPageTable& table) {
        CWriteFile writer;
        EXPECT_TRUE(table.Save(writer));
        return std::vector<std::uint8_t>(writer.Data(), writer.Data() + writer.GetSize());
    };
    const std::string longText(300, 'x');
    for (const char* old : {"", "short", longText.c_str()}) {
        SCOPED_TRACE(std::strlen(old));
        const std::int32_t page = Table().NewStringPage(old);
        // The old page gets a second reference and a memory view, so two releases are needed to
        // let it go, and the page made from it must still start at one reference.
        ASSERT_TRUE(Table().AddRef(page));
        ASSERT_NE(Table().GetPage(page)->GetMemoryInterface(), nullptr);
        ASSERT_TRUE(Table().Release(page));
        ASSERT_TRUE(Table().Release(page));
        for (const char* text : {"ab", "a longer text than the first"}) {
            const std::int32_t again = Table().NewStringPage(text);
            EXPECT_EQ(Table().GetPage(again)->GetRefCount(), 1);
            EXPECT_STREQ(Table().GetStringPage(again)->Get(), text);
            // Both tables hold a single page under number 0, so their images can be compared byte
            // for byte; a leftover from the old text would show as a difference.
            testsupport::CFakePageMachine fresh(pagetest::kProgram);
            fresh.table.NewStringPage(text);
            EXPECT_EQ(imageOf(Table()), imageOf(fresh.table));
            ASSERT_TRUE(Table().Release(again));
        }
    }
}

// Once the page is gone its number is refused just like -1 and 1000, which never had a page. The
// refused calls must not disturb the free list: the next page gets the same number again.
TEST_F(PageTable, ReleaseCountsDownAndFreesAtTheLast)
{
    const std::int32_t page = Table().NewStringPage("text");
    ASSERT_TRUE(Table().AddRef(page));
    EXPECT_EQ(Table().GetPage(page)->GetRefCount(), 2);
    ASSERT_TRUE(Table().Release(page));
    EXPECT_TRUE(Table().Exists(page));
    ASSERT_TRUE(Table().Release(page));
    EXPECT_FALSE(Table().Exists(page));
    EXPECT_FALSE(Table().AddRef(page));
    EXPECT_FALSE(Table().Release(page));
    EXPECT_FALSE(Table().Release(-1));
    EXPECT_FALSE(Table().Release(1000));
    EXPECT_EQ(Table().NewStringPage(), page);
}

TEST_F(PageTable, LastReleaseRunsTheDestructorFirstAndAFailureKeepsThePage)
{
    // The true asks for the constructor, which shows up as the one recorded run, with the new
    // object as its this page.
    const std::int32_t node = Table().NewStructPage(machine.Struct("Node"), true);
    ASSERT_GE(node, 0);
    ASSERT_EQ(machine.runs.size(), 1u);
    EXPECT_EQ(machine.runs[0].function, machine.Function("Node@0"));
    EXPECT_EQ(machine.runs[0].thisPage, node);
    // Slot 1 is the member s, and its value is the number of the string page that the object owns.
    const std::int32_t text = Table().GetStructPage(node)->GetVarUnchecked(1);

    bool whole = false;
    // Returning false makes the destructor fail. Release then has to report failure and leave the
    // object with its one reference and its string, so that it can be released again later.
    machine.onRun = [&](const auto& run, std::int32_t&) {
        // The object and what it holds are all still there.
        whole = run.thisPage == node && Table().Exists(node) && Table().Exists(text);
        return false;
    };
    EXPECT_FALSE(Table().Release(node));
    EXPECT_TRUE(whole);
    ASSERT_TRUE(Table().Exists(node));
    EXPECT_EQ(Table().GetPage(node)->GetRefCount(), 1);
    EXPECT_TRUE(Table().Exists(text));

    // A page the destructor returns is released with it.
    const std::int32_t returned = Table().NewStringPage();
    // The second argument receives the page that the function returns. The table takes over its
    // only reference and has to release it, or the page would stay behind.
    machine.onRun = [&](const auto&, std::int32_t& page) {
        page = returned;
        return true;
    };
    EXPECT_TRUE(Table().Release(node));
    EXPECT_FALSE(Table().Exists(node));
    EXPECT_FALSE(Table().Exists(text));
    EXPECT_FALSE(Table().Exists(returned));
}

TEST_F(PageTable, ADestructorThatComesBackToItsObjectCannotFreeItTwice)
{
    const std::int32_t node = Table().NewStructPage(machine.Struct("Node"), false);
    // The callback succeeds only if the inner Release is refused, so the outer one can return true
    // only when the object was protected while its destructor ran.
    machine.onRun = [&](const auto& run, std::int32_t&) { return !Table().Release(run.thisPage); };
    EXPECT_TRUE(Table().Release(node));
    EXPECT_FALSE(Table().Exists(node));

    // One that keeps its object somewhere leaves it standing for that holder.
    const std::int32_t kept = Table().NewStructPage(machine.Struct("Node"), false);
    // The reference added during the destructor outlasts the release: Release reports success, yet
    // the page stays with a count of 1.
    machine.onRun = [&](const auto& run, std::int32_t&) { return Table().AddRef(run.thisPage); };
    EXPECT_TRUE(Table().Release(kept));
    ASSERT_TRUE(Table().Exists(kept));
    EXPECT_EQ(Table().GetPage(kept)->GetRefCount(), 1);
}

// Failed creations must use up no number, which the size of 0 after them shows. Global and local
// pages cannot be copied, while strings and arrays give a new page with the same content.
TEST_F(PageTable, CreationAndCopyByKind)
{
    EXPECT_EQ(Table().NewStructPage(-1, false), -1);
    // The number of structs is the first index past the last one.
    EXPECT_EQ(Table().NewStructPage(static_cast<int>(machine.program.Structs().size()), false), -1);
    EXPECT_EQ(Table().NewFuncPage(nullptr), -1);
    EXPECT_EQ(Table().GetSize(), 0);

    const std::int32_t global = Table().NewGlobalPage();
    EXPECT_EQ(Table().GetGlobalPageNumber(), global);
    const std::int32_t local = Table().NewFuncPage(machine.program.GetFunction(machine.Function("call")));
    ASSERT_GE(local, 0);
    EXPECT_EQ(Table().CopyPage(global), -1);
    EXPECT_EQ(Table().CopyPage(local), -1);
    EXPECT_EQ(Table().CopyPage(-1), -1);
    EXPECT_EQ(Table().CopyPage(Table().GetSize()), -1);

    const std::int32_t text = Table().NewStringPage("abc");
    const std::int32_t textCopy = Table().CopyPage(text);
    ASSERT_GE(textCopy, 0);
    EXPECT_STREQ(Table().GetStringPage(textCopy)->Get(), "abc");

    const std::int32_t numbers = Table().NewArrayPage(typecode::Int, -1, 0);
    // An array without storage can still be copied: the result is a valid page that is not
    // allocated either, not a failure.
    const std::int32_t emptyCopy = Table().CopyPage(numbers);
    ASSERT_GE(emptyCopy, 0);
    EXPECT_FALSE(Table().GetArrayPage(emptyCopy)->IsAllocated());
    ASSERT_TRUE(Table().GetArrayPage(numbers)->Alloc(2));
    Table().GetArrayPage(numbers)->SetInt(1, 9);
    const std::int32_t numbersCopy = Table().CopyPage(numbers);
    ASSERT_GE(numbersCopy, 0);
    EXPECT_EQ(*Table().GetArrayPage(numbersCopy)->GetIntPtr(1), 9);

    // Typed lookups refuse other kinds.
    EXPECT_EQ(Table().GetArrayPage(text), nullptr);
    EXPECT_EQ(Table().GetStringPage(numbers), nullptr);
    EXPECT_TRUE(Table().IsVarListPage(numbers));
    EXPECT_FALSE(Table().IsVarListPage(text));
    EXPECT_TRUE(Table().IsArrayPage(numbers));
}

TEST_F(PageTable, SlotAccessAndStatistics)
{
    const std::int32_t text = Table().NewStringPage("abcd");
    const std::int32_t delegate = Table().NewDelegatePage();
    const std::int32_t object = Table().NewStructPage(machine.Struct("Plain"), false);
    const std::int32_t local = Table().NewFuncPage(machine.program.GetFunction(machine.Function("call")));
    const std::int32_t numbers = Table().NewArrayPage(typecode::Int, -1, 0);
    Table().GetArrayPage(numbers)->Alloc(5);

    // Strings and delegates have no slots to count, and they answer -1 just as a number without a
    // page does.
    EXPECT_EQ(Table().GetSlotCount(text), -1);
    EXPECT_EQ(Table().GetSlotCount(delegate), -1);
    EXPECT_EQ(Table().GetSlotCount(99), -1);
    EXPECT_EQ(Table().GetSlotCount(object), 3);
    // The arguments take five slots, since "ref int r" fills two with the void after it, and the
    // three locals make it 8.
    EXPECT_EQ(Table().GetSlotCount(local), 8);
    EXPECT_EQ(Table().GetSlotCount(numbers), 5);

    std::int32_t value = 0;
    EXPECT_TRUE(Table().SetSlot(object, 0, 17));
    EXPECT_TRUE(Table().GetSlot(object, 0, value));
    EXPECT_EQ(value, 17);
    // The object has slots 0 to 2, so 3 is the first index past its end.
    EXPECT_FALSE(Table().GetSlot(object, 3, value));
    EXPECT_FALSE(Table().GetSlot(object, -1, value));
    EXPECT_FALSE(Table().SetSlot(text, 0, 1));

    const int pages = Table().CountPages();
    const std::int64_t bytes = Table().TotalPageBytes();
    Table().NewStringPage("xy");
    EXPECT_EQ(Table().CountPages(), pages + 1);
    // The two letters and their closing NUL make three bytes.
    EXPECT_EQ(Table().TotalPageBytes(), bytes + 3);
}

// Builds pages that refer to each other, loads their image into a second machine and saves it
// there. Equal bytes show that nothing was lost or reordered on the way; the checks after that
// cover what has to be bound to the program again.
TEST_F(PageTable, ImageRoundTripsEveryKind)
{
    const std::int32_t global = Table().NewGlobalPage();
    // Init also creates the pages behind the globals, which is why slot 4 already holds the number
    // of the grid array further down.
    ASSERT_TRUE(Table().GetGlobalPage(global)->Init(&machine.program.Globals()));
    const std::int32_t holder = Table().NewStructPage(machine.Struct("Holder"), false);
    const std::int32_t delegate = Table().NewDelegatePage();
    // Adding the object to a delegate also notes the delegate in the object's back-references,
    // which must survive the load.
    ASSERT_TRUE(Table().GetDelegatePage(delegate)->Add(holder, machine.Function("f")));
    const std::int32_t local = Table().NewFuncPage(machine.program.GetFunction(machine.Function("call")));
    Table().GetFuncPage(local)->SetThisPage(holder);
    const std::int32_t grid = Table().GetGlobalPage(global)->GetVarUnchecked(4);
    ASSERT_TRUE(Table().GetArrayPage(grid)->Alloc(2));
    const std::int32_t refs = Table().NewArrayPage(typecode::RefInt, -1, 0);
    ASSERT_TRUE(Table().GetArrayPage(refs)->Alloc(1));
    // Storing the reference takes a second count on the global page, and that is the 2 expected at
    // the end. Page and index together make an element two values wide.
    ASSERT_TRUE(Table().GetArrayPage(refs)->SetRefSlot(0, global, 0));
    Table().Release(Table().NewStringPage()); // leaves a hole
    const auto image = SaveImage();

    testsupport::CFakePageMachine other(pagetest::kProgram);
    CReadFile reader;
    ASSERT_TRUE(reader.SetData(image.data(), static_cast<int>(image.size())));
    ASSERT_TRUE(other.table.Load(reader));
    // Nothing may be left unread, or reader and writer would disagree about the layout.
    EXPECT_EQ(reader.GetRemaining(), 0);
    CWriteFile again;
    ASSERT_TRUE(other.table.Save(again));
    EXPECT_EQ(std::vector<std::uint8_t>(again.Data(), again.Data() + again.GetSize()), image);

    // Names are bound again, and the globals regain their variable list.
    CPageTable& loaded = other.table;
    EXPECT_EQ(loaded.GetGlobalPageNumber(), global);
    EXPECT_STREQ(loaded.GetGlobalPage(global)->GetName(1), "name");
    EXPECT_STREQ(loaded.GetStructPage(holder)->GetTypeName(), "Holder");
    EXPECT_EQ(loaded.GetStructPage(holder)->GetBackReferences(), std::vector<std::int32_t>{delegate});
    EXPECT_TRUE(loaded.GetDelegatePage(delegate)->Contains(holder, machine.Function("f")));
    EXPECT_EQ(loaded.GetFuncPage(local)->GetFunction()->name, "call");
    EXPECT_EQ(loaded.GetFuncPage(local)->GetThisPage(), holder);
    EXPECT_EQ(loaded.GetArrayPage(grid)->GetType(), typecode::Array);
    EXPECT_EQ(loaded.GetArrayPage(grid)->GetCount(), 2);
    EXPECT_EQ(loaded.GetArrayPage(refs)->GetSlotWidth(), 2);
    EXPECT_EQ(loaded.GetArrayPage(refs)->GetPageNumberAt(0), global);
    EXPECT_EQ(loaded.GetPage(global)->GetRefCount(), 2);
}

// The pages of a loaded image, and their blocks, share storage that goes
// with the next image: nothing kept for reuse may still lie in it then.
TEST_F(PageTable, NothingOfALoadedImageOutlivesTheNextLoad)
{
    const auto loadImage = [this](const std::vector<std::uint8_t>& bytes) {
        CReadFile reader;
        return reader.SetData(bytes.data(), static_cast<int>(bytes.size())) && Table().Load(reader);
    };
    std::vector<std::int32_t> texts;
    for (int i = 0; i < 8; ++i)
        texts.push_back(Table().NewStringPage(("text " + std::to_string(i)).c_str()));
    const std::int32_t numbers = Table().NewArrayPage(typecode::Int, -1, 0);
    ASSERT_TRUE(Table().GetArrayPage(numbers)->Alloc(3));
    const std::int32_t handlers = Table().NewDelegatePage();
    const auto image = SaveImage();
    ASSERT_TRUE(loadImage(image));

    // Loaded pages let go of, one with a block swapped into a page made
    // since, which is then let go of too.
    ASSERT_TRUE(Table().Release(texts[0]));
    const std::int32_t made = Table().NewStringPage("made");
    // The page made after the load now holds the loaded block with "text 1", and the loaded page
    // holds the block with "made". Releasing the newer page therefore gives up a block that lies
    // in the image's storage, which must not be kept for reuse.
    SwapPageMemory(*Table().GetPage(texts[1]), *Table().GetPage(made));
    EXPECT_STREQ(Table().GetStringPage(made)->Get(), "text 1");
    ASSERT_TRUE(Table().Release(made));
    // Loaded blocks grow out of their storage with their content.
    ASSERT_TRUE(Table().GetStringPage(texts[2])->Append(" and more"));
    // Going from 3 to 40 elements cannot fit the loaded block, so the content has to move to
    // storage of its own.
    ASSERT_TRUE(Table().GetArrayPage(numbers)->Realloc(40));
    ASSERT_TRUE(Table().GetArrayPage(numbers)->SetInt(39, 7));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Table().GetDelegatePage(handlers)->Add(texts[3], machine.Function("f")));
    // A loaded page's memory view lives on the heap.
    ASSERT_NE(Table().GetPage(texts[4])->GetMemoryInterface(), nullptr);

    // This load drops the storage of the first one, so a page or block still kept from it would
    // now point at freed memory.
    ASSERT_TRUE(loadImage(image));
    // Pages made from what was kept for reuse write only their own storage.
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(Table().GetStringPage(Table().NewStringPage("new text"))->Get(), "new text");
    // The loaded texts are read after the new pages were written, so a block shared between the
    // two would show here.
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(Table().GetStringPage(texts[static_cast<std::size_t>(i)])->Get(),
                     ("text " + std::to_string(i)).c_str());
    // The image was taken before the array grew to 40, so it comes back with 3 elements.
    EXPECT_EQ(Table().GetArrayPage(numbers)->Count(), 3);
}

TEST_F(PageTable, LoadRefusesWhatTheProgramCannotHoldAndDamage)
{
    // Words are written in the order the loader reads them: the global page number, the number of
    // entries, then for each entry its kind, with -1 for an empty one, followed by its reference
    // count and content. The strings go after all the words.
    const auto image = [](std::vector<std::int32_t> words, std::vector<std::string> tail = {}) {
        CWriteFile writer;
        for (std::int32_t word : words)
            writer.WriteInt32(word);
        for (const auto& text : tail)
            writer.WriteString(text);
        return std::vector<std::uint8_t>(writer.Data(), writer.Data() + writer.GetSize());
    };
    const auto load = [this](const std::vector<std::uint8_t>& bytes) {
        CReadFile reader;
        // The result is not checked because one case has no bytes at all; whatever SetData
        // answers, Load has to refuse it.
        reader.SetData(bytes.data(), static_cast<int>(bytes.size()));
        return Table().Load(reader);
    };

    Table().NewStringPage("before");
    // An image without entries is valid, and it replaces the page made just before.
    ASSERT_TRUE(load(image({-1, 0})));
    EXPECT_EQ(Table().GetSize(), 0);
    // A negative entry count is read as no entries, while the global page number 5 is taken over
    // although no such page exists.
    ASSERT_TRUE(load(image({5, -3})));
    EXPECT_EQ(Table().GetSize(), 0);
    EXPECT_EQ(Table().GetGlobalPageNumber(), 5);

    // A struct page of a struct the program lacks: count 1, no
    // back-references, then the name.
    auto missingStruct = image({-1, 1, 4, 1, 0}, {"Gone"});
    // A lone zero word serves as an empty block after the struct's name, so the entry is complete
    // and only the unknown name is left to refuse.
    const auto block = image({0});
    missingStruct.insert(missingStruct.end(), block.begin(), block.end());
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"kind 6", image({-1, 1, 6, 1})},
        {"reference count 0", image({-1, 1, 2, 0, 1, 0})},
        {"struct the program lacks", missingStruct},
        {"local page of an unknown function", image({-1, 1, 1, 1}, {"nowhere"})},
        {"entry count beyond the bytes", image({-1, 0x7FFFFFFF, -1})},
        {"cut short", image({-1, 2, -1})},
        {"block beyond the bytes", image({-1, 1, 2, 1, 100, 0})},
        {"string block without its NUL", image({-1, 1, 2, 1, 4, 0x64636261})},
        {"back-references beyond the bytes", image({-1, 1, 4, 1, 0x40000000})},
        {"delegate entries beyond the bytes", image({-1, 1, 5, 1, 0, 0, 0x10000000})},
        {"negative array depth", image({-1, 1, 3, 1, -1, 10}, {""})},
        {"no global page number", {}},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(load(c.bytes)) << c.what;

    // A failure part-way leaves the table as it was, not half replaced.
    const std::int32_t kept = Table().NewStringPage("kept");
    // Three entries are announced: an empty one, then a whole string with a block of two bytes,
    // and then the data ends. The load fails only after it has read a good page, and the 5 from
    // the earlier load and the page "kept" must still be there.
    ASSERT_FALSE(load(image({-1, 3, -1, 2, 1, 2, 0x41})));
    EXPECT_EQ(Table().GetGlobalPageNumber(), 5);
    EXPECT_EQ(Table().GetSize(), 1);
    EXPECT_STREQ(Table().GetStringPage(kept)->Get(), "kept");
}

} // namespace
