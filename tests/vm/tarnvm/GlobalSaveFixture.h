/*
 * Gives save and load tests a running machine over a save folder held in memory, with helpers to
 * fill the globals, read them back and replace the raw file. Start builds a machine, Save and Load
 * run a new saver or loader on it, and both use the name g.sav. The store outlives the machines,
 * so a test can save, call Start again and load into a fresh run. Start must come before the
 * helpers that use the machine, and FillGlobals needs the default tables.
 */
#pragma once

#include "foundation/memory/FastMemory.h"
#include "tests/support/FakeSaveData.h"
#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/GlobalLoader.h"
#include "vm/tarnvm/GlobalSaver.h"
#include "vm/tarnvm/JaffaVM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace globalsavetest {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;

// Globals of every kind a save file carries; all but "other" are in group A.
inline constexpr std::string_view kTables = R"(
    objgroups { "A", "B" }
    structs {
        "Inner" { int n second "n", string label second "label" },
        "Outer" { int x second "x", struct Inner inner second "inner", array<int> list second "list" },
    }
    globals {
        int i second "i" group 0,
        float f second "f" group 0,
        bool b second "b" group 0,
        string s second "s" group 0,
        string e second "e" group 0,
        struct Outer o second "o" group 0,
        array<array<string>> grid second "grid" group 0,
        array<struct Inner> items second "items" group 0,
        int other second "other" group 1,
        int hidden group 0,
    }
)";
// Used as slot indexes into the page of globals, so the order must match the globals block of
// kTables; kGlobalCount comes out as 10.
enum EGlobal { I, F, B, S, E, O, Grid, Items, Other, Hidden, kGlobalCount };

// An image written field by field, for files the saver would not write.
class CImageWriter {
public:
    void Int(std::int32_t value)
    {
        // Low byte first: 1000 is written as E8 03 00 00. The cast to unsigned keeps the sign of a
        // negative value out of the shift.
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * b)));
    }
    void Text(std::string_view text)
    {
        // The closing zero marks the end of the text, so an empty text still takes one byte.
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // Overwrites four bytes that are already there, for an offset known only later: note
    // Position(), write any Int, then patch it. Nothing checks that at + 4 stays within the bytes.
    void Patch(std::size_t at, std::int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
    std::int32_t Position() const { return static_cast<std::int32_t>(bytes.size()); }

    std::vector<std::uint8_t> bytes;
};

// One machine at a time over a shared in-memory save folder.
class GlobalSaveTest : public ::testing::Test {
protected:
    ~GlobalSaveTest() override
    {
        // The machine goes first, while the fixture's own reference still keeps the store alive.
        m_machine.reset();
        m_store->Release();
    }

    CMachine& Start(std::string_view tables = kTables)
    {
        // The old machine is gone before the next is built; the files stay in m_store. The AddRef
        // gives the new machine a reference of its own, apart from the one the destructor
        // releases.
        m_machine.reset();
        m_store->AddRef();
        m_machine = std::make_unique<CMachine>(vmtest::Program("main: RETURN", "", tables), m_store);
        EXPECT_TRUE(m_machine->Initialize());
        return *m_machine;
    }

    CMachine& Machine() { return *m_machine; }
    CPageTable& Table() { return m_machine->VM().GetPageTable(); }
    CMemoryFileCompress& Compress() { return m_machine->VM().GetMemoryFileCompress(); }

    bool Save(const std::string& group, std::int32_t& count, const std::string& key = "key")
    {
        CGlobalSaver saver(Compress());
        return saver.Save(group, key, "g.sav", count, m_machine->VM().GetProgram(), Table());
    }
    bool Load(const std::string& group, std::int32_t& count, const std::string& key = "key")
    {
        CGlobalLoader loader(Compress());
        return loader.Load(group, key, "g.sav", count, m_machine->VM().GetProgram(), Table());
    }

    std::int32_t Global(int index) { return m_machine->Global(index); }
    void SetGlobal(int index, std::int32_t value)
    {
        // Writes the raw word, so a float has to be passed through vmtest::Bits first. A failed
        // ASSERT here leaves this helper, not the calling test.
        ASSERT_TRUE(Table().SetSlot(Table().GetGlobalPageNumber(), index, value));
    }
    std::string Text(std::int32_t page)
    {
        const CStringPage* text = Table().GetStringPage(page);
        // The marker keeps a missing page apart from a page whose text is empty, which gives "".
        return text && text->Text() ? text->Text() : "<none>";
    }
    CStructPage& Struct(std::int32_t page) { return *Table().GetStructPage(page); }
    CArrayPage& Array(std::int32_t page) { return *Table().GetArrayPage(page); }
    std::vector<std::string> Texts(IVMArray& array)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < array.GetCount(); ++i)
            texts.emplace_back(array.GetString(i)->Get());
        return texts;
    }

    // The expanded image of the save file, and a replacement for it.
    std::vector<std::uint8_t> Image()
    {
        memory::CFastMemory expanded;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(Compress().LoadFile("g.sav", expanded));
        return {expanded.Data(), expanded.Data() + expanded.Size()};
    }
    void PutImage(const std::vector<std::uint8_t>& image)
    {
        ASSERT_TRUE(Compress().SaveFile("g.sav", image.data(), static_cast<int>(image.size())));
    }
    bool HasFile() const { return m_store->files.count("g.sav") != 0; }

    // Fills every global of kTables with recognisable values: the grid's
    // inner arrays differ in size.
    void FillGlobals()
    {
        SetGlobal(I, 42);
        SetGlobal(F, vmtest::Bits(2.5f));
        SetGlobal(B, 1);
        Table().GetStringPage(Global(S))->Assign("saved");
        Table().GetStringPage(Global(E))->Assign("");
        CStructPage& outer = Struct(Global(O));
        // Member numbers follow the struct declarations: in Outer 0 is x, 1 inner and 2 list; in
        // Inner 0 is n and 1 label.
        outer.SetInt(0, 7);
        IVMStruct* inner = outer.GetStruct(1);
        inner->SetInt(0, 8);
        inner->SetString(1, "deep");
        IVMArray* list = outer.GetArray(2);
        list->Alloc(3);
        for (int k = 0; k < 3; ++k)
            list->SetInt(k, 10 + k);
        CArrayPage& grid = Array(Global(Grid));
        grid.Alloc(2);
        grid.GetArray(0)->Alloc(2);
        grid.GetArray(1)->Alloc(3);
        // The letter gives the index: 'b' - 'a' is 1 here, and 'e' - 'c' is 2 in the next loop.
        for (const char* text : {"a", "b"})
            grid.GetArray(0)->SetString(text[0] - 'a', text);
        for (const char* text : {"c", "d", "e"})
            grid.GetArray(1)->SetString(text[0] - 'c', text);
        CArrayPage& items = Array(Global(Items));
        items.Alloc(2);
        // One member is set in each item, so the label of the first stays without a text of its
        // own.
        items.GetStruct(0)->SetInt(0, 1);
        items.GetStruct(1)->SetString(1, "second");
        SetGlobal(Other, 5);
        SetGlobal(Hidden, 6);
    }

    testsupport::CFakeSaveData* m_store = new testsupport::CFakeSaveData;
    std::unique_ptr<CMachine> m_machine;
};

} // namespace globalsavetest
