/*
 * Saves groups of globals, starts a fresh machine and checks what a load brings back, first
 * through the saver and loader classes and at the end through library calls made by a script.
 * Beside the values, the tests read the header of the expanded image and the message boxes, since
 * a failed save must leave a message and no changed file. The count passed by reference reports
 * how many globals were handled, and is zero when a save fails or the group does not match.
 */
#include "vm/tarnvm/GlobalSaver.h"

#include "tests/vm/tarnvm/GlobalSaveFixture.h"

namespace {

using namespace globalsavetest;

// Works for files saved under the default key: its three letters and closing zero take 4 bytes,
// then come fields of 4 bytes each. A field numbered 2 would start at 4 + 4 * 2 = 12.
std::int32_t Field(const std::vector<std::uint8_t>& image, globalsave::EHeaderField field)
{
    std::int32_t value = 0;
    std::memcpy(&value, image.data() + 4 + 4 * field, 4); // after the key "key"
    return value;
}

TEST_F(GlobalSaveTest, AGroupComesBackWithEveryValueItReaches)
{
    Start();
    FillGlobals();
    std::int32_t count = -1;
    ASSERT_TRUE(Save("A", count));
    // Globals are counted, not the values inside them: i, f, b, s, e, o, grid and items make 8,
    // however many members and elements they hold.
    EXPECT_EQ(count, 8) << "the other group and the global without a second name stay out";
    EXPECT_TRUE(Machine().Boxes().empty());

    const std::vector<std::uint8_t> image = Image();
    EXPECT_EQ(Field(image, globalsave::Magic), 1000);
    EXPECT_EQ(Field(image, globalsave::Version), 8);
    // The header counts all ten globals of the program, including the two that are not saved.
    EXPECT_EQ(Field(image, globalsave::GlobalCount), kGlobalCount);
    EXPECT_EQ(Field(image, globalsave::GlobalsCount), kGlobalCount + 1);
    EXPECT_EQ(Field(image, globalsave::StringCount), 8) << "saved, deep, a to e, second; empty texts take none";
    // Without a log the offset points just past the last byte of the image.
    EXPECT_EQ(Field(image, globalsave::LogOffset), static_cast<std::int32_t>(image.size()));
    EXPECT_EQ(Field(image, globalsave::LogPresent), 0);

    // A fresh run of the same program, changed everywhere before the load.
    Start();
    SetGlobal(I, 1);
    Table().GetStringPage(Global(S))->Assign("changed");
    Table().GetStringPage(Global(E))->Assign("was not empty");
    // Four elements before the load, two in the file: the load has to set the size as well as the
    // values.
    Array(Global(Grid)).Alloc(4);
    SetGlobal(Other, 99);
    ASSERT_TRUE(Load("A", count));
    EXPECT_EQ(count, 8);
    EXPECT_EQ(Global(I), 42);
    EXPECT_EQ(Machine().GlobalFloat(F), 2.5f);
    EXPECT_EQ(Global(B), 1);
    EXPECT_EQ(Text(Global(S)), "saved");
    EXPECT_EQ(Text(Global(E)), "");
    EXPECT_EQ(Global(Other), 99);

    CStructPage& outer = Struct(Global(O));
    EXPECT_EQ(*outer.GetIntPtr(0), 7);
    EXPECT_EQ(*outer.GetStruct(1)->GetIntPtr(0), 8);
    EXPECT_STREQ(outer.GetStruct(1)->GetString(1)->Get(), "deep");
    IVMArray* list = outer.GetArray(2);
    // ASSERT, since the next line reads element 2 and needs the array to have it.
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(*list->GetIntPtr(2), 12);

    // Each inner array keeps its own size, not the last one met at its level.
    CArrayPage& grid = Array(Global(Grid));
    ASSERT_EQ(grid.GetCount(), 2);
    EXPECT_EQ(Texts(*grid.GetArray(0)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Texts(*grid.GetArray(1)), (std::vector<std::string>{"c", "d", "e"}));

    CArrayPage& items = Array(Global(Items));
    ASSERT_EQ(items.GetCount(), 2);
    EXPECT_EQ(*items.GetStruct(0)->GetIntPtr(0), 1);
    EXPECT_STREQ(items.GetStruct(1)->GetString(1)->Get(), "second");
    EXPECT_TRUE(Machine().Boxes().empty());
}

TEST_F(GlobalSaveTest, TheGroupNameSelectsWhatIsSavedAndLoaded)
{
    Start();
    FillGlobals();
    std::int32_t count = -1;
    ASSERT_TRUE(Save("nowhere", count)) << "a group the program lacks saves nothing, successfully";
    EXPECT_EQ(count, 0);
    // A file is written even when no global was saved, and its instance count is still 1.
    EXPECT_EQ(Field(Image(), globalsave::InstanceCount), 1);

    // Replaces the file that the group "nowhere" left under the same name.
    ASSERT_TRUE(Save("A", count));
    Start();
    SetGlobal(I, 1);
    // Set to -1 again so that the zero below must come from Load itself.
    count = -1;
    EXPECT_TRUE(Load("B", count)) << "a file of another group is not an error";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Global(I), 1);
    // Loading differs from saving here: an empty group name given to the GroupSave call in the
    // script test below saves nothing.
    EXPECT_TRUE(Load("", count)) << "no group asked for takes the file's";
    EXPECT_EQ(count, 8);
    EXPECT_EQ(Global(I), 42);
}

TEST_F(GlobalSaveTest, AValueThatContainsItselfFailsTheSaveWithAMessage)
{
    Start();
    CStructPage& outer = Struct(Global(O));
    std::int32_t inner = -1;
    // Keeps the page number of the real inner struct, which has to go back into the member later.
    ASSERT_TRUE(outer.GetVar(1, inner));
    // Only a damaged heap holds such a value; the member is put back before
    // the pages are released.
    ASSERT_TRUE(outer.SetVar(1, Global(O)));
    std::int32_t count = -1;
    // EXPECT lets the test go on after a failure, so the line that restores the member is still
    // reached.
    EXPECT_FALSE(Save("A", count));
    ASSERT_TRUE(outer.SetVar(1, inner));
    EXPECT_EQ(count, 0);
    // The store was empty before, so a file here would mean that part of a failed save was
    // written.
    EXPECT_FALSE(HasFile());
    EXPECT_EQ(Machine().Boxes(),
              std::vector<std::string>{Cp932("セーブファイル【 g.sav 】の書き込みに失敗しました\n構造体の参照が循環しています")});
}

TEST_F(GlobalSaveTest, ArraysOfThreeLevelsKeepTheirShapeOrAreRefused)
{
    constexpr std::string_view kCube = R"(
        objgroups { "A" }
        globals { array<array<array<int>>> cube second "cube" group 0 }
    )";
    // Copies the innermost arrays into plain vectors, so that shape can compare the whole cube
    // with one ==.
    const auto ints = [](IVMArray* array) {
        std::vector<int> values;
        for (int i = 0; i < array->GetCount(); ++i)
            values.push_back(*array->GetIntPtr(i));
        return values;
    };
    using Shape = std::vector<std::vector<std::vector<int>>>;
    const auto shape = [&](IVMArray& cube) {
        Shape levels;
        for (int i = 0; i < cube.GetCount(); ++i) {
            levels.emplace_back();
            for (int j = 0; j < cube.GetArray(i)->GetCount(); ++j)
                levels.back().push_back(ints(cube.GetArray(i)->GetArray(j)));
        }
        return levels;
    };
    // The innermost sizes are 1, 3, 0 and 2, so unequal and empty arrays must both survive. The
    // two middle arrays have two elements each, which the file can hold.
    const Shape saved{{{1}, {2, 3, 4}}, {{}, {5, 6}}};

    Start(kCube);
    CArrayPage& cube = Array(Global(0));
    cube.Alloc(2);
    for (int i = 0; i < 2; ++i) {
        cube.GetArray(i)->Alloc(2);
        for (int j = 0; j < 2; ++j) {
            const std::vector<int>& values = saved[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            IVMArray* inner = cube.GetArray(i)->GetArray(j);
            inner->Alloc(static_cast<int>(values.size()));
            for (std::size_t k = 0; k < values.size(); ++k)
                inner->SetInt(static_cast<int>(k), values[k]);
        }
    }
    std::int32_t count = -1;
    ASSERT_TRUE(Save("A", count));
    // Kept to prove that the refused save below leaves every byte of the file as it was.
    const std::vector<std::uint8_t> image = Image();

    // The middle level has one size in the file: middle arrays of two sizes
    // could not come back as they were, so nothing is written.
    cube.GetArray(1)->Alloc(1);
    EXPECT_FALSE(Save("A", count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Image(), image) << "the earlier file stands";
    EXPECT_EQ(Machine().Boxes(),
              std::vector<std::string>{Cp932("セーブファイル【 g.sav 】の書き込みに失敗しました\n配列の要素数が揃っていません")});

    // The file in the store is still the one from the first save, so the full cube is expected
    // back.
    Start(kCube);
    ASSERT_TRUE(Load("A", count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(shape(Array(Global(0))), saved);
}

TEST_F(GlobalSaveTest, ScriptsSaveLoadAndKeepALog)
{
    // Globals: i, count, result, count2, result2, log, wrote, read, empty, emptyCount.
    const std::string code = R"(
        main:
            PUSHGLOBALPAGE PUSH 0 PUSH 3 ASSIGN POP
            PUSHGLOBALPAGE PUSH 2 S_PUSH "key" S_PUSH "g.sav" S_PUSH "A" PUSHGLOBALPAGE PUSH 1
                CALLHLL "system" "GroupSave" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP
            PUSHGLOBALPAGE PUSH 4 S_PUSH "key" S_PUSH "g.sav" S_PUSH "A" PUSHGLOBALPAGE PUSH 3
                CALLHLL "system" "GroupLoad" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 6 S_PUSH "key" S_PUSH "g.sav" S_PUSH "abc" CALLHLL "TarnVM" "WriteLog" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 7 S_PUSH "key" S_PUSH "g.sav" PUSHGLOBALPAGE PUSH 5 REF
                CALLHLL "TarnVM" "ReadLog" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 9 PUSH 7 ASSIGN POP
            PUSHGLOBALPAGE PUSH 8 S_PUSH "key" S_PUSH "h.sav" S_PUSH "" PUSHGLOBALPAGE PUSH 9
                CALLHLL "system" "GroupSave" void ASSIGN POP
            CALLHLL "system" "Peek" void
    )";
    const std::string tables = R"(
        objgroups { "A" }
        globals { int i second "i" group 0, int count, bool result, int count2, bool result2, string log,
                  bool wrote, bool read, bool empty, int emptyCount }
    )";
    vmtest::SProgram program;
    program.code = code;
    program.tables = tables;
    program.libraries = R"("system", "TarnVM")";
    // This test builds its machine itself, so it has to add the reference that Start would have
    // added.
    m_store->AddRef();
    CMachine machine(vmtest::Program(program), m_store);
    machine.RunToPump();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(machine.Reports().empty()) << machine.Reports().front();
    EXPECT_EQ(machine.Global(2), 1);
    EXPECT_EQ(machine.Global(1), 1);
    EXPECT_EQ(machine.Global(4), 1);
    EXPECT_EQ(machine.Global(3), 1);
    EXPECT_EQ(machine.Global(0), 3) << "the load brought back the saved value";
    EXPECT_EQ(machine.Global(6), 1);
    EXPECT_EQ(machine.Global(7), 1);
    EXPECT_EQ(machine.GlobalString(5), "abc");
    EXPECT_EQ(machine.Global(8), 0) << "an empty group name saves nothing";
    EXPECT_EQ(machine.Global(9), 0);
    EXPECT_EQ(m_store->files.count("h.sav"), 0u);
}

} // namespace
