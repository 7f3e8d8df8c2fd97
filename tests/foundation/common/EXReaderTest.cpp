/*
 * Checks the wrappers around the EX tree, array, table and reader interfaces, both empty and
 * holding one. In-memory fakes stand behind them and keep values as text, which they convert when
 * asked for a number. An empty wrapper has to answer by itself, while a held interface receives
 * the default and applies it. The tree, array and table fakes live on the stack, so their wrappers
 * must not delete them; the reader fake is reference counted and reports its own destruction.
 */
#include "foundation/common/EXReader.h"

#include "foundation/common/RefCounter.h"
#include "foundation/common/StringWrapper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Small fakes of the EX interfaces: values by name or index; a missing one
// gives the default passed in, as the real readers do.

class CFakeArray : public IEXArrayReader {
public:
    std::vector<std::string> items;

    // In these fakes 3 is the type of a value, 6 that of a subtree and 0 means missing.
    int GetType(int index) override { return Has(index) ? 3 : 0; }
    bool Exists(int index) override { return Has(index); }
    int GetCount() override { return static_cast<int>(items.size()); }
    // Text that isn't a number makes std::stoi and std::stof throw, so tests ask for numbers just
    // where the text starts with one.
    int GetInt(int index, int defaultValue) override { return Has(index) ? std::stoi(items[index]) : defaultValue; }
    float GetFloat(int index, float defaultValue) override { return Has(index) ? std::stof(items[index]) : defaultValue; }
    void GetString(IString* out, int index, const char* defaultValue) override
    {
        if (out)
            out->Set(Has(index) ? items[index].c_str() : defaultValue);
    }

private:
    // The test for a negative index comes first; the others rely on this before they index the
    // vector.
    bool Has(int index) const { return index >= 0 && index < static_cast<int>(items.size()); }
};

class CFakeTable : public IEXTableReader {
public:
    CFakeArray row; // one row, key column 0

    int GetType(int r, int c) override { return r == 0 ? row.GetType(c) : 0; }
    bool Exists(int r, int c) override { return r == 0 && row.Exists(c); }
    int GetRowCount() override { return 1; }
    int GetColumnCount() override { return row.GetCount(); }
    int GetInt(int r, int c, int d) override { return r == 0 ? row.GetInt(c, d) : d; }
    float GetFloat(int r, int c, float d) override { return r == 0 ? row.GetFloat(c, d) : d; }
    void GetString(IString* out, int r, int c, const char* d) override
    {
        if (r == 0)
            row.GetString(out, c, d);
        else if (out)
            out->Set(d);
    }
    // A table needs at least its key cell, as at(0) throws on an empty row. Integer keys are
    // compared as text, so 42 matches "42".
    int FindRowByStringKey(const char* key) override { return row.items.at(0) == key ? 0 : -1; }
    int FindRowByIntKey(int key) override { return std::to_string(key) == row.items.at(0) ? 0 : -1; }
    int GetColumnIndex(const char* name) override { return std::string(name) == "key" ? 0 : -1; }
};

// The base is a parameter so that one set of answers serves both the plain tree and the reference
// counted reader.
template <class Base>
class CFakeTreeOf : public Base {
public:
    std::map<std::string, std::string> values;
    std::map<std::string, IEXTreeReader*> trees;
    IEXTableReader* table = nullptr;
    IEXArrayReader* array = nullptr;

    int GetType(const char* name) override { return values.count(name) ? 3 : trees.count(name) ? 6 : 0; }
    bool Exists(const char* name) override { return GetType(name) != 0; }
    // The count test comes before operator[], which would otherwise add an empty entry for a
    // missing name and so change GetDataCount.
    int GetInt(const char* name, int d) override { return values.count(name) ? std::stoi(values[name]) : d; }
    float GetFloat(const char* name, float d) override { return values.count(name) ? std::stof(values[name]) : d; }
    void GetString(IString* out, const char* name, const char* d) override
    {
        if (out)
            out->Set(values.count(name) ? values[name].c_str() : d);
    }
    int GetTreeCount() override { return static_cast<int>(trees.size()); }
    int GetDataCount() override { return static_cast<int>(values.size()); }
    bool GetTreeName(IString* out, int index) override { return NameAt(trees, out, index); }
    bool GetDataName(IString* out, int index) override { return NameAt(values, out, index); }
    IEXTreeReader* GetTree(const char* name) override { return trees.count(name) ? trees[name] : nullptr; }
    IEXTableReader* GetTable(const char* name) override { return std::string(name) == "table" ? table : nullptr; }
    IEXArrayReader* GetArray(const char* name) override { return std::string(name) == "array" ? array : nullptr; }

private:
    // A std::map is ordered by key, so an index follows the alphabet and not the order of
    // insertion.
    template <class Map>
    static bool NameAt(const Map& map, IString* out, int index)
    {
        if (!out)
            return false;
        // A failing answer leaves text behind, which the wrapper must not pass on.
        out->Set("stale");
        if (index < 0 || index >= static_cast<int>(map.size()))
            return false;
        out->Set(std::next(map.begin(), index)->first.c_str());
        return true;
    }
};

class CTreeBase : public IEXTreeReader {};
using CFakeTree = CFakeTreeOf<CTreeBase>;

// A reader that is also its own tree. The counting base deletes it when the last reference goes,
// so it must be made with new, and the flag passed in has to outlive it.
class CFakeReader : public CFakeTreeOf<common::SuicideRefCounter<IEXReader>> {
public:
    explicit CFakeReader(bool* destroyed) : m_destroyed(destroyed) {}
    ~CFakeReader() override { *m_destroyed = true; }
    bool Reanalyse() override { return true; }
    bool GetTreeNames(tarnvm::IVMArray*, const char*) override { return false; }
    bool GetValueNames(tarnvm::IVMArray*, const char*) override { return false; }

private:
    bool* m_destroyed;
};

TEST(EXReader, EmptyWrappersGiveTheDefaults)
{
    // Asking an empty wrapper for a subtree gives null, and wrapping that gives another empty one,
    // so lookups can be chained without a check in between.
    const common::CEXTreeReader tree(common::CEXTreeReader().GetTree("a"));
    EXPECT_EQ(tree.Get(), nullptr);
    EXPECT_EQ(tree.GetType("x"), 0);
    EXPECT_FALSE(tree.Exists("x"));
    EXPECT_EQ(tree.GetInt("x", 7), 7);
    EXPECT_EQ(tree.GetFloat("x", 1.5f), 1.5f);
    EXPECT_EQ(tree.GetString("x", "dflt"), "dflt");
    EXPECT_EQ(tree.GetTreeCount(), 0);
    EXPECT_EQ(tree.GetDataCount(), 0);
    EXPECT_EQ(tree.GetTreeName(0), "");
    EXPECT_EQ(tree.GetDataName(0), "");
    EXPECT_EQ(tree.GetTable("table"), nullptr);
    EXPECT_EQ(tree.GetArray("array"), nullptr);

    const common::CEXArrayReader array;
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetType(0), 0);
    EXPECT_FALSE(array.Exists(0));
    EXPECT_EQ(array.GetInt(0, -3), -3);
    EXPECT_EQ(array.GetFloat(0, 2.5f), 2.5f);
    EXPECT_EQ(array.GetString(0, "dflt"), "dflt");

    const common::CEXTableReader table;
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetColumnCount(), 0);
    EXPECT_EQ(table.GetType(0, 0), 0);
    EXPECT_FALSE(table.Exists(0, 0));
    EXPECT_EQ(table.GetInt(0, 0, 9), 9);
    EXPECT_EQ(table.GetFloat(0, 0, 0.5f), 0.5f);
    EXPECT_EQ(table.GetString(0, 0, "dflt"), "dflt");
    // Not row or column 0, which would be real places.
    EXPECT_EQ(table.FindRowByIntKey(0), -1);
    EXPECT_EQ(table.FindRowByStringKey(""), -1);
    EXPECT_EQ(table.GetColumnIndex("key"), -1);

    const common::CEXReader reader;
    EXPECT_EQ(reader.GetString("x", "dflt"), ""); // the reader's own rule: not the default
    // The root of an empty reader is an empty tree wrapper, which does give the default, unlike
    // the reader's own GetString above.
    EXPECT_EQ(reader.GetRoot().GetInt("x", 4), 4);
}

TEST(EXReader, HeldInterfacesAnswer)
{
    CFakeArray array;
    array.items = {"12", "2.5", "text"};
    CFakeTable table;
    table.row.items = {"42", "0.25", "cell"};
    CFakeTree child;
    child.values = {{"n", "5"}};
    CFakeTree root;
    // The second value holds bytes above 0x7F, which have to come back unchanged.
    root.values = {{"i", "3"}, {"s", "\x93\xFA\x96\x7B"}};
    root.trees = {{"child", &child}};
    root.table = &table;
    root.array = &array;

    const common::CEXTreeReader tree(&root);
    EXPECT_EQ(tree.GetInt("i", 0), 3);
    EXPECT_EQ(tree.GetInt("missing", 8), 8); // the interface applies the default
    EXPECT_EQ(tree.GetString("s", ""), "\x93\xFA\x96\x7B");
    EXPECT_EQ(tree.GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(tree.GetType("child"), 6);
    EXPECT_EQ(tree.GetTreeCount(), 1);
    EXPECT_EQ(tree.GetDataCount(), 2);
    EXPECT_EQ(tree.GetTreeName(0), "child");
    EXPECT_EQ(tree.GetTreeName(1), ""); // answered false
    // The names are "i" and "s" in key order, so index 1 is "s".
    EXPECT_EQ(tree.GetDataName(1), "s");
    EXPECT_EQ(common::CEXTreeReader(tree.GetTree("child")).GetInt("n", 0), 5);
    // An unknown subtree gives null, and the -1 then comes from the empty wrapper instead of the
    // fake.
    EXPECT_EQ(common::CEXTreeReader(tree.GetTree("nope")).GetInt("n", -1), -1);

    const common::CEXArrayReader items(tree.GetArray("array"));
    EXPECT_EQ(items.GetCount(), 3);
    EXPECT_EQ(items.GetInt(0, 0), 12);
    EXPECT_EQ(items.GetFloat(1, 0.0f), 2.5f);
    EXPECT_EQ(items.GetString(2, ""), "text");
    EXPECT_EQ(items.GetString(3, "dflt"), "dflt");

    const common::CEXTableReader cells(tree.GetTable("table"));
    EXPECT_EQ(cells.GetRowCount(), 1);
    EXPECT_EQ(cells.GetColumnCount(), 3);
    EXPECT_EQ(cells.FindRowByIntKey(42), 0);
    EXPECT_EQ(cells.FindRowByStringKey("41"), -1);
    EXPECT_EQ(cells.GetColumnIndex("key"), 0);
    EXPECT_EQ(cells.GetInt(0, 0, 0), 42);
    EXPECT_EQ(cells.GetFloat(0, 1, 0.0f), 0.25f);
    EXPECT_EQ(cells.GetString(0, 2, ""), "cell");
    // Row 1 is outside the one-row table, so the default comes back although column 2 exists.
    EXPECT_EQ(cells.GetString(1, 2, "dflt"), "dflt");
}

// The wrapper adds a reference when it is made and gives it back when it goes. The count runs from
// 1 to 2, down to 1 at the test's Release, and to 0 at the end of the block, where the reader is
// deleted and fake must no longer be used.
TEST(EXReader, ReaderWrapperHoldsOneReference)
{
    bool destroyed = false;
    auto* fake = new CFakeReader(&destroyed);
    fake->values = {{"title", "merel"}};
    {
        common::CEXReader reader(fake);
        EXPECT_EQ(fake->GetReferenceCount(), 2);
        EXPECT_EQ(reader.GetString("title", "dflt"), "merel");
        // With a reader held, the default does reach the caller.
        EXPECT_EQ(reader.GetString("missing", "dflt"), "dflt");
        EXPECT_EQ(reader.GetRoot().GetString("title", ""), "merel");
        fake->Release(); // the wrapper's reference keeps it alive
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

} // namespace
