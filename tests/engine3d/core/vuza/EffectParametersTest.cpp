/*
 * Checks reading and writing single effect parameters by id, through the entry functions for ints,
 * floats and strings and their second values. The fixture loads one effect with an emitter, an
 * object that refers to it by name and a polygon object, and P builds the address of a parameter
 * in it. Writes are checked by reading back through the functions or from the loaded definition,
 * and the change count shows whether a call was taken as an edit. The tests cover a chain of
 * edits, the limits of the parameter table, enumerations through a save and reload, and values
 * computed from the model and the current frame.
 */
#include "engine3d/core/vuza/EffectParameterTable.h"
#include "tests/engine3d/core/vuza/EffectEditingFixture.h"

#include <functional>
#include <limits>

namespace {

using layertest::AddObject;
using layertest::EffectEditingTest;
using layertest::Result;
using sealengine::CParticleEffect;
using sealengine::SFloatKey;
using layertest::kFalse;
using layertest::kTrue;

// Object 0 "emitter" with size keys {0: 1.0 type 2, 20: 3.0 type 1} and
// position keys (1, 2, 3) at 0 and (3, 2, 1) at 10; object 1 "user" refers
// to it three times and to "emitter10" once; object 2 a polygon object
// playing the walker's "walking".
void FillEditedEffect(CParticleEffect& effect)
{
    AddObject(effect, "emitter");
    AddObject(effect, "user");
    AddObject(effect, "model", sealengine::kObjectPolygon);
    sealengine::CParticleEffectObject& emitter = *effect.GetObject(0);
    // Keys are given as frame, type and value. The two types differ so that a test can see which
    // neighbour a new key takes its type from.
    emitter.sizeKeys = {SFloatKey{0, 2, 1.0f}, SFloatKey{20, 1, 3.0f}};
    emitter.positionKeys.resize(2);
    emitter.positionKeys[0] = {0, 1, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f};
    // The emitter's last frame, id 10, is expected to read 10 as set here, even though its size
    // keys reach further.
    emitter.positionKeys[1] = {10, 1, 3.0f, 2.0f, 1.0f, 0.0f, 0.0f};
    // The emitter names itself as target, so a rename has to reach the renamed object's own
    // references too.
    emitter.targetName = "emitter";
    sealengine::CParticleEffectObject& user = *effect.GetObject(1);
    user.referenceEmitter = "emitter";
    user.goalEmitterName = "emitter";
    // This name only begins with "emitter". It shows that a rename compares whole names, not
    // prefixes.
    user.targetName = "emitter10";
    sealengine::CParticleEffectObject& model = *effect.GetObject(2);
    // The model is looked up in the effect's own folder, which is why the effect is loaded as
    // "chara".
    model.polygon = "walker";
    model.motion = "walking";
}

class EffectParameterFunctions : public EffectEditingTest {
protected:
    void SetUp() override
    {
        EffectEditingTest::SetUp();
        CParticleEffect effect("chara", "");
        FillEditedEffect(effect);
        m_fx = LoadEffect("chara", effect);
        ASSERT_TRUE(Effect(m_fx));
    }
    SParameter P(int id, int object = 0, int element = 0) { return {id, m_fx, object, element}; }
    // Only differences between two readings matter, so tests take one before a call and compare
    // afterwards.
    int Changes() { return Effect(m_fx)->GetChangeCount(); }
    // The size list's (frame, type, value) keys.
    std::vector<std::tuple<int, int, float>> SizeKeys()
    {
        // Built from the functions themselves, with 100 for the number of keys and 101 to 103 for
        // each key's frame, type and value, so the getters are tested along with the edits.
        std::vector<std::tuple<int, int, float>> keys;
        const int count = GetInt(P(100)).second;
        for (int k = 0; k < count; ++k)
            keys.emplace_back(GetInt(P(101, 0, k)).second, GetInt(P(102, 0, k)).second, GetFloat(P(103, 0, k)).second);
        return keys;
    }

    int m_fx = -1;
};

// Each step through the entry, in order, with its answer and what reads
// back afterwards; every step that answers true is one edit more.
TEST_F(EffectParameterFunctions, EditsReadBackThroughTheEntry)
{
    // The calls are stored as functions because each must run in its turn, after the edits before
    // it. A step whose answer says enough has a null check.
    struct SStep {
        const char* what;
        std::function<Result()> call;
        Result expected;
        std::function<void()> check;
    };
    using Keys = std::vector<std::tuple<int, int, float>>;
    // The order matters, since the steps share one effect and later ones expect the earlier edits.
    // The key at 10 falls halfway between 0 and 20, so it gets 1.0 + (3.0 - 1.0) * 10 / 20 = 2.0
    // and the type 2 of the key before it.
    const std::vector<SStep> steps = {
        {"value of start size", [&] { return SetFloat(P(18), 2.5f); }, kTrue,
         [&] { EXPECT_EQ(GetFloat(P(18)), std::pair(kTrue, 2.5f)); }},
        {"range of start size", [&] { return SetFloat(P(18), 0.5f, 247); }, kTrue,
         [&] {
             // The range is stored apart from the value: 246 reads the 0.5 just written, while the
             // plain getter still gives 2.5.
             EXPECT_EQ(GetFloat(P(18), 246), std::pair(kTrue, 0.5f));
             EXPECT_EQ(GetFloat(P(18)), std::pair(kTrue, 2.5f));
         }},
        {"bool from 5", [&] { return SetInt(P(26), 5); }, kTrue,
         [&] { EXPECT_EQ(GetInt(P(26)), std::pair(kTrue, 1)); }},
        {"key at 10", [&] { return SetInt(P(104), 10); }, kTrue,
         [&] { EXPECT_EQ(SizeKeys(), (Keys{{0, 2, 1.0f}, {10, 2, 2.0f}, {20, 1, 3.0f}})); }},
        {"key at 30", [&] { return SetInt(P(104), 30); }, kTrue,
         [&] { EXPECT_EQ(std::get<2>(SizeKeys().back()), 3.0f); }},
        {"key at -5", [&] { return SetInt(P(104), -5); }, kTrue,
         [&] {
             // Outside the keys nothing is extrapolated. The key at -5 takes the first key's value
             // 1.0 but type 1, and the one at 30 repeats the last key's 3.0.
             EXPECT_EQ(SizeKeys(), (Keys{{-5, 1, 1.0f}, {0, 2, 1.0f}, {10, 2, 2.0f}, {20, 1, 3.0f}, {30, 1, 3.0f}}));
         }},
        {"key 0 past the last", [&] { return SetInt(P(101, 0, 0), 40); }, kTrue,
         [&] {
             // Changing a frame sorts the list again. The key from -5 moves to the end with its
             // type and value, and index 0 now means the key at 0, so an index held from before
             // the call may name another key.
             EXPECT_EQ(SizeKeys(), (Keys{{0, 2, 1.0f}, {10, 2, 2.0f}, {20, 1, 3.0f}, {30, 1, 3.0f}, {40, 1, 1.0f}}));
         }},
        {"no key at 7", [&] { return SetInt(P(105), 7); }, kTrue, [&] { EXPECT_EQ(SizeKeys().size(), 5u); }},
        {"key at 10 removed", [&] { return SetInt(P(105), 10); }, kTrue,
         [&] { EXPECT_EQ(SizeKeys().size(), 4u); }},
        {"key type", [&] { return SetInt(P(102, 0, 3), 0); }, kTrue,
         [&] { EXPECT_EQ(GetInt(P(102, 0, 3)), std::pair(kTrue, 0)); }},
        {"key past the end", [&] { return SetFloat(P(103, 0, 4), 9.0f); }, kFalse, nullptr},
        {"colour key blue", [&] { return SetInt(P(144), 5); }, kTrue,
         [&] { EXPECT_EQ(GetFloat(P(143, 0, 0)), std::pair(kTrue, 1.0f)); }},
        {"position key revolution angle", [&] { return SetFloat(P(95, 0, 1), 45.0f); }, kTrue,
         [&] { EXPECT_EQ(GetFloat(P(95, 0, 1)), std::pair(kTrue, 45.0f)); }},
        {"direction y", [&] { return SetFloat(P(35), -1.0f); }, kTrue,
         [&] { EXPECT_EQ(Effect(m_fx)->GetObject(0)->direction.y, -1.0f); }},
        {"rotation curve of z, fourth", [&] { return SetFloat(P(75), 0.75f); }, kTrue,
         [&] { EXPECT_EQ(Effect(m_fx)->GetObject(0)->rotationCurveZ.w, 0.75f); }},
        {"switch of the alpha list", [&] { return SetInt(P(87, 0, 6), 0); }, kTrue,
         [&] { EXPECT_EQ(GetInt(P(87, 0, 6)), std::pair(kTrue, 0)); }},
        {"switch past the last", [&] { return SetInt(P(87, 0, 11), 0); }, kFalse, nullptr},
        {"second int of the life", [&] { return SetInt(P(17), 12, 245); }, kTrue,
         [&] { EXPECT_EQ(GetInt(P(17), 244), std::pair(kTrue, 12)); }},
        {"second int of another id", [&] { return SetInt(P(18), 12, 245); }, kFalse,
         [&] { EXPECT_EQ(GetInt(P(18), 244), std::pair(kFalse, -9)); }},
        {"editor flag", [&] { return SetInt(P(176), 3); }, kTrue,
         [&] { EXPECT_TRUE(Effect(m_fx)->GetObject(0)->editorFlags[1]); }},
        {"texture", [&] { return SetString(P(81), "glow"); }, kTrue,
         [&] { EXPECT_EQ(GetString(P(81)), std::pair(kTrue, std::string("glow"))); }},
        {"rename", [&] { return SetString(P(7), "blaze"); }, kTrue,
         [&] {
             // All three references that equal the old name follow the rename, the one in the
             // renamed object included, and "emitter10" stays. The whole rename counts as one
             // edit.
             const sealengine::CParticleEffectObject& user = *Effect(m_fx)->GetObject(1);
             EXPECT_EQ(user.referenceEmitter, "blaze");
             EXPECT_EQ(user.goalEmitterName, "blaze");
             EXPECT_EQ(user.targetName, "emitter10");
             EXPECT_EQ(Effect(m_fx)->GetObject(0)->targetName, "blaze");
             EXPECT_EQ(GetString(P(7)), std::pair(kTrue, std::string("blaze")));
         }},
        {"first frame is read only", [&] { return SetInt(P(9), 3); }, kFalse,
         [&] { EXPECT_EQ(GetInt(P(10)), std::pair(kTrue, 10)); }},
        {"object past the last", [&] { return SetInt(P(15, 3), 2); }, kFalse, nullptr},
        {"insert at the count", [&] { return Call(248, {I(0), I(m_fx), I(3)}); }, kTrue,
         [&] { EXPECT_EQ(Names(m_fx).back(), "Object004"); }},
        {"insert past the count", [&] { return Call(248, {I(0), I(m_fx), I(5)}); }, kFalse, nullptr},
        {"move with -1 listed", [&] { return Call(251, {I(0), I(m_fx), I(0), Ints({1, -1})}); }, kFalse,
         [&] { EXPECT_EQ(Names(m_fx), (std::vector<std::string>{"blaze", "user", "model", "Object004"})); }},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = Changes();
        EXPECT_EQ(step.call(), step.expected);
        // What counts is the answer, not a visible difference: removing a key at frame 7, where
        // there is none, answers true and adds one as well.
        EXPECT_EQ(Changes(), before + (step.expected == kTrue ? 1 : 0));
        if (step.check)
            step.check();
    }
}

// Ids that name no parameter, and ids a function does not serve, answer
// false and write nothing.
TEST_F(EffectParameterFunctions, IdsOutsideTheTableAnswerFalseEverywhere)
{
    // 98 and 99 lie inside the span from 4 to 184 but belong to no parameter; the others lie
    // outside it.
    for (const int id : {0, 1, 2, 3, 98, 99, 185, -1}) {
        SCOPED_TRACE(id);
        // The variable still holds its starting -9, so the refused call did not write to it.
        EXPECT_EQ(GetInt(P(id)), std::pair(kFalse, -9));
        EXPECT_EQ(GetInt(P(id), 244), std::pair(kFalse, -9));
        EXPECT_EQ(GetFloat(P(id)), std::pair(kFalse, -9.0f));
        EXPECT_EQ(GetFloat(P(id), 246), std::pair(kFalse, -9.0f));
        // "unset" is what reads back when a string call has written nothing.
        EXPECT_EQ(GetString(P(id)), std::pair(kFalse, std::string("unset")));
        for (const unsigned number : {239u, 245u})
            EXPECT_EQ(SetInt(P(id), 1, number), kFalse);
        for (const unsigned number : {241u, 247u})
            EXPECT_EQ(SetFloat(P(id), 1.0f, number), kFalse);
        EXPECT_EQ(SetString(P(id), "x"), kFalse);
    }
    // Each row answers only the functions of its access.
    for (int id = 4; id <= 184; ++id) {
        const sealengine::SEffectParameter* row = sealengine::FindEffectParameter(id);
        // Unused ids within the span have no row, and the loop above already covers 98 and 99.
        if (!row)
            continue;
        SCOPED_TRACE(id);
        // Comparing the two truth values checks both directions: a row with the access bit has to
        // answer true, and one without it has to refuse.
        EXPECT_EQ(SetString(P(id), "x") == kTrue, (row->access & sealengine::kSetString) != 0);
        EXPECT_EQ(GetFloat(P(id), 246).first == kTrue, (row->access & sealengine::kGetRange) != 0);
    }
}

// An enumeration takes the numbers of its words and refuses the others,
// keeping its value and counting no edit, so that the effect always saves;
// with the last word of each it saves and reads back. The link type is
// written as a number and takes any.
TEST_F(EffectParameterFunctions, EnumerationsTakeOnlyValuesTheTextCanWrite)
{
    struct SCase {
        const char* what;
        int id;
        // Valid values run from 0 to words - 1, so 7 words allow 0 to 6.
        int words; // 0: any value
    };
    const SCase cases[] = {
        {"kind", 4, 7},
        {"move type", 8, 2},
        {"spawn position type", 11, 5},
        {"spawn random type", 16, 5},
        {"direction type", 33, 7},
        {"goal type", 39, 2},
        {"attitude type", 42, 8},
        {"blend type", 78, 5},
        {"position key type", 90, 3},
        {"size key type", 102, 3},
        {"x size key type", 108, 3},
        {"y size key type", 114, 3},
        {"z size key type", 120, 3},
        {"rotation key type", 126, 3},
        {"alpha key type", 134, 3},
        {"multiply colour key type", 140, 3},
        {"add colour key type", 148, 3},
        {"particle multiply colour key type", 156, 3},
        {"particle add colour key type", 164, 3},
        {"link type", 43, 0},
    };
    // Object 1 has no keys: one at frame 0 in each list.
    for (const int insert : {96, 104, 110, 116, 122, 130, 136, 144, 152, 160, 168})
        ASSERT_EQ(SetInt(P(insert, 1), 0), kTrue) << insert;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The link type has no words, so 1000 stands in as a value to recognise after loading.
        const int last = c.words > 0 ? c.words - 1 : 1000;
        // For the link type this loop does not run at all.
        for (int value = 0; value < c.words; ++value) {
            EXPECT_EQ(SetInt(P(c.id, 1), value), kTrue) << value;
            EXPECT_EQ(GetInt(P(c.id, 1)), std::pair(kTrue, value));
        }
        // Leaves a known value in place, against which the refusals below are compared and which
        // the save at the end writes out.
        ASSERT_EQ(SetInt(P(c.id, 1), last), kTrue);
        const int changes = Changes();
        // The nearest value on either side and both ends of int. For 7 words these are -1, 7 and
        // the two extremes.
        for (const int outside : {-1, c.words, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            EXPECT_EQ(SetInt(P(c.id, 1), outside), c.words > 0 ? kFalse : kTrue) << outside;
            if (c.words > 0) {
                EXPECT_EQ(GetInt(P(c.id, 1)), std::pair(kTrue, last)) << outside;
            }
        }
        if (c.words > 0) {
            // Taken together, the four refused values must not have added a single edit.
            EXPECT_EQ(Changes(), changes);
        } else {
            // The link type accepted all the values above and now holds the largest int, so 1000
            // is put back for the comparison after loading.
            ASSERT_EQ(SetInt(P(c.id, 1), last), kTrue);
        }
    }
    // At this point object 1 holds the last word of every enumeration in the table at once, so one
    // save tries them all.
    ASSERT_EQ(Call(130, {I(0), I(m_fx)}), kTrue);
    const int again = Make(8, "chara");
    ASSERT_TRUE(Effect(again));
    for (const SCase& c : cases) {
        // The address is written out because P would ask the edited instance instead of the newly
        // loaded one.
        EXPECT_EQ(GetInt({c.id, again, 1}), std::pair(kTrue, c.words > 0 ? c.words - 1 : 1000)) << c.what;
    }
}

// 179 to 181 read the motion entries of a polygon object's model in the
// effect's folder; 182 to 184 the position at the instance's frame.
TEST_F(EffectParameterFunctions, ComputedValuesComeFromTheModelAndTheFrame)
{
    // The model has two motion entries, so the valid elements for 180 are 0 and 1, and element 2
    // is refused below.
    EXPECT_EQ(GetInt(P(179, 2)), std::pair(kTrue, 2));
    EXPECT_EQ(GetString(P(180, 2, 0)), std::pair(kTrue, std::string("walking")));
    EXPECT_EQ(GetString(P(180, 2, 2)), std::pair(kFalse, std::string("unset")));
    EXPECT_EQ(GetInt(P(181, 2)), std::pair(kTrue, 30));
    // For an object that is not a polygon object these are no error: the call answers true with 0.
    EXPECT_EQ(GetInt(P(179, 0)), std::pair(kTrue, 0));
    EXPECT_EQ(GetInt(P(181, 0)), std::pair(kTrue, 0));

    // The clock is changed in a copy and set back whole, so its other fields keep their values.
    sealengine::SMotionClock clock = Instance(m_fx)->GetMotionClock();
    clock.frame = 5.0f;
    Instance(m_fx)->SetMotionClock(clock);
    // Frame 5 is halfway between the position keys at 0 and 10. The first coordinate goes from 1
    // to 3 and the third from 3 to 1, so both are 2 there.
    EXPECT_EQ(GetFloat(P(182)), std::pair(kTrue, 2.0f));
    EXPECT_EQ(GetFloat(P(184)), std::pair(kTrue, 2.0f));
    // Switch 0 governs the position list. With it off the keys no longer count and the position
    // reads 0, although the frame is still 5.
    ASSERT_EQ(SetInt(P(87, 0, 0), 0), kTrue);
    EXPECT_EQ(GetFloat(P(182)), std::pair(kTrue, 0.0f));
}

} // namespace
