/*
 * Checks the functions that work on an effect's object list as a whole: information and loop
 * frames, deleting, moving and saving. Each test starts with a freshly loaded effect of four
 * objects, a, f, b and c, where b lies in folder f. Calls go through the numbered functions, and
 * the outcome is read from the loaded definition with Names and Folders, or from its written form
 * with Text. Indices in the calls mean positions in the current list, while folder membership is
 * held as a uid.
 */
#include "foundation/filesystem/WholeFile.h"
#include "tests/engine3d/core/vuza/EffectEditingFixture.h"

namespace {

using layertest::AddObject;
using layertest::EffectEditingTest;
using layertest::Result;
using sealengine::CParticleEffect;
using layertest::kFalse;
using layertest::kTrue;

// "a" with position keys 5 to 25, folder "f" holding "b", then "c".
void FillFolderEffect(CParticleEffect& effect)
{
    sealengine::CParticleEffectObject& a = AddObject(effect, "a");
    a.positionKeys.resize(2);
    a.positionKeys[0].frame = 5;
    a.positionKeys[1].frame = 25;
    // Membership refers to the folder's uid, not its index: f is at index 1, but the tests find
    // uid 2 in its members.
    const std::int32_t folder = AddObject(effect, "f", sealengine::kObjectFolder).uid;
    AddObject(effect, "b").parentFolderUID = folder;
    AddObject(effect, "c");
}

// The written form serves as the measure of equality between two effects.
std::string Text(const CParticleEffect& effect)
{
    std::vector<std::uint8_t> text;
    EXPECT_TRUE(effect.WriteText(text));
    return std::string(text.begin(), text.end());
}

class EffectListFunctions : public EffectEditingTest {
protected:
    void SetUp() override
    {
        EffectEditingTest::SetUp();
        CParticleEffect effect("fx\\list", "");
        FillFolderEffect(effect);
        m_fx = LoadEffect("fx/list", effect);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // Effect(m_fx) without checking it.
        ASSERT_TRUE(Effect(m_fx));
    }
    std::pair<Result, int> Info(int what)
    {
        const std::int32_t variable = m_caller.NewInt(-9);
        const Result result = Call(236, {I(what), I(0), I(m_fx), m_caller.RefInt(variable)});
        return {result, m_caller.IntOf(variable)};
    }
    // The parent uid of each object in list order, -1 at the top level.
    std::vector<std::int32_t> Folders()
    {
        std::vector<std::int32_t> folders;
        for (const sealengine::CParticleEffectObject& object : Effect(m_fx)->GetObjects())
            folders.push_back(object.parentFolderUID);
        return folders;
    }

    int m_fx = -1;
};

TEST_F(EffectListFunctions, InfoFrameRangeAndLoopFrames)
{
    EXPECT_EQ(Info(1), std::pair(kTrue, 4));
    // No loop start has been set yet, which reads as -1.
    EXPECT_EQ(Info(2), std::pair(kTrue, -1));
    // A number that is not served answers false and leaves the variable at -9.
    EXPECT_EQ(Info(4), std::pair(kFalse, -9));
    const std::int32_t first = m_caller.NewInt(-9);
    const std::int32_t last = m_caller.NewInt(-9);
    EXPECT_EQ(Call(132, {I(0), I(m_fx), m_caller.RefInt(first), m_caller.RefInt(last)}), kTrue);
    // The range starts at 0 although the first key of a is at 5, and ends at its last key, 25.
    EXPECT_EQ(std::pair(m_caller.IntOf(first), m_caller.IntOf(last)), std::pair(0, 25));

    // The instance takes the loop frames once both are set.
    const int changes = Effect(m_fx)->GetChangeCount();
    const float loopLast = Instance(m_fx)->GetMotionClock().loopLastFrame;
    EXPECT_EQ(Call(237, {I(2), I(0), I(m_fx), I(8)}), kTrue);
    // With only the start set, the old -1 still reads back and the clock keeps its last loop
    // frame.
    EXPECT_EQ(Info(2), std::pair(kTrue, -1));
    EXPECT_EQ(Instance(m_fx)->GetMotionClock().loopLastFrame, loopLast);
    EXPECT_EQ(Call(237, {I(3), I(0), I(m_fx), I(16)}), kTrue);
    EXPECT_EQ(Info(2), std::pair(kTrue, 8));
    EXPECT_EQ(Info(3), std::pair(kTrue, 16));
    EXPECT_EQ(Instance(m_fx)->GetMotionClock().loopFirstFrame, 8.0f);
    EXPECT_EQ(Instance(m_fx)->GetMotionClock().loopLastFrame, 16.0f);
    // The object count can be read with 1 but not set.
    EXPECT_EQ(Call(237, {I(1), I(0), I(m_fx), I(3)}), kFalse);
    // Loop frames are not counted as edits, so the count is the same as before the three calls.
    EXPECT_EQ(Effect(m_fx)->GetChangeCount(), changes);

    // An instance without an effect answers false.
    const int model = Make(1, layertest::archive::kHero);
    EXPECT_EQ(Call(236, {I(1), I(0), I(model), m_caller.RefInt(first)}), kFalse);
    EXPECT_EQ(Call(248, {I(0), I(model), I(0)}), kFalse);
}

// Deleting takes exactly the listed objects; a deleted folder's member
// stays at the top level.
TEST_F(EffectListFunctions, DeleteTakesExactlyTheListedObjects)
{
    // Index 4 is one past the last of four objects, and the valid 0 beside it is not deleted
    // either.
    EXPECT_EQ(Call(250, {I(0), I(m_fx), Ints({0, 4})}), kFalse);
    EXPECT_EQ(Names(m_fx), (std::vector<std::string>{"a", "f", "b", "c"}));
    // Both indices refer to the list before the call. Were a removed first and the list then
    // counted anew, index 1 would hit b instead of f.
    EXPECT_EQ(Call(250, {I(0), I(m_fx), Ints({0, 1})}), kTrue);
    EXPECT_EQ(Names(m_fx), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Folders(), (std::vector<std::int32_t>{-1, -1}));
}

// Both moves check every index first: a bad one leaves order and folders
// as they were.
TEST_F(EffectListFunctions, MovesChangeNothingForABadIndex)
{
    EXPECT_EQ(Call(252, {I(0), I(m_fx), I(1), Ints({3, 9})}), kFalse);
    EXPECT_EQ(Folders(), (std::vector<std::int32_t>{-1, -1, 2, -1}));
    EXPECT_EQ(Call(252, {I(0), I(m_fx), I(0), Ints({3})}), kFalse); // not a folder
    // Objects c and a go behind f in the order listed, not in their old order, and both take its
    // uid 2. The old member b follows them.
    EXPECT_EQ(Call(252, {I(0), I(m_fx), I(1), Ints({3, 0})}), kTrue);
    EXPECT_EQ(Names(m_fx), (std::vector<std::string>{"f", "c", "a", "b"}));
    EXPECT_EQ(Folders(), (std::vector<std::int32_t>{-1, 2, 2, 2}));
    // To the front: the first object can be in no folder.
    EXPECT_EQ(Call(251, {I(0), I(m_fx), I(-1), Ints({3})}), kTrue);
    // Index 3 is now b, which loses its folder by moving in front of f; c and a keep theirs.
    EXPECT_EQ(Names(m_fx), (std::vector<std::string>{"b", "f", "c", "a"}));
    EXPECT_EQ(Folders(), (std::vector<std::int32_t>{-1, -1, 2, 2}));
}

// 130 writes the edited definition where it was read from, and a new load
// reads it back; 131 moves the definition's file only when it could write.
TEST_F(EffectListFunctions, SavedEffectsReadBackEqual)
{
    // Two changes make the definition differ from the file it was loaded from, so reading back
    // equal proves that the save wrote them.
    ASSERT_EQ(Call(248, {I(0), I(m_fx), I(0)}), kTrue);
    ASSERT_EQ(Call(237, {I(2), I(0), I(m_fx), I(1)}), kTrue);
    EXPECT_EQ(Call(130, {I(0), I(m_fx)}), kTrue);
    const int again = Make(8, "fx\\list");
    ASSERT_TRUE(Effect(again));
    // The second instance must hold a definition of its own, or the comparison of texts would
    // compare an object with itself.
    EXPECT_NE(Effect(again), Effect(m_fx));
    EXPECT_EQ(Text(*Effect(again)), Text(*Effect(m_fx)));
    // The start frame is saved although no end frame was ever set with it.
    EXPECT_EQ(Effect(again)->GetLoopStartFrame(), 1);

    const std::string path = Effect(m_fx)->GetPath();
    // Here list.3de is a file, so no file can be created beneath it and the write has to fail.
    const std::string blocked = m_frame->Folder().EnginePath("DebugData\\01_First\\3D\\fx\\list\\list.3de\\copy.3de");
    EXPECT_EQ(Call(131, {I(0), I(m_fx), S(blocked)}), kFalse);
    EXPECT_EQ(Effect(m_fx)->GetPath(), path);
    const std::string copy = m_frame->Folder().EnginePath("copy.3de");
    EXPECT_EQ(Call(131, {I(0), I(m_fx), S(copy)}), kTrue);
    EXPECT_EQ(Effect(m_fx)->GetPath(), copy);
    std::vector<std::uint8_t> written;
    // The read is limited to 1 MiB, far more than this small effect needs.
    ASSERT_TRUE(ReadWholeFile(copy, 1u << 20, written) == EBoundedRead::Read);
    EXPECT_EQ(std::string(written.begin(), written.end()), Text(*Effect(m_fx)));
}

} // namespace
