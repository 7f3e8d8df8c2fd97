// The reference check and the reference search over heaps laid out by
// hand: counts from every root, leaks, delegates, the struct stack, and a
// chain deeper than any native stack.
#include "debug/dpvariable/Model.h"
#include "tests/debug/dpvariable/FakeHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dpvariabletest::CFakeHeap;
using Page = CFakeHeap::SPage;

// Holds the two fields the cases compare, so that whole lists can be checked with one EXPECT_EQ.
// The counted value is what the walk found, not the count stored in the page.
struct SMismatch {
    int page;
    int counted;
    bool operator==(const SMismatch&) const = default;
};
// Describes the place that refers to the searched page. The owner is empty for the global page,
// and the entry is empty for array elements and for the struct stack.
struct SReference {
    int kind;
    int page;
    int slot;
    std::string owner;
    std::string entry;
    bool operator==(const SReference&) const = default;
};

// Lives in the same namespace as the structs, so that gtest finds it by argument-dependent lookup
// and prints readable values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const SMismatch& m)
{
    return out << "{" << m.page << ", " << m.counted << "}";
}
std::ostream& operator<<(std::ostream& out, const SReference& r)
{
    return out << "{" << r.kind << ", " << r.page << ", " << r.slot << ", " << r.owner << ", " << r.entry << "}";
}

// Globals "a" and "b" name struct page 1 ("S" with one int), "n" is an int;
// "main" runs on local page 2, below the outermost frame.
void TwoGlobalsOnOneStruct(CFakeHeap& heap)
{
    // In these heaps type 13 is a struct, 10 an int, 12 a string, 21 a reference to a struct, 63 a
    // delegate and 79 an array.
    heap.globals = {{13, "a"}, {13, "b"}, {10, "n"}};
    heap.structs = {{"S", {{10, "x"}}}};
    heap.functions = {{"main", {{21, "r"}}}};
    heap.Add({.kind = 0, .slots = {1, 1, 5}});
    // Three is one for each of the two globals and one for the entry in structStack.
    heap.Add({.kind = 4, .refCount = 3, .slots = {7}, .structType = 0});
    // The local "r" holds -1 and so refers to nothing.
    heap.Add({.kind = 1, .slots = {-1}, .function = 0});
    heap.localStack = {2, -1};
    heap.structStack = {1};
}

// The field matched is the result expected from CheckReferences, and searched is the page given to
// FindReferences. The references are compared only where found is true.
struct SPageCase {
    const char* name;
    std::function<void(CFakeHeap&)> build;
    bool matched;
    std::vector<SMismatch> mismatches;
    int searched;
    bool found;
    std::vector<SReference> references;
};

TEST(PageReferences, CountsAndReferences)
{
    const SPageCase cases[] = {
        {"a struct from two globals and the struct stack counts 3", TwoGlobalsOnOneStruct, true, {}, 1, true,
         {{0, 0, 0, "", "a"}, {0, 0, 1, "", "b"}, {4, 1, 0, "S", ""}}},
        {"its stored count differs",
         [](CFakeHeap& heap) {
             TwoGlobalsOnOneStruct(heap);
             // The walk still arrives at 3, so page 1 is reported with 3. The search for page 2,
             // the running function's local page, succeeds with an empty list: being on the local
             // stack is not listed as a reference.
             heap.SetRefCount(1, 2);
         },
         false, {{1, 3}}, 2, true, {}},
        {"a page no root reaches is a leak unless its count is 0",
         [](CFakeHeap& heap) {
             TwoGlobalsOnOneStruct(heap);
             // Page 3 keeps the default count of 1 but nothing leads to it, hence {3, 0}. Page 4
             // stores 0 and so agrees with the walk, and the hole at 5 is passed over.
             heap.Add({.kind = 2, .slots = {0x636261}});
             heap.Add({.kind = 2, .refCount = 0});
             heap.AddHole();
         },
         false, {{3, 0}}, 3, true, {}},
        {"a delegate counts the page it holds, not its object",
         [](CFakeHeap& heap) {
             heap.globals = {{63, "d"}, {13, "s"}};
             heap.structs = {{"S", {}}};
             heap.functions = {{"inner", {}}};
             heap.Add({.kind = 0, .slots = {1, 2}});
             // Three slots per entry: object page, function, held page. The first entry holds page
             // 3 and the second holds none. Page 2 is the object of both, yet its count of 1 comes
             // from the global "s" alone; counting objects would make it 3.
             heap.Add({.kind = 5, .slots = {2, 0, 3, 2, 0, -1}});
             heap.Add({.kind = 4, .structType = 0});
             heap.Add({.kind = 1, .function = 0});
         },
         true, {}, 2, true, {{0, 0, 1, "", "s"}}},
        {"the struct stack lists its page once per entry",
         [](CFakeHeap& heap) {
             heap.globals = {{10, "n"}};
             heap.structs = {{"S", {}}};
             // The 1 here is the value of an int and not a reference to page 1.
             heap.Add({.kind = 0, .slots = {1}});
             heap.Add({.kind = 4, .refCount = 2, .structType = 0});
             heap.structStack = {1, 1};
         },
         true, {}, 1, true, {{4, 1, 0, "S", ""}, {4, 1, 0, "S", ""}}},
        {"a string global is found; locals, arrays and members too",
         [](CFakeHeap& heap) {
             heap.globals = {{12, "s"}, {79, "list"}};
             heap.structs = {{"Holder", {{12, "text"}, {10, "n"}}}};
             heap.functions = {{"main", {{12, "local"}, {10, "n"}}}};
             // The string on page 1 is counted from the global "s", the first array element and
             // the local "local", which makes 3 against the stored 4.
             heap.Add({.kind = 0, .slots = {1, 2}});
             // Counted 3: the unreachable struct's member does not count.
             heap.Add({.kind = 2, .refCount = 4, .slots = {0x78}});
             // An element of -1 refers to nothing.
             heap.Add({.kind = 3, .slots = {1, -1}, .elementType = 12, .depth = 0});
             heap.Add({.kind = 1, .slots = {1, 1}, .function = 0});
             // No root reaches this page and its count is 0, so it is no mismatch itself. The
             // search goes through unreachable pages as well, which is why "text" appears among
             // the references.
             heap.Add({.kind = 4, .refCount = 0, .slots = {1, 1}, .structType = 0});
             heap.localStack = {3, -1};
         },
         false, {{1, 3}}, 1, true,
         {{0, 0, 0, "", "s"}, {3, 2, 0, "array<string>", ""}, {1, 3, 0, "main", "local"}, {4, 4, 0, "Holder", "text"}}},
        {"two-slot elements are followed by their page half",
         [](CFakeHeap& heap) {
             heap.globals = {{79, "refs"}};
             heap.Add({.kind = 0, .slots = {1}});
             // Each element is a page followed by a slot in that page: (2, 0) and (2, 1). Page 2
             // is therefore counted twice, from slots 0 and 2, and the second halves are not taken
             // for pages.
             heap.Add({.kind = 3, .slots = {2, 0, 2, 1}, .elementType = 18, .depth = 0});
             heap.Add({.kind = 3, .refCount = 2, .slots = {4, 5}, .elementType = 10, .depth = 0});
         },
         true, {}, 2, true, {{3, 1, 0, "array<ref int>", ""}, {3, 1, 2, "array<ref int>", ""}}},
        {"a slot naming a missing page, or a type the check does not know, fails it",
         [](CFakeHeap& heap) {
             heap.globals = {{13, "gone"}, {74, "param"}};
             // Slot 0 names the hole at page 1, and type 74 is one the check does not know. The
             // check then fails without listing a mismatch, while the search for page 0 still
             // follows the 74 and finds "param".
             heap.Add({.kind = 0, .slots = {1, 0}});
             heap.AddHole();
         },
         false, {}, 0, true, {{0, 0, 1, "", "param"}}},
        {"a global page whose size does not match its globals fails the check; a missing type the search",
         [](CFakeHeap& heap) {
             // Two globals stand against a single slot, so the check gives up with an empty list.
             // The type code -1 yields a null type, which makes the search fail.
             heap.globals = {{10, "n"}, {-1, "untyped"}};
             heap.Add({.kind = 0, .slots = {1}});
         },
         false, {}, 0, false, {}},
    };
    for (const SPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new heap for each case, so its page numbers start at 0 again.
        CFakeHeap heap;
        c.build(heap);
        dpvariable::CModel model;
        ASSERT_TRUE(model.Initialize(&heap));
        std::vector<dpvariable::SRefMismatch> mismatches;
        // False has two meanings, told apart by the list: with entries the counts differ, and with
        // none the check could not be completed.
        EXPECT_EQ(model.CheckReferences(mismatches), c.matched);
        std::vector<SMismatch> seen;
        for (const auto& m : mismatches)
            seen.push_back({m.page, m.counted});
        EXPECT_EQ(seen, c.mismatches);

        std::vector<dpvariable::CRefPageInfo> found;
        EXPECT_EQ(model.FindReferences(found, c.searched), c.found);
        std::vector<SReference> references;
        for (const auto& r : found)
            references.push_back({r.kind, r.page, r.slot, r.owner, r.entry});
        if (c.found) {
            EXPECT_EQ(references, c.references);
        }
    }
}

TEST(PageReferences, AChainOfAHundredThousandStructsIsChecked)
{
    constexpr int kLength = 100000;
    CFakeHeap heap;
    heap.globals = {{13, "head"}};
    heap.structs = {{"Node", {{13, "next"}, {10, "value"}}}};
    heap.Add({.kind = 0, .slots = {1}});
    // Node i lies on page i because the globals took page 0. Its first slot names the next node,
    // -1 at the end, and its second repeats i as a plain int that must not be counted. Every node
    // thus has exactly one reference, matching the default count.
    for (int i = 1; i <= kLength; ++i)
        heap.Add({.kind = 4, .slots = {i < kLength ? i + 1 : -1, i}, .structType = 0});
    // The last node is counted once more than it is referenced.
    heap.SetRefCount(kLength, 2);
    dpvariable::CModel model;
    ASSERT_TRUE(model.Initialize(&heap));
    std::vector<dpvariable::SRefMismatch> mismatches;
    EXPECT_FALSE(model.CheckReferences(mismatches));
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(mismatches[0].page, kLength);
    // Counted as 1 and not 0, which shows that the walk reached the very end of the chain.
    EXPECT_EQ(mismatches[0].counted, 1);
}

} // namespace
