/*
 * Calls the instance functions of kVuzaFunctions by number, as a script would, and compares their
 * answers with the state of the CInstance or the scene behind them. Make takes a slot, sets its
 * kind and, when given a name, loads it; the kind comes first because it decides how the name is
 * looked up. With thread loading off, a load is finished when its call returns. With it on, the
 * result can be relied on after the gate is opened and WaitForWorker returns, and a failure is
 * told at the App().Update() that follows.
 */
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/scene/InstanceTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"
#include "vm/tarnvm/PageTable.h"

namespace {

using layertest::InstanceLibraryTest;
using layertest::Result;
using sealengine::kVuzaFunctions;
namespace archive = testsupport::instancearchive;
namespace texts = sealengine::texts;

// Picks the rows below 128 whose first two arguments are a layer and an instance, which the test
// below relies on when it skips two argument letters. Rows left out, such as 0 to 5 or 45 to 62,
// are not called by that loop, so a new row of this shape has to be added here to be covered.
bool IsInstanceRow(int number)
{
    return (number >= 6 && number <= 44) || number == 63 || number == 64 || (number >= 104 && number <= 123) ||
           number == 126 || number == 127;
}

// Every instance function, for a bad layer, an instance number outside the
// table and a deleted instance, answers its failure value and writes none
// of its outputs; every argument after the address is 0, "" or a variable.
TEST_F(InstanceLibraryTest, EveryFunctionOfABadAddressGivesItsFailureValue)
{
    // The first slot of a fresh layer is 0, so the deleted address is 0:0, inside the table but
    // empty, while 0:99 lies beyond its end. Thread loading is left as the layer has it, so the
    // hero may still be loading when 5 deletes it; that must not raise a box either.
    const int deleted = Make(1, archive::kHero);
    ASSERT_EQ(Call(5, {I(0), I(deleted)}), Result::Bool(true));
    // Instance 0 goes with the layers -1 and 1, so one bad address has a number below the range of
    // layers and the other is just past the single layer that SetUp creates.
    for (const auto& [layer, instance] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, 99}, std::pair{0, deleted}}) {
        for (int number = 0; number < 128; ++number) {
            if (!IsInstanceRow(number))
                continue;
            // The table is indexed by the function's number, so a row's position in it is the
            // number a script calls.
            const sealengine::SLibraryRow& row = kVuzaFunctions[number];
            std::vector<tarnvm::CHLLArg> arguments{I(layer), I(instance)};
            std::vector<std::pair<char, std::int32_t>> variables;
            // The argument letters drive the call: the first two are the address already in the
            // list, hence the + 2. Capital letters and 'a' stand for variables passed by
            // reference, 's' for a text passed by value, and the remaining letters get a plain 0.
            for (const char* kind = row.arguments + 2; *kind; ++kind) {
                switch (*kind) {
                // The outputs start at -9 or "unset", which differ from the failure values 0, 1,
                // -1 and "", so a function that wrongly writes its failure value into a variable
                // is noticed.
                case 'I': variables.emplace_back('I', m_caller.NewInt(-9)); break;
                case 'F': variables.emplace_back('F', m_caller.NewFloat(-9.0f)); break;
                case 'S': variables.emplace_back('S', m_caller.NewString("unset")); break;
                // An array is passed so that the call has the right shape, but its contents are
                // not compared afterwards.
                case 'a': variables.emplace_back('a', m_caller.NewArray(tarnvm::typecode::Float)); break;
                // This continue belongs to the for loop, not the switch: an argument passed by
                // value is complete here and must skip the code below, which wraps the newest
                // variable in a reference.
                case 's': arguments.push_back(S("chara\\hero")); continue;
                default: arguments.push_back(I(0)); continue;
                }
                // The binding refers into the vector, and a later emplace_back may move the
                // elements. It is used up within this pass, before the next letter can add another
                // variable.
                const auto& [type, variable] = variables.back();
                arguments.push_back(type == 'I'   ? m_caller.RefInt(variable)
                                    : type == 'F' ? m_caller.RefFloat(variable)
                                    : type == 'S' ? m_caller.RefString(variable)
                                                  : m_caller.RefArray(variable));
            }
            // False stands for the bool rows; the switch replaces it for rows that answer an int,
            // a float or a text.
            Result expected = Result::Bool(false);
            switch (row.result) {
            // 109 and 110 answer numbers for which 0 is a real value, so their failure is -1.
            case partsengine::EPartsResult::Int: expected = Result::Int(number == 109 || number == 110 ? -1 : 0); break;
            case partsengine::EPartsResult::Float:
                // Rows 21 to 23 fail with 1 where the other float rows fail with 0, so a common
                // default for floats would break them.
                expected = Result::Float(number >= 21 && number <= 23 ? 1.0f : 0.0f);
                break;
            case partsengine::EPartsResult::String: expected = Result::Text(""); break;
            default: break;
            }
            EXPECT_EQ(Call(static_cast<unsigned>(number), std::move(arguments)), expected)
                << row.name << " " << layer << ":" << instance;
            for (const auto& [type, variable] : variables) {
                if (type == 'I') {
                    EXPECT_EQ(m_caller.IntOf(variable), -9) << row.name;
                } else if (type == 'F') {
                    EXPECT_EQ(m_caller.FloatOf(variable), -9.0f) << row.name;
                } else if (type == 'S') {
                    EXPECT_EQ(m_caller.TextOf(variable), "unset") << row.name;
                }
            }
        }
    }
    // Checked once after the loops: a bad address is answered by the return value alone, without a
    // message box for the player.
    EXPECT_TRUE(Notices().empty());
}

TEST_F(InstanceLibraryTest, LayersAndInstanceSlots)
{
    // SetUp has created layer 0 and no other, so the answer is 1 and layer 1 is the first number
    // that does not exist.
    EXPECT_EQ(Call(0), Result::Int(1));
    EXPECT_EQ(Call(1, {I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(1, {I(1)}), Result::Bool(false));
    EXPECT_EQ(Call(1, {I(-1)}), Result::Bool(false));
    // Slots are handed out from the lowest number up: 0, 1, 2.
    for (int expected = 0; expected < 3; ++expected)
        EXPECT_EQ(Call(4, {I(0)}), Result::Int(expected));
    // The emptied entry 2 is taken again; then the table grows.
    EXPECT_EQ(Call(5, {I(0), I(2)}), Result::Bool(true));
    // With 0 and 1 still taken, the emptied 2 is the lowest free entry, and the call after it
    // finds none and appends 3. Scripts keep these numbers, so deleting an instance must not
    // renumber the others.
    EXPECT_EQ(Call(4, {I(0)}), Result::Int(2));
    EXPECT_EQ(Call(4, {I(0)}), Result::Int(3));
    // Deleting a number outside the table succeeds as long as the layer exists, and it must not
    // grow the table: the count stays at the 4 entries 0 to 3.
    EXPECT_EQ(Call(5, {I(0), I(99)}), Result::Bool(true));
    EXPECT_EQ(Scene(0).GetInstanceSlotCount(), 4);
    // 0 is a valid instance number, so a missing layer has to be reported as -1.
    EXPECT_EQ(Call(4, {I(1)}), Result::Int(-1));
    EXPECT_EQ(Call(5, {I(1), I(0)}), Result::Bool(false));
    EXPECT_EQ(Call(3, {I(3)}), Result::Void());
    EXPECT_EQ(Scene(0).GetSpeedFactor(), 3);
}

// 2 asks by kind; 10 asks with the instance's kind.
TEST_F(InstanceLibraryTest, ResourcesExistByKind)
{
    // The kind decides in which form a name is looked for: the hero is found for 1, 2, 10 and 11
    // but not as a light, kind 4. Kind 3 answers false even for a name that the next test loads as
    // a billboard, so a false here does not mean that loading would fail.
    const struct {
        const char* name;
        int kind;
        bool exists;
    } cases[] = {
        {archive::kHero, 1, true},          {archive::kHero, 2, true},       {archive::kHero, 10, true},
        {archive::kHero, 11, true},         {"chara\\nobody", 1, false},      {archive::kLight, 4, true},
        {"light\\night.litp", 4, false},    {archive::kHero, 4, false},       {archive::kSparkEffect, 8, true},
        {"fx\\none", 8, false},             {archive::kBillboard, 3, false}, {archive::kHero, 0, false},
        {archive::kHero, 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(2, {S(c.name), I(c.kind)}), Result::Bool(c.exists)) << c.name << " " << c.kind;
        // Made without a name: 10 takes just the kind from the instance, and nothing needs to be
        // loaded for it.
        const int instance = Make(c.kind);
        EXPECT_EQ(Call(10, {I(0), I(instance), S(c.name)}), Result::Bool(c.exists)) << c.name << " " << c.kind;
    }
}

TEST_F(InstanceLibraryTest, EachKindLoadsItsResourceByName)
{
    // Loads must finish inside their call here, as the model is read straight after it.
    SetThreadLoading(false);
    const int hero = Make(1, archive::kHero);
    EXPECT_EQ(CallString(11, {I(0), I(hero)}), archive::kHero);
    // The counted reference keeps the first model alive, so a reload could not land at the same
    // address and pass the pointer comparison below by chance.
    const common::CCountedRef<sealengine::CPolyData> model = Instance(hero)->GetPolyData();
    ASSERT_TRUE(model);
    EXPECT_EQ(Call(6, {I(0), I(hero), S(archive::kHero)}), Result::Bool(true));
    EXPECT_EQ(Instance(hero)->GetPolyData().Get(), model.Get()) << "the same name loads nothing";
    // The same kind keeps the model; another drops it with the name.
    EXPECT_EQ(Call(12, {I(0), I(hero), I(1)}), Result::Bool(true));
    EXPECT_EQ(Instance(hero)->GetPolyData().Get(), model.Get());
    // Hidden on purpose, to show that a change of kind also puts the visibility back to true,
    // along with dropping the model and the name.
    Instance(hero)->visible = false;
    EXPECT_EQ(Call(12, {I(0), I(hero), I(2)}), Result::Bool(true));
    EXPECT_FALSE(Instance(hero)->GetPolyData());
    EXPECT_EQ(CallString(11, {I(0), I(hero)}), "");
    EXPECT_TRUE(Instance(hero)->visible);

    const int empty = Make(1);
    // An empty name counts as a successful load of nothing: true, no model, and a mesh count of 0.
    EXPECT_EQ(Call(6, {I(0), I(empty), S("")}), Result::Bool(true));
    EXPECT_FALSE(Instance(empty)->GetPolyData());
    EXPECT_EQ(Call(107, {I(0), I(empty)}), Result::Int(0));

    // Billboards count their pictures: the base and [1].
    const int billboard = Make(3, archive::kBillboard);
    EXPECT_EQ(Instance(billboard)->GetBillboardFrameCount(), 2);
    // A failed load still drops what was there before, so the two pictures are gone afterwards.
    EXPECT_EQ(Call(6, {I(0), I(billboard), S("bb\\none")}), Result::Bool(false));
    EXPECT_EQ(Instance(billboard)->GetBillboardFrameCount(), 0);

    const int light = Make(4, archive::kLight);
    ASSERT_NE(Instance(light)->GetLightParams(), nullptr);
    EXPECT_EQ(Instance(light)->GetLightParams()->Get(40), 7.0f);
    const int effect = Make(8, archive::kSparkEffect);
    EXPECT_NE(Instance(effect)->GetParticleEffect(), nullptr);
    const int none = Make(0);
    EXPECT_EQ(Call(6, {I(0), I(none), S(archive::kHero)}), Result::Bool(false));
    // A kind that loads nothing answers false but keeps the name, unlike a model whose load fails,
    // which loses its name in the next test.
    EXPECT_EQ(CallString(11, {I(0), I(none)}), archive::kHero) << "kept, though nothing loads";
    EXPECT_TRUE(Notices().empty());
}

// Thread loading on: a load answers at once and stays pending until its
// job ran; a failure is told in the next model build's box and leaves
// nothing pending and no name. Off: the failure is told at once.
TEST_F(InstanceLibraryTest, LoadsOnTheWorkerEndWhateverTheResult)
{
    SetThreadLoading(true);
    // The gate has to be queued before the instances are made. Otherwise a fast worker could
    // finish their loads before 8 asks whether they are pending.
    layertest::CWorkerGate* gate = HoldWorker();
    const int hero = Make(1, archive::kHero);
    const int missing = Make(1, "chara\\nobody");
    EXPECT_EQ(Call(8, {I(0), I(hero)}), Result::Bool(true));
    EXPECT_EQ(Call(8, {I(0), I(missing)}), Result::Bool(true));
    EXPECT_EQ(Call(223, {I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(230, {I(0)}), Result::Bool(false)) << "no suspension while loading";
    // One box is up already while the worker is still held, so it comes from the refused
    // suspension and not from the missing model. The count must still be 1 after the loads have
    // run.
    EXPECT_EQ(Notices().size(), 1u);
    // The gate must open before the wait, since WaitForWorker would otherwise wait for a job that
    // cannot end.
    gate->Open();
    WaitForWorker();
    EXPECT_EQ(Call(8, {I(0), I(hero)}), Result::Bool(false));
    EXPECT_EQ(Call(8, {I(0), I(missing)}), Result::Bool(false));
    EXPECT_GT(Call(107, {I(0), I(hero)}).value, 0);
    EXPECT_EQ(Notices().size(), 1u) << "a worker's failure waits for the model build";
    // The worker only queues its failure text; this update builds the model and shows the box on
    // the calling thread.
    App().Update();
    const std::string failed = FormatString(texts::kPolyDataLoadFailed, "chara\\nobody");
    // The queue's box ends each of its texts with a line.
    EXPECT_EQ(Notices().back(), failed + "\n");
    EXPECT_EQ(Call(223, {I(0)}), Result::Bool(false));
    EXPECT_EQ(CallString(11, {I(0), I(missing)}), "");
    // With nothing pending, the suspension refused above is accepted, and 232 then ends it so that
    // the loads below run in a normal layer.
    EXPECT_EQ(Call(230, {I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(232, {I(0)}), Result::Bool(true));

    // The failed name loads again; the loaded one does not.
    gate = HoldWorker();
    // The failure cleared the name, so asking for it again is a new load. The hero kept its name
    // and model, so its call queues nothing and 8 answers false even though the worker is held.
    EXPECT_EQ(Call(6, {I(0), I(missing), S("chara\\nobody")}), Result::Bool(true));
    EXPECT_EQ(Call(8, {I(0), I(missing)}), Result::Bool(true));
    EXPECT_EQ(Call(6, {I(0), I(hero), S(archive::kHero)}), Result::Bool(true));
    EXPECT_EQ(Call(8, {I(0), I(hero)}), Result::Bool(false));
    gate->Open();
    WaitForWorker();
    App().Update();
    EXPECT_EQ(Notices().back(), failed + "\n");

    // Switched once the worker's queue is empty, so the next box can come from the direct load
    // alone.
    SetThreadLoading(false);
    const std::size_t shown = Notices().size();
    EXPECT_EQ(Call(6, {I(0), I(missing), S("chara\\nobody")}), Result::Bool(false));
    EXPECT_EQ(Notices().size(), shown + 1);
    // Told directly, the text has no line end; that is added when texts pass through the queue.
    EXPECT_EQ(Notices().back(), failed);
    EXPECT_EQ(Call(8, {I(0), I(missing)}), Result::Bool(false));
}

// x, y, z as floats, colours as ints over 255: a shorter y reads as 0, a
// colour list shorter than the positions builds nothing.
TEST_F(InstanceLibraryTest, ModelsBuildFromScriptArrays)
{
    // Fills a new script array page and returns a reference to it. Alloc has to come first,
    // because it gives the page the length the values are set into.
    const auto floats = [&](const std::vector<float>& values) {
        const std::int32_t page = m_caller.NewArray(tarnvm::typecode::Float);
        m_caller.Table().GetArrayPage(page)->Alloc(static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            m_caller.Table().GetArrayPage(page)->SetFloat(static_cast<int>(i), values[i]);
        return m_caller.RefArray(page);
    };
    const auto ints = [&](std::size_t count, int value) {
        const std::int32_t page = m_caller.NewArray(tarnvm::typecode::Int);
        m_caller.Table().GetArrayPage(page)->Alloc(static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            m_caller.Table().GetArrayPage(page)->SetInt(static_cast<int>(i), value);
        return m_caller.RefArray(page);
    };
    // Six positions make two triangles. The number of colours is variable so that the same shape
    // can be built correctly with 6 or refused with 3, and the three colour arrays get equal
    // lengths.
    const auto build = [&](int instance, std::size_t colours, bool collision) {
        return Call(9, {I(0), I(instance), floats({0, 1, 0, 0, 1, 0}), floats({1, 1, 1}),
                        floats({0, 0, 1, 2, 2, 3}), ints(colours, 255), ints(colours, 128), ints(colours, 0),
                        B(collision)});
    };
    // Built over the hero, whose scale and offset do not carry over.
    SetThreadLoading(false);
    const int plain = Make(1, archive::kHero);
    ASSERT_EQ(build(plain, 6, false), Result::Bool(true));
    EXPECT_EQ(CallString(11, {I(0), I(plain)}), "");
    EXPECT_EQ(Call(104, {I(0), I(plain)}), Result::Int(2));
    const auto box = CallFloats(116, {I(0), I(plain)}, 6);
    // The three y values given are 1 and the missing three read as 0, so y spans 0 to 1, while x
    // spans 0 to 1 and z 0 to 3. The hero's scale and offset would have moved this box.
    EXPECT_EQ(box, (std::pair{Result::Bool(true), std::vector<float>{0, 0, 0, 1, 1, 3}}));
    EXPECT_FALSE(Instance(plain)->GetPolyData()->HasCollisionMesh());

    const int ground = Make(1);
    ASSERT_EQ(build(ground, 6, true), Result::Bool(true));
    EXPECT_TRUE(Instance(ground)->GetPolyData()->HasCollisionMesh());
    // The collision shape shows up as a further mesh behind the visible one, so scripts that count
    // or walk the meshes meet it at index 1.
    EXPECT_EQ(CallString(108, {I(0), I(ground), I(1)}), "collision");

    // Three colours for six positions are refused, and the model built before is dropped rather
    // than kept.
    EXPECT_EQ(build(ground, 3, false), Result::Bool(false));
    EXPECT_EQ(Notices(), std::vector<std::string>{texts::kPolyDataBuildFailed});
    EXPECT_FALSE(Instance(ground)->GetPolyData());
}

// 7 writes the block; a light instance loads it back; 122 and 123 copy
// the whole block between layer and instance.
TEST_F(InstanceLibraryTest, LightBlocksGoBetweenLayerFileAndInstance)
{
    SetThreadLoading(false);
    // Gives the layer's block a value that can be recognised at index 7, to be looked for after
    // the trip through instance and file.
    ASSERT_EQ(Call(225, {I(0), I(7), F(2.5f)}), Result::Bool(true));
    const int light = Make(4);
    // 123 copies from the instance to the layer and needs a block to copy; 122 goes the other way
    // and gives the instance its first one.
    EXPECT_EQ(Call(123, {I(0), I(light)}), Result::Bool(false)) << "no block of its own yet";
    EXPECT_EQ(Call(122, {I(0), I(light)}), Result::Bool(true));
    EXPECT_EQ(Instance(light)->GetLightParams()->Values(), Scene(0).Settings().lights.Values());
    // 7 takes a path to write to, whereas loading takes a name below the layer's 3D folder. This
    // path lies in the debug folder that SetUp made, so the same file can be loaded below as
    // "light\saved.litp".
    const std::string file = m_frame->Folder().EnginePath("DebugData\\01_First\\3D\\light\\saved.litp");
    EXPECT_EQ(Call(7, {I(0), I(light), S(file)}), Result::Bool(true));
    EXPECT_EQ(m_frame->Folder().ReadHostFile("DebugData/01_First/3D/light/saved.litp").size(),
              static_cast<std::size_t>(sealengine::formats::kLitpBlockSize));
    EXPECT_EQ(Call(7, {I(0), I(light), S("")}), Result::Bool(false));
    EXPECT_EQ(Call(7, {I(0), I(Make(1)), S(file)}), Result::Bool(false)) << "not a light instance";

    const int back = Make(4, "light\\saved.litp");
    EXPECT_EQ(Instance(back)->GetLightParams()->Values(), Scene(0).Settings().lights.Values());
    ASSERT_EQ(Call(224, {I(0)}), Result::Bool(true));
    // The layer's block now comes from the file's copy, so finding 2.5 at index 7 shows that the
    // value survived writing, loading and copying back.
    EXPECT_EQ(Call(123, {I(0), I(back)}), Result::Bool(true));
    EXPECT_EQ(Scene(0).Settings().lights.Get(7), 2.5f);
    EXPECT_EQ(Scene(0).Settings().lights.Values(), Instance(back)->GetLightParams()->Values());
}

} // namespace
