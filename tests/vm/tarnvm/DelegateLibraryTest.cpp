/*
 * Calls the delegate functions by number through DelegateDispatch, as a script's library call
 * would, and checks the results against the entries of the delegate page. The fixture makes one
 * empty delegate and one struct page that serves as the object of bound methods. Bad arguments are
 * covered too: a missing page, a plain int in place of a method and an unknown function number.
 */
#include "vm/tarnvm/DelegateLibrary.h"

#include "tests/vm/tarnvm/LibraryFixture.h"

namespace {

using namespace tarnvm;
using librarytest::LibraryTest;

// These are the numbers DelegateDispatch switches on, so the values must stay in step with it.
enum EFunction : unsigned { Set = 0, Add = 1, Count = 2, IsEmpty = 3, Contains = 4, Remove = 5, Clear = 6 };

class DelegateLibrary : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_delegate = Table().NewDelegatePage();
        m_object = Table().NewStructPage(machine.Struct("Plain"), false);
    }
    CHLLValue Call(unsigned function, std::vector<CHLLArg> arguments)
    {
        // The base class has to be named, because this two-argument Call hides the inherited one.
        return LibraryTest::Call(DelegateDispatch, function, std::move(arguments));
    }
    CHLLArg Self() const { return Ref(typecode::RefDelegate, m_delegate); }
    using EntryList = std::vector<std::pair<std::int32_t, std::int32_t>>;

    // (object, function) of each entry, in order.
    EntryList Entries()
    {
        EntryList entries;
        const CDelegatePage* page = Table().GetDelegatePage(m_delegate);
        for (int i = 0; i < page->Count(); ++i)
            entries.emplace_back(page->GetEntry(i).object, page->GetEntry(i).function);
        return entries;
    }
    std::int32_t m_delegate = -1;
    std::int32_t m_object = -1;
};

TEST_F(DelegateLibrary, SetsAddsTestsAndRemovesMethods)
{
    EXPECT_TRUE(Call(IsEmpty, {Self()}).value);
    EXPECT_EQ(Call(Count, {Self()}).value, 0);

    const std::int32_t f = machine.Function("f");
    const std::int32_t g = machine.Function("g");
    Call(Add, {Self(), Method(f)});
    Call(Add, {Self(), Method(g, m_object)});
    Call(Add, {Self(), Method(0)}); // no function 0 in a delegate
    Call(Add, {Self(), Method(f)}); // again: moves to the end
    EXPECT_EQ(Entries(), (EntryList{{m_object, g}, {-1, f}}));
    EXPECT_TRUE(Call(Contains, {Self(), Method(g, m_object)}).value);
    // An entry matches only if both object and function agree: g was added with m_object, so g
    // without an object is not found, and removing it below leaves both entries.
    EXPECT_FALSE(Call(Contains, {Self(), Method(g)}).value);

    EXPECT_EQ(Call(Remove, {Self(), Method(g)}).type, typecode::Slot);
    EXPECT_EQ(Call(Count, {Self()}).value, 2);
    Call(Remove, {Self(), Method(g, m_object)});
    EXPECT_EQ(Entries(), (EntryList{{-1, f}}));

    Call(Add, {Self(), Method(g)});
    // Set replaces the whole list, here two entries, with the single new one.
    Call(Set, {Self(), Method(g, m_object)});
    EXPECT_EQ(Entries(), (EntryList{{m_object, g}}));
    Call(Clear, {Self()});
    EXPECT_TRUE(Call(IsEmpty, {Self()}).value);
}

TEST_F(DelegateLibrary, NeitherAMissingDelegateNorANonMethodChangesAnything)
{
    const std::int32_t f = machine.Function("f");
    Call(Add, {Self(), Method(f)});
    // The int has the same value as the function in the list, yet it must neither replace the
    // entry nor match it.
    Call(Set, {Self(), Int(f)});
    EXPECT_FALSE(Call(Contains, {Self(), Int(f)}).value);
    EXPECT_EQ(Entries(), (EntryList{{-1, f}}));

    const CHLLArg none = Ref(typecode::RefDelegate, 9999);
    // The call still returns its usual result type when the page is missing; only the unknown
    // function number below yields None.
    EXPECT_EQ(Call(Add, {none, Method(f)}).type, typecode::Slot);
    EXPECT_EQ(Call(Count, {none}).value, 0);
    EXPECT_TRUE(Call(IsEmpty, {none}).value);
    EXPECT_FALSE(Call(Contains, {none, Method(f)}).value);
    EXPECT_EQ(Call(7, {Self()}).type, typecode::None);
}

} // namespace
