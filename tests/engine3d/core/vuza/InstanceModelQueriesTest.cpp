/*
 * Checks what scripts can ask of a loaded instance: counts, names, dumps, bounding boxes, ground
 * heights, debug lines and picks. Expected values come from the CPolyData behind the instance
 * where it can be read directly, and otherwise from the known positions in the archive's samples.
 * The first test runs one table of queries twice, before and after the worker is let go, to show
 * that a model still loading answers like a missing one. The other tests that need a resource turn
 * thread loading off first, so that it is there when Make returns.
 */
#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyMesh.h"
#include "engine3d/particles/ParticleEffect.h"
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"
#include "tools/model/POLSamples.h"


namespace {

using layertest::InstanceLibraryTest;
using layertest::Result;
using sealengine::kVuzaFunctions;
namespace archive = testsupport::instancearchive;

// Each query of a model with its arguments (mesh or material 0, the ground
// point (2, 2)) and its failure value.
struct SQuery {
    // The function's number, which also indexes kVuzaFunctions for the name in a failure message.
    unsigned number;
    // The values between the address and the output variables; ask puts layer and instance in
    // front of them.
    std::vector<tarnvm::CHLLArg> arguments;
    // How many output variables follow the arguments, such as the six floats of a bounding box.
    int references;
    // The return value without a model. The contents of the output variables are not part of it.
    Result failure;
};

// The failure values follow the meaning of the answer: counts fail with 0, while the two numbers
// 109 and 110 fail with -1 because 0 is a valid number there.
std::vector<SQuery> Queries()
{
    using testsupport::CLibraryCaller;
    const auto i = CLibraryCaller::Int;
    const auto f = CLibraryCaller::Float;
    return {
        {63, {}, 0, Result::Int(0)},         {64, {i(0)}, 1, Result::Bool(false)},
        {104, {}, 0, Result::Int(0)},        {105, {}, 0, Result::Int(0)},
        {106, {}, 0, Result::Int(0)},        {107, {}, 0, Result::Int(0)},
        {108, {i(0)}, 1, Result::Bool(false)}, {109, {i(0)}, 0, Result::Int(-1)},
        {110, {i(0)}, 0, Result::Int(-1)},   {111, {i(0)}, 0, Result::Int(0)},
        {112, {i(0)}, 0, Result::Bool(false)}, {113, {}, 0, Result::Int(0)},
        {114, {}, 0, Result::Text("")},      {115, {}, 0, Result::Text("")},
        {116, {}, 6, Result::Bool(false)},   {117, {f(2), f(2)}, 1, Result::Bool(false)},
    };
}

// While the model loads every query answers as if there were none; once
// it is in, each answers from it.
TEST_F(InstanceLibraryTest, QueriesAnswerOnlyFromALoadedModel)
{
    SetThreadLoading(true);
    // Held before the instances are made, so that both models are certain to be still waiting when
    // the first round of queries runs.
    layertest::CWorkerGate* gate = HoldWorker();
    const int hero = Make(1, archive::kHero);
    const int ground = Make(1, archive::kGround);
    // Builds the argument list in script order: address, values, then fresh output variables. New
    // variables are made for each call, so one query cannot see what another wrote.
    const auto ask = [&](int instance, const SQuery& query) {
        std::vector<tarnvm::CHLLArg> arguments{I(0), I(instance)};
        for (const tarnvm::CHLLArg& argument : query.arguments)
            arguments.push_back(argument);
        std::vector<std::int32_t> variables;
        for (int k = 0; k < query.references; ++k) {
            // 116 and 117 write floats; the other queries with an output, 64 and 108, write a
            // text. A new query with outputs of another type needs a case in both of these
            // choices.
            variables.push_back(query.number == 116 || query.number == 117 ? m_caller.NewFloat(-9.0f)
                                                                           : m_caller.NewString("unset"));
            arguments.push_back(query.number == 116 || query.number == 117 ? m_caller.RefFloat(variables.back())
                                                                           : m_caller.RefString(variables.back()));
        }
        return Call(query.number, std::move(arguments));
    };
    // Both instances are asked everything, although the second round picks one of them per query,
    // since neither may answer early.
    for (const SQuery& query : Queries()) {
        EXPECT_EQ(ask(hero, query), query.failure) << kVuzaFunctions[query.number].name;
        EXPECT_EQ(ask(ground, query), query.failure) << kVuzaFunctions[query.number].name;
    }
    // Opening comes first: the wait covers the gate's own job too and would not return while it is
    // closed.
    gate->Open();
    WaitForWorker();
    // The sample's first mesh is opaque: 112 answers false either way.
    for (const SQuery& query : Queries()) {
        if (query.number != 112) {
            // 117 goes to the ground model, which has a height at (2, 2); the rest go to the hero.
            // It is enough that the answer differs from the failure value, as exact values are
            // compared in the tests below.
            EXPECT_NE(ask(query.number == 117 ? ground : hero, query), query.failure)
                << kVuzaFunctions[query.number].name;
        }
    }
    EXPECT_TRUE(Notices().empty());
}

TEST_F(InstanceLibraryTest, CountsNamesAndDumpsAreTheModels)
{
    SetThreadLoading(false);
    const int hero = Make(1, archive::kHero);
    // Read straight from the instance, so the script answers are compared with the model itself
    // and the test does not depend on the sample's exact counts.
    const common::CCountedRef<sealengine::CPolyData> model = Instance(hero)->GetPolyData();
    ASSERT_TRUE(model);
    EXPECT_EQ(Call(104, {I(0), I(hero)}), Result::Int(model->GetPolygonCount()));
    EXPECT_EQ(Call(105, {I(0), I(hero)}), Result::Int(static_cast<int>(model->GetVertices().size())));
    EXPECT_EQ(Call(106, {I(0), I(hero)}), Result::Int(static_cast<int>(model->GetNormals().size())));
    EXPECT_EQ(Call(113, {I(0), I(hero)}), Result::Int(model->EstimateTextureMemory()));
    // Rules out that the comparison above passes merely because both sides are 0.
    EXPECT_GT(Call(113, {I(0), I(hero)}).value, 0);
    const auto& meshes = model->GetMeshes();
    ASSERT_EQ(Call(107, {I(0), I(hero)}), Result::Int(static_cast<int>(meshes.size())));
    for (int m = 0; m < static_cast<int>(meshes.size()); ++m) {
        const sealengine::CPolyMesh& mesh = *meshes[static_cast<std::size_t>(m)];
        EXPECT_EQ(CallString(108, {I(0), I(hero), I(m)}), mesh.name);
        EXPECT_EQ(Call(109, {I(0), I(hero), I(m)}), Result::Int(mesh.materialNumber));
        EXPECT_EQ(Call(110, {I(0), I(hero), I(m)}), Result::Int(mesh.subMaterialIndex));
        EXPECT_EQ(Call(111, {I(0), I(hero), I(m)}), Result::Int(static_cast<int>(mesh.triangles.size())));
    }
    Result outside;
    // The mesh count is the first index past the end. The variable keeps "unset", so a refused
    // query leaves its output alone, and the result tells the script why.
    EXPECT_EQ(CallString(108, {I(0), I(hero), I(static_cast<int>(meshes.size()))}, &outside), "unset");
    EXPECT_EQ(outside, Result::Bool(false));
    EXPECT_EQ(Call(109, {I(0), I(hero), I(-1)}), Result::Int(-1));

    // Materials in the order of their numbers: 0 is the file's first.
    const int materials = Call(63, {I(0), I(hero)}).value;
    // At least two materials are needed for the order to mean anything; the count then serves as
    // the first index outside the list.
    EXPECT_GE(materials, 2);
    EXPECT_EQ(CallString(64, {I(0), I(hero), I(0)}), modeltool::MakeTexturedModel().materials[0].name);
    EXPECT_EQ(CallString(64, {I(0), I(hero), I(materials)}, &outside), "unset");
    EXPECT_EQ(outside, Result::Bool(false));

    EXPECT_EQ(Call(114, {I(0), I(hero)}), Result::Text(model->Dump()));
    EXPECT_EQ(Call(115, {I(0), I(hero)}), Result::Text(model->DumpMaterials()));
    // An empty dump would equal the failure text of 114, and the comparison above would then prove
    // nothing.
    EXPECT_FALSE(model->Dump().empty());
}

// A model's box goes through the base matrix of its scale (2) and offset
// (1, 2, 3); an effect's spans its keys, widened by its objects' sizes.
TEST_F(InstanceLibraryTest, BoundingBoxesOfModelsAndEffects)
{
    SetThreadLoading(false);
    const int hero = Make(1, archive::kHero);
    // The box in the model's own coordinates, before scale and offset. The scale is positive, so
    // low stays low: a corner at x = 1 would come out at 1 * 2 + 1 = 3.
    math3d::S3D low, high;
    ASSERT_TRUE(Instance(hero)->GetPolyData()->GetBoundingBox(low, high));
    const std::vector<float> expected{low.x * 2 + 1, low.y * 2 + 2, low.z * 2 + 3,
                                      high.x * 2 + 1, high.y * 2 + 2, high.z * 2 + 3};
    const auto box = CallFloats(116, {I(0), I(hero)}, 6);
    ASSERT_EQ(box.first, Result::Bool(true));
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(box.second[i], expected[i], 1e-5f) << i;

    // Size 0.5 counts as 1 around (1, 2, 3) and (-1, 0, 4).
    const int effect = Make(8, archive::kSparkEffect);
    // The low corner takes the smaller coordinate less 1: x -1 - 1 = -2, y 0 - 1 = -1, z 3 - 1 =
    // 2. The high corner takes the larger plus 1: 1 + 1 = 2, 2 + 1 = 3, 4 + 1 = 5.
    EXPECT_EQ(CallFloats(116, {I(0), I(effect)}, 6),
              (std::pair{Result::Bool(true), std::vector<float>{-2, -1, 2, 2, 3, 5}}));
    // Files always give a key; an effect edited down to none spans nothing.
    Instance(effect)->GetParticleEffect()->GetObject(0)->positionKeys.clear();
    // The largest finite float. With no key to narrow it, the box comes back inside out, low at
    // the maximum and high at the minimum, and the call still answers true, so a caller cannot
    // tell this case by the result.
    const float most = 3.4028235e38f;
    EXPECT_EQ(CallFloats(116, {I(0), I(effect)}, 6),
              (std::pair{Result::Bool(true), std::vector<float>{most, most, most, -most, -most, -most}}));
    // An instance of the effect kind with nothing loaded is different from an effect without keys:
    // it has no box and answers false.
    EXPECT_EQ(CallFloats(116, {I(0), I(Make(8))}, 6).first, Result::Bool(false));
}

TEST_F(InstanceLibraryTest, GroundHeightsInsideTheGridOnly)
{
    SetThreadLoading(false);
    const int ground = Make(1, archive::kGround);
    // A height of 0 is a real answer here, so a script has to look at the result and not at the
    // height to know whether the point was on the ground.
    EXPECT_EQ(CallFloats(117, {I(0), I(ground), F(2), F(3)}, 1),
              (std::pair{Result::Bool(true), std::vector<float>{0}}));
    // The points leave the grid in x alone, in z alone and in both by far. The variable keeps its
    // -9, so no height is made up for them.
    for (const auto& [x, z] : {std::pair{9.0f, 2.0f}, std::pair{2.0f, -5.0f}, std::pair{400.0f, 400.0f}})
        EXPECT_EQ(CallFloats(117, {I(0), I(ground), F(x), F(z)}, 1),
                  (std::pair{Result::Bool(false), std::vector<float>{-9}}))
            << x << " " << z;
}

// Lines stay until 118, whatever the frames do meanwhile.
TEST_F(InstanceLibraryTest, LinesStayUntilCleared)
{
    // Lines belong to the instance and need no model, so it is made without a name.
    const int n = Make(9);
    EXPECT_EQ(Call(119, {I(0), I(n), F(0), F(1), F(2), I(0xFF0000), F(3), F(4), F(5), I(0x00FF00)}),
              Result::Bool(true));
    EXPECT_EQ(Call(119, {I(0), I(n), F(1), F(1), F(1), I(0x0000FF), F(2), F(2), F(2), I(0x0000FF)}),
              Result::Bool(true));
    // The updates move the clock on by a second each, so lines tied to a single frame or to a
    // short lifetime would be gone by the check below.
    for (int frame = 1; frame <= 3; ++frame) {
        m_frame->MainSystem().time = 1000 * frame;
        App().Update();
    }
    const std::vector<sealengine::SDebugLine>& lines = Instance(n)->debugLines;
    ASSERT_EQ(lines.size(), 2u);
    // The lines are kept in the order they were added, and each end has its own colour: the first
    // runs from red to green.
    EXPECT_EQ(lines[0].end.z, 5.0f);
    EXPECT_EQ(lines[0].endColour, 0x00FF00u);
    EXPECT_EQ(lines[1].startColour, 0x0000FFu);
    EXPECT_EQ(Call(118, {I(0), I(n)}), Result::Bool(true));
    EXPECT_TRUE(Instance(n)->debugLines.empty());
}

// The ground from above: the pixel of a ground point picks that point, a
// pixel beside the ground picks nothing.
TEST_F(InstanceLibraryTest, PicksFindTheModelUnderThePixel)
{
    SetThreadLoading(false);
    const int ground = Make(1, archive::kGround);
    // The view has to be complete before 222 is asked, because the pixel depends on it. From (2,
    // 4, -3) the point (2, 0, 2) lies 4 below and 5 ahead, about 39 degrees down, so a tilt of 40
    // brings it close to the middle of the 64 by 48 picture.
    ASSERT_EQ(Call(181, {I(0), I(0), I(0), I(64), I(48)}), Result::Bool(true));
    ASSERT_EQ(Call(182, {I(0), F(64), F(48), F(0.5f), F(100), F(60)}), Result::Bool(true));
    ASSERT_EQ(Call(133, {I(0), F(2), F(4), F(-3)}), Result::Bool(true));
    ASSERT_EQ(Call(135, {I(0), F(-40)}), Result::Bool(true));
    const std::int32_t x = m_caller.NewInt(-1);
    const std::int32_t y = m_caller.NewInt(-1);
    // Turns the ground point into a pixel, which is then picked, so the test checks that the two
    // directions agree without fixing pixel numbers.
    ASSERT_EQ(Call(222, {I(0), F(2), F(0), F(2), m_caller.RefInt(x), m_caller.RefInt(y)}), Result::Bool(true));
    const auto hit = CallFloats(215, {I(0), I(ground), I(m_caller.IntOf(x)), I(m_caller.IntOf(y))}, 3);
    ASSERT_EQ(hit.first, Result::Bool(true));
    // Pixels are whole numbers, so the picked point can be off by part of a pixel's width on the
    // ground; hence the wide tolerance in x and z. The ground is flat at this point, so the height
    // stays exact.
    EXPECT_NEAR(hit.second[0], 2.0f, 0.15f);
    EXPECT_NEAR(hit.second[1], 0.0f, 1e-4f);
    EXPECT_NEAR(hit.second[2], 2.0f, 0.15f);
    // The picture's corner looks past the ground. A miss answers false and leaves the three
    // outputs at -9.
    EXPECT_EQ(CallFloats(215, {I(0), I(ground), I(0), I(0)}, 3),
              (std::pair{Result::Bool(false), std::vector<float>{-9, -9, -9}}));
}

} // namespace
