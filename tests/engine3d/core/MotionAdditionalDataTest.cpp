/*
 * Checks the extra keys that a motion takes from its model's definition text: how frames are read
 * and sorted, and how values are sampled between them. Load writes the text, parses it with the
 * reader, finds the model's tree and hands it to a freshly loaded motion, whose key lists the
 * tests then inspect. Reader, tree and motion stay in the fixture, so a test can reload from the
 * same tree. Sampling, the search for a motion entry by name and Bezier easing are plain
 * functions, tested on values built in place.
 */
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionDefinitionKeys.h"
#include "engine3d/core/PolyRecords.h"
#include "engine3d/core/VuzaEXReader.h"
#include "tests/engine3d/core/ResourceFixture.h"
#include "tools/model/MotionFiles.h"

namespace {

using namespace engine3dtest;
using namespace sealengine;
namespace keys = sealengine::keys;

// Motions of chara\hero loaded with a definition text.
class MotionAdditionalData : public CResourceFixture {
protected:
    // The "walk" motion with the text as its model's definitions; frames
    // maps each frame tree's name to its lines.
    CMotionData* Load(const std::vector<std::pair<std::string, std::vector<std::string>>>& frames)
    {
        std::string text = std::string(keys::kMotionAdditionalData) + "\n* walk\n";
        for (const auto& [name, lines] : frames) {
            text += "** \"" + name + "\"\n";
            for (const std::string& line : lines)
                text += "*** " + line + "\n";
        }
        auto* reader = new CVuzaEXReader;
        // The member keeps the reader alive as long as the fixture, because m_tree was found in it
        // and is used again by later reloads.
        m_reader = common::CCountedRef<CVuzaEXReader>::Attach(reader);
        EXPECT_TRUE(reader->AddFromText("chara\\hero", text)) << text;
        m_tree = reader->FindTree("chara\\hero");
        const auto image = modeltool::WriteMOTFile(modeltool::MakeChainMotion(1, 2), 1.0f);
        m_motion = common::CCountedRef<CMotionData>::Attach(new CMotionData("chara\\hero/walk", nullptr));
        EXPECT_TRUE(m_motion->Load(image.data(), static_cast<int>(image.size()), m_tree.tree));
        // The pointer belongs to m_motion, so a test must not release it, and a second Load would
        // replace the motion behind it.
        return m_motion.Get();
    }

    common::CCountedRef<CVuzaEXReader> m_reader;
    SEXTree m_tree;
    common::CCountedRef<CMotionData> m_motion;
};

std::string Line(const char* key, const std::string& value)
{
    return std::string(key) + " = " + value;
}

// A mesh tree of one frame: its key line, then its values one level down.
std::vector<std::string> MeshTree(const char* key, const std::vector<std::string>& values)
{
    std::vector<std::string> lines = {key};
    // Load puts "*** " in front, so a value reaches the text as "*** * body = 3", below its key
    // line.
    for (const std::string& value : values)
        lines.push_back("* " + value);
    return lines;
}

TEST_F(MotionAdditionalData, FramesAreSortedAndValuesRead)
{
    // Two meshes whose names differ just in case, one with a proper colour and one with a plain
    // number.
    std::vector<std::string> thirty = MeshTree(keys::kMeshDiffuseMultiply, {"body = [0.25, 0.5, 0.75]", "Body = 3"});
    thirty.push_back(Line(keys::kObjectAlphaMultiply, "0.5"));
    // The frames are given as 30, 0, 15 and 10, so the ordered results below come from sorting and
    // not from the text.
    const CMotionData* motion = Load({{"30", thirty},
                                      {"0", {Line(keys::kObjectDiffuseMultiply, "[0.5, 0.5]")}},
                                      {"15", MeshTree(keys::kMeshTextureAnimation, {"body = 3"})},
                                      {"10abc", MeshTree(keys::kMeshTextureAnimation, {"body = 1"})}});
    const auto& diffuse = motion->GetObjectDiffuseKeys();
    ASSERT_EQ(diffuse.size(), 1u);
    EXPECT_EQ(diffuse[0].frame, 0);
    // The text names no interpolation. Colour keys then get 1, which moves linearly, and the
    // texture animation below gets 0, which holds its value, since a frame number cannot be
    // blended.
    EXPECT_EQ(diffuse[0].interpolation, 1);
    EXPECT_EQ(diffuse[0].value.x, 0.5f);
    EXPECT_EQ(diffuse[0].value.y, 0.5f);
    // Two values were given for four components, and the ones left out become 0.
    EXPECT_EQ(diffuse[0].value.z, 0.0f);
    EXPECT_EQ(diffuse[0].value.w, 0.0f);
    ASSERT_EQ(motion->GetObjectAlphaKeys().size(), 1u);
    EXPECT_EQ(motion->GetObjectAlphaKeys()[0].frame, 30);
    // Mesh names keep their case; a number where a colour belongs is black.
    const auto& meshes = motion->GetMeshDiffuseKeys();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes.at("body")[0].value.y, 0.5f);
    EXPECT_EQ(meshes.at("Body")[0].value.x, 0.0f);
    EXPECT_EQ(meshes.at("Body")[0].value.z, 0.0f);
    // "10abc" counts as frame 10; keys come out in frame order.
    const auto& animation = motion->GetMeshTextureAnimationKeys().at("body");
    ASSERT_EQ(animation.size(), 2u);
    EXPECT_EQ(animation[0].frame, 10);
    EXPECT_EQ(animation[1].frame, 15);
    EXPECT_EQ(animation[1].interpolation, 0);
    EXPECT_TRUE(motion->GetObjectAmbientKeys().empty());
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(MotionAdditionalData, ALetterNamedFrameStopsTheReadWithKeysSorted)
{
    // Frames are read in the order of the text: 20 and 5 are taken, x1 stops the read, and frame 1
    // is not reached.
    const CMotionData* motion = Load({{"20", {Line(keys::kObjectAlphaMultiply, "0.2")}},
                                      {"5", {Line(keys::kObjectAlphaMultiply, "0.5")}},
                                      {"x1", {Line(keys::kObjectAlphaMultiply, "0.9")}},
                                      {"1", {Line(keys::kObjectAlphaMultiply, "1.0")}}});
    // The motion stays loaded with the keys before the bad name, in order.
    const auto& alpha = motion->GetObjectAlphaKeys();
    ASSERT_EQ(alpha.size(), 2u);
    EXPECT_EQ(alpha[0].frame, 5);
    EXPECT_EQ(alpha[1].frame, 20);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{texts::kFrameNumberFailed});
    // The same bad name makes the reload fail too. There are 2 keys afterwards and not 4, so a
    // reload clears the old keys before it reads.
    EXPECT_FALSE(m_motion->ReloadAdditionalData(m_tree.tree));
    EXPECT_EQ(m_motion->GetObjectAlphaKeys().size(), 2u);
    TakeBoxes();
    // Without a tree the reload also returns false, but here the keys are gone, as there was
    // nothing to read in their place.
    EXPECT_FALSE(m_motion->ReloadAdditionalData(nullptr));
    EXPECT_TRUE(m_motion->GetObjectAlphaKeys().empty());
}

TEST_F(MotionAdditionalData, KeyValuesAtFrames)
{
    const CMotionData* motion = Load({{"0", MeshTree(keys::kMeshTextureAnimation, {"body = 0"})},
                                      {"10", MeshTree(keys::kMeshTextureAnimation, {"body = 3"})}});
    const auto& animation = motion->GetMeshTextureAnimationKeys().at("body");
    // Integer keys step: 9.9 still has the value of frame 0, and 3 starts exactly at frame 10.
    // Before the first key its value holds, and an empty list gives 0.
    EXPECT_EQ(GetIntKeyValue(animation, 9.9f), 0);
    EXPECT_EQ(GetIntKeyValue(animation, 10.0f), 3);
    EXPECT_EQ(GetIntKeyValue(animation, -5.0f), 0);
    EXPECT_EQ(GetIntKeyValue({}, 3.0f), 0);

    // Linear keys move towards the next; held keys hold; the ends hold.
    const std::vector<SFloatKey> floats = {{0, 1, 1.0f}, {10, 0, 3.0f}, {20, 1, 5.0f}, {20, 1, 7.0f}};
    EXPECT_EQ(GetFloatKeyValue(floats, 5.0f), 2.0f);
    EXPECT_EQ(GetFloatKeyValue(floats, -4.0f), 1.0f);
    EXPECT_EQ(GetFloatKeyValue(floats, 15.0f), 3.0f);
    EXPECT_EQ(GetFloatKeyValue(floats, 20.0f), 7.0f);
    // An empty list gives 1, which leaves a multiplied alpha unchanged.
    EXPECT_EQ(GetFloatKeyValue({}, 1.0f), 1.0f);
    const std::vector<SVectorKey> colours = {{0, 2, {0, 0, 0, 0}}, {4, 1, {1, 2, 3, 4}}};
    // Frame 1 is a quarter of the way from 0 to 4, so w, going from 0 to 4, is 1.
    EXPECT_EQ(GetVectorKeyOrOne(colours, 1.0f).w, 1.0f);
    EXPECT_EQ(GetVectorKeyOrZero(colours, 9.0f).z, 3.0f);
    // The two functions differ in what an empty list gives: ones suit a factor, zeros suit
    // something added.
    EXPECT_EQ(GetVectorKeyOrOne({}, 1.0f).x, 1.0f);
    EXPECT_EQ(GetVectorKeyOrZero({}, 1.0f).x, 0.0f);
}

TEST_F(MotionAdditionalData, AMotionWithoutItsTreeHasNoKeys)
{
    // The text holds the section and the motion's heading but no frames.
    const CMotionData* motion = Load({});
    EXPECT_TRUE(motion->GetObjectDiffuseKeys().empty());
    EXPECT_TRUE(motion->GetMeshDiffuseKeys().empty());
    // Finding nothing to read is no error.
    EXPECT_TRUE(m_motion->ReadAdditionalData(m_tree.tree));
}

TEST(MotionEntries, TheFirstEntryOfTheNameIsFound)
{
    std::vector<SPolyMotionEntry> entries(3);
    entries[0].motionName = "walk";
    entries[1].motionName = "run";
    entries[2].motionName = "run";
    // Two entries are called run and the earlier one is returned. The result points into the
    // vector, so it lasts as long as the vector is left unchanged.
    EXPECT_EQ(FindPolyMotionEntry(entries, "run"), &entries[1]);
    EXPECT_EQ(FindPolyMotionEntry(entries, "Run"), nullptr);
    EXPECT_EQ(FindPolyMotionEntry({}, "run"), nullptr);
}

TEST(BezierEasing, CurvesMeetTheirEnds)
{
    // A curve of four zeros means no easing, and the input comes back as it was.
    EXPECT_EQ(EvaluateBezierEasing({}, 0.37f), 0.37f);
    // The numbers are the x and y of the two inner control points. The ends must be exactly 0 and
    // 1 even for steep or lopsided curves, so that an eased movement starts and lands on its keys.
    for (const math3d::SFloat4& curve : {math3d::SFloat4{0.42f, 0.0f, 0.58f, 1.0f}, math3d::SFloat4{1, 0, 0, 1},
                                         math3d::SFloat4{0.1f, 0.9f, 0.2f, 0.3f}}) {
        EXPECT_EQ(EvaluateBezierEasing(curve, 0.0f), 0.0f);
        EXPECT_EQ(EvaluateBezierEasing(curve, 1.0f), 1.0f);
    }
    // The symmetric ease in and out passes through its middle.
    EXPECT_NEAR(EvaluateBezierEasing({0.42f, 0.0f, 0.58f, 1.0f}, 0.5f), 0.5f, 1e-4f);
    // Slow at the start: below the straight line.
    EXPECT_LT(EvaluateBezierEasing({0.42f, 0.0f, 1.0f, 1.0f}, 0.25f), 0.2f);
}

} // namespace
