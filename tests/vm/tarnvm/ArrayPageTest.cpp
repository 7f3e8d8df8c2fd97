/*
 * Tests array pages directly, without the script functions on top: allocation, resizing, typed
 * access, nesting, copying and release. Arrays made by NewArray live in the fixture's table and
 * the tests hold plain references to them, so such a reference is usable only until its page is
 * released. Texts, structs and inner arrays are pages of their own that belong to the element. The
 * tests therefore follow ownership by asking the table which pages still exist, how many there are
 * and how often one is referenced.
 */
#include "vm/tarnvm/ArrayPage.h"

#include "tests/vm/tarnvm/PageFixture.h"

namespace {

using namespace tarnvm;
using pagetest::PageTest;
using pagetest::RangeMessage;

class ArrayPage : public PageTest {
protected:
    CArrayPage& NewArray(std::int32_t type, std::int32_t depth = 0, std::int32_t structIndex = -1)
    {
        // The table takes the struct index before the depth, the reverse of this helper's own
        // order. The page comes back without elements; tests allocate them as needed.
        return *Table().GetArrayPage(Table().NewArrayPage(type, structIndex, depth));
    }

    // Follows each pointer without checking it, so the array must currently hold Int elements.
    std::vector<int> Ints(CArrayPage& array)
    {
        std::vector<int> values;
        for (int i = 0; i < array.GetCount(); ++i)
            values.push_back(*array.GetIntPtr(i));
        return values;
    }
};

TEST_F(ArrayPage, NewArraysAreUnallocated)
{
    CArrayPage& array = NewArray(typecode::Int);
    EXPECT_FALSE(array.IsAllocated());
    EXPECT_EQ(array.GetCount(), 0);
    // Reading from an array without elements returns null and raises a range notice.
    EXPECT_EQ(array.GetIntPtr(0), nullptr);
    EXPECT_EQ(Notices(), std::vector<std::string>{RangeMessage("CArrayPage")});
}

TEST_F(ArrayPage, ReallocKeepsElementsAndReleasesWhatGoes)
{
    CArrayPage& numbers = NewArray(typecode::Int);
    ASSERT_TRUE(numbers.Alloc(3));
    EXPECT_EQ(Ints(numbers), (std::vector<int>{0, 0, 0}));
    numbers.SetInt(0, 5);
    numbers.SetInt(2, 7);
    ASSERT_TRUE(numbers.Realloc(5));
    EXPECT_EQ(Ints(numbers), (std::vector<int>{5, 0, 7, 0, 0}));
    ASSERT_TRUE(numbers.Realloc(2));
    EXPECT_EQ(Ints(numbers), (std::vector<int>{5, 0}));
    // A size of zero does not leave an allocated empty array: the page goes back to its
    // unallocated state.
    ASSERT_TRUE(numbers.Realloc(0));
    EXPECT_FALSE(numbers.IsAllocated());

    CArrayPage& texts = NewArray(typecode::String);
    ASSERT_TRUE(texts.Alloc(3));
    // The page numbers have to be noted now, since the elements can no longer be asked for them
    // once they are gone.
    const std::int32_t last = texts.GetPageNumberAt(2);
    const std::int32_t first = texts.GetPageNumberAt(0);
    ASSERT_TRUE(texts.SetString(0, "kept"));
    ASSERT_TRUE(texts.Realloc(1));
    EXPECT_FALSE(Table().Exists(last));
    EXPECT_STREQ(texts.GetString(0)->Get(), "kept");
    ASSERT_TRUE(texts.Free());
    EXPECT_FALSE(Table().Exists(first));
    EXPECT_EQ(texts.GetCount(), 0);
}

TEST_F(ArrayPage, ReferenceElementsTakeTwoSlots)
{
    CArrayPage& refs = NewArray(typecode::RefInt);
    EXPECT_EQ(refs.GetSlotWidth(), 2);
    ASSERT_TRUE(refs.Alloc(3));
    // Three elements of two slots, four bytes each, make 24 bytes.
    EXPECT_EQ(refs.Block().Size(), 24u);
    const std::int32_t target = Table().NewStructPage(machine.Struct("Plain"), false);
    ASSERT_TRUE(refs.SetRefSlot(1, target, 2));
    // Element 1 starts at raw slot 1 * 2 = 2, with the page there and the index in slot 3.
    // Unchecked access counts slots, not elements.
    EXPECT_EQ(refs.GetVarUnchecked(2), target);
    EXPECT_EQ(refs.GetVarUnchecked(3), 2);
    EXPECT_EQ(refs.GetPageNumberAt(1), target);
    EXPECT_EQ(refs.GetRefIndexAt(1), 2);
    EXPECT_EQ(refs.GetPageNumberAt(0), -1);
    // One count comes from creating the page and one from the reference just stored.
    EXPECT_EQ(Table().GetPage(target)->GetRefCount(), 2);
    // No page 999 exists, so the reference is refused.
    EXPECT_FALSE(refs.SetRefSlot(0, 999, 0));
    EXPECT_FALSE(refs.SetRef(0, target)); // a one-slot reference
    refs.Swap(0, 1);
    EXPECT_EQ(refs.GetPageNumberAt(0), target);
    EXPECT_EQ(refs.GetRefIndexAt(0), 2);
    ASSERT_TRUE(refs.Free());
    // The swap moved the reference without counting it again, so freeing the array gives back
    // exactly one count.
    EXPECT_EQ(Table().GetPage(target)->GetRefCount(), 1);
}

TEST_F(ArrayPage, ArraysOfAnyDepthAreTreesOfPages)
{
    // Depth 2 puts two levels of arrays above the texts. Allocating one level makes its inner
    // arrays, but leaves them without elements until they are allocated in turn.
    CArrayPage& cube = NewArray(typecode::String, 2);
    ASSERT_TRUE(cube.Alloc(2));
    EXPECT_EQ(cube.GetType(), typecode::Array);
    IVMArray* plane = cube.GetArray(1);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetCount(), 0);
    EXPECT_EQ(plane->GetType(), typecode::Array);
    ASSERT_TRUE(plane->Alloc(2));
    IVMArray* row = plane->GetArray(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetType(), typecode::String);
    ASSERT_TRUE(row->Alloc(1));
    const std::int32_t text = row->GetPageNumberAt(0);
    // The outer elements are arrays, so asking for a text gives null.
    EXPECT_EQ(cube.GetString(0), nullptr);

    // Inserting into an outer array makes a new inner array, not a value.
    ASSERT_TRUE(cube.Insert(0));
    CArrayPage* inserted = Table().GetArrayPage(cube.GetPageNumberAt(0));
    ASSERT_NE(inserted, nullptr);
    EXPECT_FALSE(inserted->IsAllocated());
    EXPECT_EQ(inserted->GetDepth(), 1);
    EXPECT_EQ(cube.GetCount(), 3);

    // Releasing the outer array releases the whole tree.
    const int before = Table().CountPages();
    ASSERT_TRUE(Table().Release(cube.GetPageNumber()));
    EXPECT_FALSE(Table().Exists(text));
    // Seven pages go: the cube, its three planes including the inserted one, the two rows of the
    // allocated plane, and the one text.
    EXPECT_EQ(Table().CountPages(), before - 7);
}

TEST_F(ArrayPage, InsertAndErase)
{
    CArrayPage& numbers = NewArray(typecode::Int);
    ASSERT_TRUE(numbers.Insert(7)); // any index on an unallocated array
    EXPECT_EQ(numbers.GetCount(), 1);
    numbers.SetInt(0, 1);
    ASSERT_TRUE(numbers.Insert(1));
    numbers.SetInt(1, 3);
    ASSERT_TRUE(numbers.Insert(1));
    EXPECT_EQ(Ints(numbers), (std::vector<int>{1, 0, 3}));
    // With three elements, an insert may go at 0 to 3, where 3 appends, while an erase may only go
    // at 0 to 2.
    EXPECT_FALSE(numbers.Insert(4));
    EXPECT_FALSE(numbers.Insert(-1));
    EXPECT_FALSE(numbers.Erase(3));
    ASSERT_TRUE(numbers.Erase(0));
    EXPECT_EQ(Ints(numbers), (std::vector<int>{0, 3}));

    CArrayPage& objects = NewArray(typecode::Struct, 0, machine.Struct("Node"));
    ASSERT_TRUE(objects.Insert(0));
    ASSERT_TRUE(objects.Insert(1));
    EXPECT_TRUE(machine.runs.empty()); // inserted objects are not constructed
    const std::int32_t first = objects.GetPageNumberAt(0);
    const std::int32_t second = objects.GetPageNumberAt(1);
    ASSERT_TRUE(objects.Erase(0));
    EXPECT_FALSE(Table().Exists(first));
    EXPECT_EQ(objects.GetPageNumberAt(0), second);
    ASSERT_EQ(machine.runs.size(), 1u); // the destructor of the erased one
    // Erasing the last element leaves the array unallocated.
    ASSERT_TRUE(objects.Erase(0));
    EXPECT_FALSE(objects.IsAllocated());
    EXPECT_FALSE(Table().Exists(second));

    // A destructor that fails is reported; the element has gone already.
    ASSERT_TRUE(objects.Alloc(2));
    machine.onRun = [](const auto&, std::int32_t&) { return false; };
    // Clears the notices raised so far, so that only the one from the failing destructor is
    // compared below.
    platform::CHeadlessUi::Instance().Reset();
    EXPECT_FALSE(objects.Erase(1));
    EXPECT_EQ(objects.GetCount(), 1);
    // "array.Eraseでのオブジェクト削除に失敗しました"
    EXPECT_EQ(Notices(), std::vector<std::string>{"array.Erase\x82\xc5\x82\xcc\x83\x49\x83\x75\x83\x57\x83\x46\x83"
                                                  "\x4e\x83\x67\x8d\xed\x8f\x9c\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82"
                                                  "\xdc\x82\xb5\x82\xbd"});
}

TEST_F(ArrayPage, TypedAccessFollowsTheElementType)
{
    CArrayPage& floats = NewArray(typecode::Float);
    ASSERT_TRUE(floats.Alloc(1));
    EXPECT_TRUE(floats.SetFloat(0, 2.5f));
    EXPECT_EQ(*floats.GetFloatPtr(0), 2.5f);
    // Setting an Int in a Float array is refused rather than converted, and reading it as Int
    // gives null.
    EXPECT_FALSE(floats.SetInt(0, 1));
    EXPECT_EQ(floats.GetIntPtr(0), nullptr);
    EXPECT_EQ(floats.GetPageNumberAt(0), -1);

    CArrayPage& objects = NewArray(typecode::Struct, 0, machine.Struct("Plain"));
    EXPECT_STREQ(objects.GetStructName(), "Plain");
    ASSERT_TRUE(objects.Alloc(1));
    ASSERT_NE(objects.GetStruct(0), nullptr);
    EXPECT_STREQ(objects.GetStruct(0)->GetTypeName(), "Plain");
    // There is no struct with index 99, so the array can be made but has no struct name.
    EXPECT_EQ(NewArray(typecode::Struct, 0, 99).GetStructName(), nullptr);
    EXPECT_EQ(floats.GetStructName(), nullptr);

    // An element type without an initial value cannot be allocated.
    CArrayPage& odd = NewArray(typecode::RefArray);
    EXPECT_FALSE(odd.Alloc(2));
    EXPECT_EQ(odd.GetCount(), 0);
}

TEST_F(ArrayPage, CopiesAreDeepAndKeepTheTargetOnMismatch)
{
    CArrayPage& source = NewArray(typecode::String, 1);
    ASSERT_TRUE(source.Alloc(2));
    // Only the second inner array gets elements, so the copy also has to carry over one that is
    // unallocated.
    ASSERT_TRUE(source.GetArray(1)->Alloc(2));
    ASSERT_TRUE(source.GetArray(1)->SetString(1, "deep"));

    CArrayPage& copy = NewArray(typecode::String, 1);
    ASSERT_TRUE(copy.CopyFrom(source));
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy.GetPageNumberAt(1), source.GetPageNumberAt(1));
    EXPECT_STREQ(copy.GetArray(1)->GetString(1)->Get(), "deep");
    source.GetArray(1)->SetString(1, "changed");
    EXPECT_STREQ(copy.GetArray(1)->GetString(1)->Get(), "deep");

    CArrayPage& flat = NewArray(typecode::String, 0);
    ASSERT_TRUE(flat.Alloc(1));
    // The element types agree but the depths differ, so the copy is refused and the target keeps
    // its one element.
    EXPECT_FALSE(flat.CopyFrom(source));
    EXPECT_EQ(flat.GetCount(), 1);
    EXPECT_TRUE(copy.CopyFrom(copy));
    EXPECT_EQ(copy.GetCount(), 2);

    CArrayPage& numbers = NewArray(typecode::Int);
    ASSERT_TRUE(numbers.Alloc(3));
    numbers.SetInt(0, 10);
    numbers.SetInt(1, 11);
    numbers.SetInt(2, 12);
    CArrayPage& picked = NewArray(typecode::Int);
    // Indices may repeat and come in any order: 2, 0, 2 picks 12, 10, 12.
    ASSERT_TRUE(picked.CopyFromIndices(numbers, {2, 0, 2}));
    EXPECT_EQ(Ints(picked), (std::vector<int>{12, 10, 12}));
    EXPECT_FALSE(picked.CopyFromIndices(numbers, {3}));
    EXPECT_FALSE(picked.CopyFromIndices(picked, {0}));
    // The array held three elements before the two refused calls and now holds one. Unlike
    // CopyFrom on a mismatch, a refused copy by indices does not keep the old contents.
    EXPECT_EQ(picked.GetCount(), 1);

    CArrayPage& other = NewArray(typecode::Float);
    ASSERT_TRUE(other.Alloc(4));
    numbers.SwapContents(other);
    // The swap exchanges the element type along with the elements, so the two references now name
    // arrays of the other's kind.
    EXPECT_EQ(numbers.GetElementType(), typecode::Float);
    EXPECT_EQ(numbers.GetCount(), 4);
    EXPECT_EQ(Ints(other), (std::vector<int>{10, 11, 12}));
}

TEST_F(ArrayPage, CopiesRefuseTheSharedPagesOfADamagedImage)
{
    // Forty levels whose two elements both hold the level below: only a
    // damaged image shares pages like this, and a deep copy of it would
    // make 2^40 pages.
    std::int32_t below = Table().NewArrayPage(typecode::Int, -1, 0);
    for (int depth = 1; depth <= 40; ++depth) {
        CArrayPage& level = NewArray(typecode::Int, depth);
        ASSERT_TRUE(level.Alloc(2));
        for (int i = 0; i < 2; ++i) {
            // Alloc gave the slot an inner array of its own. It is released first, because SetVar
            // only overwrites the number and would leave that page without an owner.
            Table().Release(level.GetVarUnchecked(i));
            level.SetVar(i, below);
        }
        // Both slots of this level hold the page, but creating it counted just one reference, so
        // one more is added.
        Table().AddRef(below);
        below = level.GetPageNumber();
    }
    const int pages = Table().CountPages();
    // The chain itself is only 41 pages, so its size gives no warning; the copy has to stop by
    // itself. It returns -1, and the page count shows that nothing half-made stays behind.
    EXPECT_EQ(Table().CopyPage(below), -1);
    EXPECT_EQ(Table().CountPages(), pages);
}

} // namespace
