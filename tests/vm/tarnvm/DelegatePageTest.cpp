/*
 * Tests the delegate page directly: its ordered list of unique object and function pairs, the
 * cursor that walks the list during a call, and the references its entries hold. Adding an entry
 * registers the delegate with the target object and may take a reference to the running call's
 * local page; removing the entry undoes both. Further tests save a page and load it into a
 * different program, copy it, and free it in the middle of its own operation.
 */
#include "vm/tarnvm/DelegatePage.h"

#include "tests/vm/tarnvm/PageFixture.h"

namespace {

using namespace tarnvm;
using pagetest::PageTest;

class DelegatePage : public PageTest {
protected:
    // The table owns the page, so the reference is good only until the page's last reference is
    // released.
    CDelegatePage& NewDelegate() { return *Table().GetDelegatePage(Table().NewDelegatePage()); }

    std::vector<std::pair<int, int>> Entries(const CDelegatePage& delegate)
    {
        std::vector<std::pair<int, int>> entries;
        for (int i = 0; i < delegate.Count(); ++i)
            entries.emplace_back(delegate.GetEntry(i).object, delegate.GetEntry(i).function);
        return entries;
    }

    // Takes every entry the running call still has to make.
    std::vector<int> CallRest(CDelegatePage& delegate)
    {
        std::vector<int> objects;
        std::int32_t object = 0, function = 0, parent = 0;
        // NextCall moves the cursor on by one entry and returns false once it reaches the end
        // fixed by BeginCall.
        while (delegate.NextCall(object, function, parent))
            objects.push_back(object);
        return objects;
    }
};

TEST_F(DelegatePage, EntriesStayUniqueAndReAddedOnesGoLast)
{
    CDelegatePage& delegate = NewDelegate();
    ASSERT_TRUE(delegate.Add(7, 3));
    ASSERT_TRUE(delegate.Add(8, 3));
    // Adding a pair again moves it instead of doubling it: 7, 8 becomes 8, 7.
    ASSERT_TRUE(delegate.Add(7, 3));
    EXPECT_EQ(Entries(delegate), (std::vector<std::pair<int, int>>{{8, 3}, {7, 3}}));
    EXPECT_TRUE(delegate.Add(7, 0)); // adds nothing
    EXPECT_EQ(delegate.GetCount(), 2);
    EXPECT_TRUE(delegate.Remove(5, 5)); // nothing to remove
    ASSERT_TRUE(delegate.Set(1, 4));
    EXPECT_EQ(Entries(delegate), (std::vector<std::pair<int, int>>{{1, 4}}));

    CDelegatePage& source = NewDelegate();
    source.Add(5, 2);
    source.Add(6, 2);
    CDelegatePage& target = NewDelegate();
    target.Add(5, 2);
    target.Add(9, 9);
    // Appending follows the rule for Add, so the shared entry (5, 2) leaves the front and lands
    // behind (9, 9).
    ASSERT_TRUE(target.AppendFrom(source));
    EXPECT_EQ(Entries(target), (std::vector<std::pair<int, int>>{{9, 9}, {5, 2}, {6, 2}}));
    // Source and target are the same list here, so the append must neither double entries nor run
    // on without end.
    ASSERT_TRUE(target.AppendFrom(target));
    EXPECT_EQ(target.Count(), 3);
    ASSERT_TRUE(target.RemoveAllOf(source));
    EXPECT_EQ(Entries(target), (std::vector<std::pair<int, int>>{{9, 9}}));
}

TEST_F(DelegatePage, RemovalDuringACallKeepsItOnCourse)
{
    CDelegatePage& delegate = NewDelegate();
    delegate.Add(1, 3); // A
    delegate.Add(2, 3); // B
    delegate.Add(3, 3); // C
    delegate.BeginCall();
    std::int32_t object = 0, function = 0, parent = 0;
    ASSERT_TRUE(delegate.NextCall(object, function, parent));
    EXPECT_EQ(object, 1);
    // The cursor stood at 1, behind A. Once A is gone B moves to index 0, so the cursor must step
    // back with it or B would be skipped; the end drops from 3 to 2 for the same reason.
    ASSERT_TRUE(delegate.Remove(1, 3));
    EXPECT_EQ(delegate.GetCallCursor(), 0);
    EXPECT_EQ(delegate.GetCallEnd(), 2);
    EXPECT_EQ(CallRest(delegate), (std::vector<int>{2, 3}));

    // An entry added during the call is not called by it; removing it
    // leaves the end where it was.
    delegate.BeginCall();
    // The list holds two entries when the call begins, so the end is 2 and the new entry lies at
    // index 2, outside the call.
    ASSERT_TRUE(delegate.Add(4, 3));
    ASSERT_TRUE(delegate.Remove(4, 3));
    EXPECT_EQ(delegate.GetCallEnd(), 2);
    // This entry lies at index 1, before the end, so here the end does move, from 2 to 1.
    ASSERT_TRUE(delegate.Remove(3, 3));
    EXPECT_EQ(delegate.GetCallEnd(), 1);
    EXPECT_EQ(CallRest(delegate), (std::vector<int>{2}));
}

TEST_F(DelegatePage, EntriesKeepTargetsAndParentsInformed)
{
    const std::int32_t object = Table().NewStructPage(machine.Struct("Plain"), false);
    CStructPage& target = *Table().GetStructPage(object);
    const std::int32_t local = Table().NewFuncPage(machine.program.GetFunction(machine.Function("call")));
    machine.currentLocalPage = local;
    CDelegatePage& delegate = NewDelegate();
    const std::int32_t self = delegate.GetPageNumber();

    ASSERT_TRUE(delegate.Add(object, machine.Function("f")));
    // Only this entry takes the current local page as its parent; f gets -1 and holds no reference
    // to it.
    ASSERT_TRUE(delegate.Add(object, machine.Function("nested")));
    EXPECT_EQ(delegate.GetEntry(0).parentPage, -1);
    EXPECT_EQ(delegate.GetEntry(1).parentPage, local);
    // One reference is from creating the page, the other from the entry for "nested".
    EXPECT_EQ(Table().GetPage(local)->GetRefCount(), 2);
    // The target lists the delegate once per entry, so removing one entry must take out just one
    // of the two.
    EXPECT_EQ(target.GetBackReferences(), (std::vector<std::int32_t>{self, self}));

    ASSERT_TRUE(delegate.Remove(object, machine.Function("f")));
    EXPECT_EQ(target.GetBackReferences(), (std::vector<std::int32_t>{self}));
    // The entry holds the only reference left to the local page.
    ASSERT_TRUE(Table().Release(local));
    ASSERT_TRUE(Table().Exists(local));
    ASSERT_TRUE(delegate.Clear());
    EXPECT_FALSE(Table().Exists(local));
    EXPECT_TRUE(target.GetBackReferences().empty());
    EXPECT_EQ(delegate.Count(), 0);
}

TEST_F(DelegatePage, SavedFunctionsAreFoundByName)
{
    CDelegatePage& delegate = NewDelegate();
    delegate.Add(4, machine.Function("g"));
    delegate.Add(5, 77); // names no function
    // Starting a call sets the end to 2, which makes it visible below that the call state is saved
    // as well.
    delegate.BeginCall();
    CWriteFile writer;
    ASSERT_TRUE(delegate.Save(writer));

    // In this program "g" has index 2, so a loaded index of 2 shows that the name was looked up
    // anew.
    testsupport::CFakePageMachine other(R"(
        version 12
        code { RETURN }
        functions { "zero" void (), "one" void (), "g" void () }
    )");
    CDelegatePage loaded(other.table, 0);
    CReadFile reader;
    ASSERT_TRUE(reader.SetData(writer.Data(), writer.GetSize()));
    std::int32_t kind = 0;
    // Save writes the page kind first; it has to be read off before Load, which starts behind it.
    ASSERT_TRUE(reader.ReadInt32(kind));
    EXPECT_EQ(kind, pagekind::Delegate);
    ASSERT_TRUE(loaded.Load(reader));
    // The entry whose function had no name is kept with function 0, although Add would refuse a 0.
    // Dropping it would shift the entries that the saved cursor and end refer to.
    EXPECT_EQ(Entries(loaded), (std::vector<std::pair<int, int>>{{4, 2}, {5, 0}}));
    EXPECT_EQ(loaded.GetCallEnd(), 2);
}

TEST_F(DelegatePage, CopiesAndReleaseDropEverything)
{
    const std::int32_t object = Table().NewStructPage(machine.Struct("Plain"), false);
    CDelegatePage& delegate = NewDelegate();
    delegate.Add(object, 3);
    const std::int32_t copy = Table().CopyPage(delegate.GetPageNumber());
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Entries(*Table().GetDelegatePage(copy)), Entries(delegate));
    // The copy registers with the object on its own account, and releasing it takes back only its
    // own registration.
    EXPECT_EQ(Table().GetStructPage(object)->GetBackReferences().size(), 2u);
    ASSERT_TRUE(Table().Release(copy));
    EXPECT_EQ(Table().GetStructPage(object)->GetBackReferences().size(), 1u);
}

TEST_F(DelegatePage, OutlivesTheReleasesItSetsOff)
{
    // The delegate lives in a local variable of the call its entry keeps
    // as parent: dropping the entry frees the call, which lets go of the
    // delegate in the middle of the operation.
    const std::int32_t local = Table().NewFuncPage(machine.program.GetFunction(machine.Function("call")));
    const std::int32_t number = Table().GetFuncPage(local)->GetVarUnchecked(7);
    CDelegatePage& delegate = *Table().GetDelegatePage(number);
    machine.currentLocalPage = local;
    ASSERT_TRUE(delegate.Add(4, machine.Function("nested")));
    ASSERT_TRUE(Table().Release(local)); // only the entry holds the call now

    // The same object and function are already listed, so the old entry is dropped first, and with
    // it the last reference to the call. AddEntry must still finish and return true; afterwards
    // only the page numbers are used, as both pages are gone.
    EXPECT_TRUE(delegate.AddEntry(4, machine.Function("nested"), -1));
    EXPECT_FALSE(Table().Exists(local));
    EXPECT_FALSE(Table().Exists(number));
}

} // namespace
