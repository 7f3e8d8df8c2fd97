/*
 * Checks struct pages: typed member access, construction, release and copying. Members are words
 * in numbered slots, and strings, arrays, delegates and nested structs are pages of their own
 * whose numbers stand in those slots. The harder cases concern delegates, whose entries name an
 * object by page number, while the object keeps back-references to the delegates that name it.
 * Release and CopyFrom have to keep both sides in step, which is why the tests look at entries and
 * back-references together.
 */
#include "vm/tarnvm/StructPage.h"

#include "tests/vm/tarnvm/PageFixture.h"

namespace {

using namespace tarnvm;
using pagetest::PageTest;
using pagetest::RangeMessage;

class StructPage : public PageTest {
protected:
    // Without construct no script constructor is asked for, so tests that only need the members
    // leave machine.runs alone.
    CStructPage& NewObject(const char* name, bool construct = false)
    {
        return *Table().GetStructPage(Table().NewStructPage(machine.Struct(name), construct));
    }
    CDelegatePage& NewDelegate() { return *Table().GetDelegatePage(Table().NewDelegatePage()); }
    // The slot holds only a page number; the table turns it into the delegate page.
    CDelegatePage& MemberDelegate(CStructPage& object, int index)
    {
        return *Table().GetDelegatePage(object.GetVarUnchecked(index));
    }

    // Function numbers looked up in the fixture's program. They need machine, a member of the base
    // class, which is built before these fields.
    const std::int32_t f = machine.Function("f");
    const std::int32_t g = machine.Function("g");
};

TEST_F(StructPage, MembersAreTypedAndRangeChecked)
{
    CStructPage& plain = NewObject("Plain");
    EXPECT_EQ(plain.GetCount(), 3);
    EXPECT_EQ(plain.GetType(2), typecode::Delegate);
    EXPECT_EQ(plain.GetType(3), -1);
    // Only the read of slot 3, one past the last member, gives a notice. This is checked before
    // the accesses with a wrong type below, which fail by their result alone.
    EXPECT_EQ(Notices(), std::vector<std::string>{RangeMessage("CStructPage")});
    EXPECT_TRUE(plain.SetInt(0, 4));
    EXPECT_EQ(*plain.GetIntPtr(0), 4);
    EXPECT_EQ(plain.GetIntPtr(1), nullptr);
    EXPECT_FALSE(plain.SetFloat(0, 1.0f));
    EXPECT_TRUE(plain.SetString(1, "text"));
    EXPECT_STREQ(plain.GetString(1)->Get(), "text");
    EXPECT_EQ(plain.GetStruct(1), nullptr);

    // A struct held by value and an array get their pages with the object, even while the array
    // has no elements; a reference has no page until one is stored.
    CStructPage& holder = NewObject("Holder");
    ASSERT_NE(holder.GetStruct(0), nullptr);
    EXPECT_STREQ(holder.GetStruct(0)->GetTypeName(), "Plain");
    EXPECT_EQ(holder.GetVarUnchecked(1), -1); // references start empty
    ASSERT_NE(holder.GetArray(2), nullptr);
    EXPECT_EQ(holder.GetArray(2)->GetType(), typecode::Delegate);

    CStructPage& refs = NewObject("Refs");
    EXPECT_TRUE(refs.SetFloat(3, 0.5f));
    EXPECT_EQ(*refs.GetFloatPtr(3), 0.5f);
}

TEST_F(StructPage, ConstructionRunsMemberConstructorsFirst)
{
    CStructPage& node = NewObject("Node", true);
    ASSERT_EQ(machine.runs.size(), 1u);
    // The recorded run names the new object as its this page, so the page already has its number
    // when the constructor runs.
    EXPECT_EQ(machine.runs[0].thisPage, node.GetNumber());
    machine.runs.clear();
    const std::int32_t noConstructor = Table().NewStructPageNoConstructor(machine.Struct("Node"));
    EXPECT_GE(noConstructor, 0);
    EXPECT_TRUE(machine.runs.empty());

    // A failed constructor gives -1.
    machine.onRun = [](const auto&, std::int32_t&) { return false; };
    EXPECT_EQ(Table().NewStructPage(machine.Struct("Node"), true), -1);
    // The same struct can be made when no constructor is asked for, so the -1 above comes from the
    // failed run.
    EXPECT_GE(Table().NewStructPage(machine.Struct("Node"), false), 0);
}

TEST_F(StructPage, DeathReleasesMembersAndLeavesOtherEntriesAlone)
{
    CStructPage& plain = NewObject("Plain");
    // Both numbers are taken now because plain must not be used once its page is released.
    const std::int32_t object = plain.GetNumber();
    const std::int32_t text = plain.GetVarUnchecked(1);
    CStructPage& other = NewObject("Plain");
    CDelegatePage& delegate = NewDelegate();
    ASSERT_TRUE(delegate.Add(object, f));
    ASSERT_TRUE(delegate.Add(other.GetNumber(), f));
    ASSERT_TRUE(delegate.Add(object, g));
    // Back-references go by entry, not by delegate: this one delegate counts twice, for f and for
    // g.
    EXPECT_EQ(plain.GetBackReferences().size(), 2u);

    ASSERT_TRUE(Table().Release(object));
    EXPECT_FALSE(Table().Exists(text));
    // The two removed entries stood on either side of the one that stays, so removal has to cope
    // with entries moving up.
    ASSERT_EQ(delegate.Count(), 1);
    EXPECT_EQ(delegate.GetEntry(0).object, other.GetNumber());
}

TEST_F(StructPage, CopyRetargetsDelegateEntries)
{
    CStructPage& x = NewObject("Holder");
    CStructPage& y = NewObject("Holder");
    const std::int32_t xn = x.GetNumber();
    const std::int32_t yn = y.GetNumber();
    // Three delegates name X before the copy: one outside it, one in its own slot 3 and one inside
    // its array. CopyFrom has to treat the outside one differently from the two that belong to X.
    CDelegatePage& outside = NewDelegate();
    ASSERT_TRUE(outside.Add(xn, f));
    ASSERT_TRUE(MemberDelegate(x, 3).Add(xn, g));
    ASSERT_TRUE(x.GetArray(2)->Alloc(1));
    CDelegatePage& inArray = *Table().GetDelegatePage(x.GetArray(2)->GetPageNumberAt(0));
    ASSERT_TRUE(inArray.Add(xn, f));
    ASSERT_TRUE(x.GetStruct(0)->SetString(1, "inner"));
    const std::int32_t alias = Table().NewStringPage("shared");
    // SetVar stores the number without counting a reference, so AddRef is needed for the slot. The
    // count is then 1 from creation plus 1 for X, and the copy into Y brings it to the 3 expected
    // below.
    x.SetVar(1, alias);
    Table().AddRef(alias);

    ASSERT_TRUE(y.CopyFrom(&x));

    // An outside delegate on X now holds X.f and Y.f.
    ASSERT_EQ(outside.Count(), 2);
    EXPECT_TRUE(outside.Contains(xn, f));
    EXPECT_TRUE(outside.Contains(yn, f));
    // The copy's own delegates point at the copy, the source's at the source.
    CDelegatePage& yOwn = MemberDelegate(y, 3);
    // One entry means that X's entry was replaced and not kept beside the new one. An outside
    // delegate gains an entry for Y instead.
    ASSERT_EQ(yOwn.Count(), 1);
    EXPECT_TRUE(yOwn.Contains(yn, g));
    ASSERT_EQ(MemberDelegate(x, 3).Count(), 1);
    EXPECT_TRUE(MemberDelegate(x, 3).Contains(xn, g));
    CDelegatePage& yArray = *Table().GetDelegatePage(y.GetArray(2)->GetPageNumberAt(0));
    EXPECT_NE(&yArray, &inArray);
    ASSERT_EQ(yArray.Count(), 1);
    EXPECT_TRUE(yArray.Contains(yn, f));
    ASSERT_EQ(inArray.Count(), 1);
    EXPECT_TRUE(inArray.Contains(xn, f));

    // Values are copied deeply, references shared with a reference each.
    EXPECT_STREQ(y.GetStruct(0)->GetString(1)->Get(), "inner");
    EXPECT_NE(y.GetStruct(0), x.GetStruct(0));
    EXPECT_EQ(y.GetVarUnchecked(1), alias);
    EXPECT_EQ(Table().GetPage(alias)->GetRefCount(), 3);

    // Back-references count every entry on the object.
    std::vector<std::int32_t> ofY = y.GetBackReferences();
    std::sort(ofY.begin(), ofY.end());
    std::vector<std::int32_t> expected = {outside.GetPageNumber(), yOwn.GetPageNumber(), yArray.GetPageNumber()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ofY, expected);
}

TEST_F(StructPage, CopyBetweenDifferentStructsFailsBeforeAnythingChanges)
{
    CStructPage& plain = NewObject("Plain");
    CStructPage& holder = NewObject("Holder");
    // The 3 is a marker: it must survive the refused copies and the copy onto itself.
    plain.SetInt(0, 3);
    EXPECT_FALSE(plain.CopyFrom(&holder));
    EXPECT_FALSE(plain.CopyFrom(nullptr));
    EXPECT_EQ(*plain.GetIntPtr(0), 3);
    EXPECT_TRUE(plain.CopyFrom(&plain));
    EXPECT_EQ(*plain.GetIntPtr(0), 3);

    // A page without a struct record cannot be saved.
    CStructPage bare(Table(), 99);
    CWriteFile writer;
    EXPECT_FALSE(bare.Save(writer));
    EXPECT_FALSE(bare.ReleaseContents());
    EXPECT_EQ(bare.GetTypeName(), nullptr);
}

TEST_F(StructPage, CopyPageMakesAnUnconstructedCopy)
{
    CStructPage& node = NewObject("Node", true);
    node.SetInt(0, 12);
    // Constructing the source recorded a run, so the list is cleared to let only runs caused by
    // CopyPage show.
    machine.runs.clear();
    const std::int32_t copy = Table().CopyPage(node.GetNumber());
    ASSERT_GE(copy, 0);
    EXPECT_TRUE(machine.runs.empty());
    EXPECT_EQ(*Table().GetStructPage(copy)->GetIntPtr(0), 12);
}

} // namespace
