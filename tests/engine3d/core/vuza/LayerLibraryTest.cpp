/*
 * Calls the layer library by function number and checks the answers, the outputs written and the
 * settings stored behind them. Two tests walk the function table and build their arguments from
 * the kind letters of each row; the others set a value through one function and read it back
 * through another or straight from the scene. Layer 0 is made before each test and shared by its
 * calls, so later expectations rest on the setters that ran before.
 */
#include "engine3d/core/vuza/LayerTexts.h"
#include "tests/engine3d/core/vuza/LayerAppFixture.h"

#include <limits>

namespace {

using layertest::LayerAppTest;
using layertest::Result;
using testsupport::CLibraryCaller;
using sealengine::kVuzaFunctions;

class LayerLibrary : public LayerAppTest {
protected:
    void SetUp() override
    {
        LayerAppTest::SetUp();
        // The tests write the layer number as a plain 0, so the setup stops here if the new layer
        // gets another one.
        ASSERT_EQ(App().CreateLayer(), 0);
    }
    // Leaves out 216 to 221, the ground functions, and whatever lies outside 133 to 235.
    static bool IsBuilt(int number) { return (number >= 133 && number <= 215) || (number >= 222 && number <= 235); }
};

// Each function with layer -1 answers its failure value and writes none of
// its outputs; every argument after the layer is 0 or a variable.
TEST_F(LayerLibrary, EveryFunctionOfABadLayerGivesItsFailureValue)
{
    for (int number = 133; number <= 235; ++number) {
        if (!IsBuilt(number))
            continue;
        const sealengine::SLibraryRow& row = kVuzaFunctions[number];
        std::vector<tarnvm::CHLLArg> arguments{I(-1)};
        std::vector<std::pair<char, std::int32_t>> variables;
        // Starts at the second letter, because the first stands for the layer, which is already in
        // the list as -1.
        for (const char* kind = row.arguments + 1; *kind; ++kind) {
            switch (*kind) {
            case 'I': variables.emplace_back('I', m_caller.NewInt(-9)); break;
            case 'F': variables.emplace_back('F', m_caller.NewFloat(-9.0f)); break;
            // Starts as true, so that an output cleared to false by mistake would show; the -9 of
            // the numbers and the empty array serve the same end.
            case 'B': variables.emplace_back('B', m_caller.NewBool(true)); break;
            case 'a': variables.emplace_back('a', m_caller.NewArray(tarnvm::typecode::Int)); break;
            // The continue belongs to the for loop, not the switch: an argument passed by value is
            // complete here and must not reach the code below, which adds a reference to the
            // newest variable.
            default: arguments.push_back(I(0)); continue;
            }
            const auto& [type, variable] = variables.back();
            arguments.push_back(type == 'I'   ? m_caller.RefInt(variable)
                                : type == 'F' ? m_caller.RefFloat(variable)
                                : type == 'B' ? m_caller.RefBool(variable)
                                              : m_caller.RefArray(variable));
        }
        const Result result = Call(static_cast<unsigned>(number), std::move(arguments));
        // Stands for the rows whose kind the switch does not name.
        Result expected = Result::Bool(false);
        switch (row.result) {
        case partsengine::EPartsResult::Int:
            // Four functions answer -1 for a bad layer. For 184, 195 and 196 this keeps the
            // failure apart from the 0 that a new layer answers.
            expected = Result::Int(number == 184 || number == 195 || number == 196 || number == 206 ? -1 : 0);
            break;
        case partsengine::EPartsResult::Float: expected = Result::Float(0.0f); break;
        case partsengine::EPartsResult::Void: expected = Result::Void(); break;
        default: break;
        }
        EXPECT_EQ(result, expected) << row.name;
        for (const auto& [type, variable] : variables) {
            if (type == 'I')
                EXPECT_EQ(m_caller.IntOf(variable), -9) << row.name;
            else if (type == 'F')
                EXPECT_EQ(m_caller.FloatOf(variable), -9.0f) << row.name;
            else if (type == 'B')
                EXPECT_EQ(m_caller.IntOf(variable), 1) << row.name;
            else
                EXPECT_TRUE(m_caller.IntsOf(variable).empty()) << row.name;
        }
    }
}

// Every row answers in its own kind, whatever it is given; numbers past the
// table give the invalid result.
TEST_F(LayerLibrary, EveryNumberOfTheTableAnswersAndNoOther)
{
    for (int number = 0; number < sealengine::kVuzaFunctionCount; ++number) {
        const sealengine::SLibraryRow& row = kVuzaFunctions[number];
        std::vector<tarnvm::CHLLArg> arguments;
        for (const char* kind = row.arguments; *kind; ++kind) {
            switch (*kind) {
            case 'i': arguments.push_back(I(-1)); break;
            case 'f': arguments.push_back(F(0.0f)); break;
            case 'b': arguments.push_back(B(false)); break;
            case 's': arguments.push_back(m_caller.String("")); break;
            case 'I': arguments.push_back(m_caller.RefInt(m_caller.NewInt(0))); break;
            case 'F': arguments.push_back(m_caller.RefFloat(m_caller.NewFloat(0.0f))); break;
            case 'B': arguments.push_back(m_caller.RefBool(m_caller.NewBool(false))); break;
            case 'S': arguments.push_back(m_caller.RefString(m_caller.NewString(""))); break;
            default: arguments.push_back(m_caller.RefArray(m_caller.NewArray(tarnvm::typecode::Int))); break;
            }
        }
        // Indexed by the value of the row's result kind, so the order has to follow EPartsResult;
        // an enumerator put in between would compare the wrong types.
        const int types[] = {0, 10, 11, 12, 47};
        // Only the type is compared, as the value depends on what each function makes of these
        // arguments.
        EXPECT_EQ(Call(static_cast<unsigned>(number), std::move(arguments)).type,
                  types[static_cast<int>(row.result)])
            << row.name;
    }
    for (const unsigned number : {256u, 1000u})
        EXPECT_EQ(Call(number, {I(0)}).type, -1) << number;
    CLibraryCaller zudodoCaller(zudodo::ZudodoModelEngineDispatch);
    // The model engine's own library knows function 0 but not 1, and gives the same invalid type
    // as the layer library.
    EXPECT_EQ(zudodoCaller.Call(1, {}).type, -1);
}

// A new layer's settings and what each setter takes, as the getters answer.
TEST_F(LayerLibrary, SettingsStartAtTheirDefaultsAndKeepWhatTheyAreGiven)
{
    struct SStep {
        unsigned number;
        std::vector<tarnvm::CHLLArg> arguments;
        Result expected;
    };
    // The steps run from top to bottom on the same layer, so their order is part of the test.
    // Entry 3 read by 154 is 0 at first, and 2.5 once 160 has set it; a getter placed after a
    // refused setter shows that the old value stayed.
    const SStep steps[] = {
        // Shadow lists: four entries each, nothing outside.
        {156, {I(0), I(1)}, Result::Float(0.965f)},
        {156, {I(0), I(3)}, Result::Float(1.0f)},
        {156, {I(0), I(4)}, Result::Float(0.0f)},
        {154, {I(0), I(3)}, Result::Float(0.0f)},
        {160, {I(0), I(4), F(1.0f)}, Result::Bool(false)},
        {160, {I(0), I(3), F(2.5f)}, Result::Bool(true)},
        {154, {I(0), I(3)}, Result::Float(2.5f)},
        {162, {I(0), I(-1), F(1.0f)}, Result::Bool(false)},
        {155, {I(0)}, Result::Int(2)},
        {161, {I(0), I(5)}, Result::Bool(true)},
        {155, {I(0)}, Result::Int(5)},
        {153, {I(0)}, Result::Float(0.5f)},
        {164, {I(0)}, Result::Float(0.1f)},
        {195, {I(0)}, Result::Int(0)},
        {187, {I(0), I(1)}, Result::Bool(true)},
        {195, {I(0)}, Result::Int(1)},
        // Render blocks.
        {169, {I(0)}, Result::Int(0)},
        {170, {I(0)}, Result::Float(1.0f)},
        {171, {I(0)}, Result::Float(10.0f)},
        {174, {I(0)}, Result::Float(1.0f)},
        {176, {I(0)}, Result::Float(0.02f)},
        {178, {I(0)}, Result::Float(0.0f)},
        {175, {I(0), F(0.5f)}, Result::Bool(true)},
        {176, {I(0)}, Result::Float(0.5f)},
        // The settings map: {0: 0, 1: 1, 2: 0}; keys outside 0 to 2 refused.
        {186, {I(0), I(1)}, Result::Int(1)},
        {186, {I(0), I(2)}, Result::Int(0)},
        {185, {I(0), I(3), I(5)}, Result::Bool(false)},
        {186, {I(0), I(3)}, Result::Int(0)},
        {185, {I(0), I(2), I(5)}, Result::Bool(true)},
        {186, {I(0), I(2)}, Result::Int(5)},
        // Words.
        {206, {I(0)}, Result::Int(1)},
        {196, {I(0)}, Result::Int(0)},
        {210, {I(0), I(4)}, Result::Bool(true)},
        {209, {I(0)}, Result::Int(4)},
        {208, {I(0), I(9)}, Result::Bool(true)},
        {206, {I(0)}, Result::Int(9)},
        {203, {I(0), I(7), I(1)}, Result::Bool(false)},
        {203, {I(0), I(6), I(3)}, Result::Bool(true)},
        {204, {I(0), I(6)}, Result::Int(3)},
        {204, {I(0), I(7)}, Result::Int(0)},
        // The nine values: outside the list nothing changes, yet true.
        {214, {I(0), I(9), F(1.0f)}, Result::Bool(true)},
        {213, {I(0), I(9)}, Result::Float(0.0f)},
        {214, {I(0), I(8), F(1.5f)}, Result::Bool(true)},
        {213, {I(0), I(8)}, Result::Float(1.5f)},
        // The light block: 0 to 40.
        {225, {I(0), I(41), F(1.0f)}, Result::Bool(false)},
        {225, {I(0), I(-1), F(1.0f)}, Result::Bool(false)},
        {225, {I(0), I(40), F(3.0f)}, Result::Bool(true)},
        {226, {I(0), I(40)}, Result::Float(3.0f)},
        {226, {I(0), I(41)}, Result::Float(0.0f)},
        {224, {I(0)}, Result::Bool(true)},
        // Draw mode, loading, the instance slots.
        {184, {I(0)}, Result::Int(0)},
        {223, {I(0)}, Result::Bool(false)},
        {234, {I(0)}, Result::Int(0)},
        {229, {I(0)}, Result::Bool(true)},
        // Camera and projection.
        {134, {I(0), F(-30.0f)}, Result::Bool(true)},
        {135, {I(0), F(725.0f)}, Result::Bool(true)},
        {134, {I(0), F(std::numeric_limits<float>::infinity())}, Result::Bool(false)},
        {182, {I(0), F(1280.9f), F(720.0f), F(1.0f), F(50.0f), F(60.0f)}, Result::Bool(true)},
        // A view beyond the surface limit is not taken.
        {182, {I(0), F(16385.0f), F(720.0f), F(1.0f), F(99.0f), F(60.0f)}, Result::Bool(false)},
        {182, {I(0), F(1280.0f), F(1e9f), F(1.0f), F(99.0f), F(60.0f)}, Result::Bool(false)},
        {181, {I(0), I(0), I(0), I(320), I(240)}, Result::Bool(true)},
        // Nor is a viewport beyond it; the one before stays.
        {181, {I(0), I(0), I(0), I(8192), I(8193)}, Result::Bool(false)},
        {181, {I(0), I(0), I(0), I(16385), I(100)}, Result::Bool(false)},
        {215, {I(0), I(0), I(10), I(10)}, Result::Bool(false)},
    };
    for (const SStep& step : steps) {
        // Call takes the list by move, and the steps are const, so each step's arguments are
        // copied first.
        std::vector<tarnvm::CHLLArg> arguments;
        for (const tarnvm::CHLLArg& argument : step.arguments)
            arguments.push_back(argument);
        EXPECT_EQ(Call(step.number, std::move(arguments)), step.expected) << kVuzaFunctions[step.number].name;
    }
    const sealengine::SLayerSettings& s = Scene(0).Settings();
    EXPECT_EQ(s.camera.yaw, 330.0f) << "the infinite angle kept the old";
    // Whole turns are taken off the angle: 725 - 2 * 360 = 5.
    EXPECT_EQ(s.camera.pitch, 5.0f);
    // The width came in as 1280.9 and lost its fraction. The two projections refused after it
    // changed nothing, which the far distance shows as well: it is still 50 and not their 99.
    EXPECT_EQ(s.projection.width, 1280);
    EXPECT_EQ(s.projection.farDistance, 50.0f);
    // Both larger viewports were refused and 320 by 240 stayed. The one of 8192 by 8193 is refused
    // although each side is well below 16385, so the limit cannot be on the single sides alone.
    EXPECT_EQ(s.viewport.width, 320);
    // Writing at index 4 or -1 is refused and does not make a list grow.
    EXPECT_EQ(s.shadow.SliceDepths.size(), 4u);
    // The value at 40 had been set to 3; 224 put the light block back to what a new list holds.
    EXPECT_EQ(s.lights.Get(40), sealengine::CLightParamList().Get(40)) << "reset";
}

TEST_F(LayerLibrary, ReferencesCarryTheCameraAndTheTriplesBothWays)
{
    // Puts the number of outputs before the leading arguments, so that the calls below read more
    // easily, and hands both on to CallFloats.
    const auto floats = [&](unsigned number, int count, std::vector<tarnvm::CHLLArg> leading) {
        return CallFloats(number, std::move(leading), count);
    };
    ASSERT_EQ(Call(133, {I(0), F(1), F(2), F(3)}), Result::Bool(true));
    EXPECT_EQ(floats(136, 3, {I(0)}).second, (std::vector<float>{1, 2, 3}));
    ASSERT_EQ(Call(134, {I(0), F(90)}), Result::Bool(true));
    EXPECT_EQ(floats(137, 1, {I(0)}).second, std::vector<float>{90});
    const auto axis = floats(141, 3, {I(0)}).second;
    // At a yaw of 90 this axis points along -x. It is compared with a tolerance because the cosine
    // of 90 degrees does not come out as exactly 0 in floats.
    EXPECT_NEAR(axis[0], -1.0f, 1e-5f);
    EXPECT_NEAR(axis[2], 0.0f, 1e-5f);

    // Colour A keeps alpha 1; vector B's w goes back to 0.
    Scene(0).Settings().renderA.ColorA[3] = 0.5f;
    // Both fourth components are set to 0.5, a value neither setter leaves, so the 1 and the 0
    // found below prove that 168 and 179 write the component they take no argument for.
    Scene(0).Settings().edge.EdgeColor[3] = 0.5f;
    ASSERT_EQ(Call(168, {I(0), F(0.1f), F(0.2f), F(0.3f)}), Result::Bool(true));
    ASSERT_EQ(Call(179, {I(0), F(4), F(5), F(6)}), Result::Bool(true));
    // 172 answers nothing, so its success shows only in the three values written; the pair checks
    // both.
    EXPECT_EQ(floats(172, 3, {I(0)}), (std::pair{Result::Void(), std::vector<float>{0.1f, 0.2f, 0.3f}}));
    EXPECT_EQ(floats(180, 3, {I(0)}).second, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(Scene(0).Settings().renderA.ColorA[3], 1.0f);
    EXPECT_EQ(Scene(0).Settings().edge.EdgeColor[3], 0.0f);
    ASSERT_EQ(Call(158, {I(0), F(0), F(2), F(0)}), Result::Bool(true));
    EXPECT_EQ(floats(151, 3, {I(0)}).second, (std::vector<float>{0, 2, 0}));
    ASSERT_EQ(Call(145, {I(0), F(0.75f)}), Result::Bool(true));
    EXPECT_EQ(floats(149, 1, {I(0)}).second, std::vector<float>{0.75f});
    // Starts as false, so the 1 read at the end can have come only from 146.
    const std::int32_t flag = m_caller.NewBool(false);
    ASSERT_EQ(Call(142, {I(0), B(true)}), Result::Bool(true));
    ASSERT_EQ(Call(146, {I(0), m_caller.RefBool(flag)}), Result::Bool(true));
    EXPECT_EQ(m_caller.IntOf(flag), 1);

    // The screen: a segment outside the viewport writes nothing; inside,
    // its points map back to the pixel.
    EXPECT_EQ(floats(235, 6, {I(0), I(1280), I(0)}),
              (std::pair{Result::Bool(false), std::vector<float>(6, -9.0f)}));
    const auto [found, segment] = floats(235, 6, {I(0), I(100), I(50)});
    ASSERT_EQ(found, Result::Bool(true));
    const std::int32_t x = m_caller.NewInt(-9), y = m_caller.NewInt(-9);
    // The six floats are the two ends of the segment. Their average lies on it, and since all its
    // points fall on the same pixel, the midpoint must lead back to (100, 50), give or take one
    // for whole numbers.
    EXPECT_EQ(Call(222, {I(0), F((segment[0] + segment[3]) / 2), F((segment[1] + segment[4]) / 2),
                         F((segment[2] + segment[5]) / 2), m_caller.RefInt(x), m_caller.RefInt(y)}),
              Result::Bool(true));
    EXPECT_NEAR(m_caller.IntOf(x), 100, 1);
    EXPECT_NEAR(m_caller.IntOf(y), 50, 1);
}

TEST_F(LayerLibrary, SuspensionThreadLoadingAndTheHistogramKeepTheirFlags)
{
    EXPECT_EQ(Call(228, {I(0)}), Result::Bool(true));
    // Thread loading is already on in a new layer, and setting it to what it is counts as success.
    EXPECT_EQ(Call(227, {I(0), B(true)}), Result::Bool(true)) << "the same value";
    EXPECT_EQ(Call(227, {I(0), B(false)}), Result::Bool(true));
    EXPECT_EQ(Call(228, {I(0)}), Result::Bool(false));
    EXPECT_EQ(Call(231, {I(0)}), Result::Bool(false));
    EXPECT_EQ(Call(230, {I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(230, {I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(231, {I(0)}), Result::Bool(true));
    // One call undoes the two calls of 230 before it, so the suspension is a flag and not a count.
    EXPECT_EQ(Call(232, {I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(231, {I(0)}), Result::Bool(false));
    // Without a renderer there is no frame to count: 256 zeros.
    const std::int32_t counters = m_caller.NewArray(tarnvm::typecode::Int);
    // The call fails, yet it sizes and clears the array. This differs from a bad layer number,
    // where the array is left empty.
    EXPECT_EQ(Call(233, {I(0), m_caller.RefArray(counters)}), Result::Bool(false));
    EXPECT_EQ(m_caller.IntsOf(counters), std::vector<std::int32_t>(256, 0));
}

} // namespace
