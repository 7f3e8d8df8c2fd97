/*
 * Tests a table of instances as a whole: how slots are handed out and reused, how a table is saved
 * to bytes and read back, and how one call advances the clocks and poses of its instances. Fill
 * builds a table with varied contents, Saved turns a table into an image and Load feeds an image
 * into another table, so the saving tests can compare tables through their bytes. The pose tests
 * run a separate skeleton beside the table's model, give it the same frame and step, and expect
 * the same bones.
 */
#include "engine3d/core/LightParamList.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "tests/engine3d/scene/InstanceFixture.h"

#include <cmath>

namespace {

using namespace instancetest;
// Named here: a neighbouring source's fixture has a function of this name.
using instancetest::Bytes;
using sealengine::CInstanceTable;
using sealengine::SMotionClock;

class InstanceTable : public CInstanceFixture {
protected:
    // Two tables with equal images agree in whatever Save writes, so a test can compare them
    // without naming each field.
    Bytes Saved(const CInstanceTable& table)
    {
        fileimage::CFileImageMaker maker;
        table.Save(maker);
        return maker.GetImage();
    }
    // The reader is given both ends of the image, and running into the end makes the load fail. A
    // false result does not mean an untouched table: records read before the failure stay in it.
    bool Load(CInstanceTable& table, const Bytes& image)
    {
        fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
        return table.Load(reader, &m_detection);
    }

    // A skinned model with both motions and every field away from its
    // default, a light block, a line list and an empty slot.
    void Fill()
    {
        const auto model = Make(CInstance::kMotionModelApart);
        // The model has to be there before its motions, because loading a motion without one
        // fails.
        ASSERT_TRUE(model->SetName(kPlain));
        ASSERT_TRUE(model->LoadMotion("walk"));
        ASSERT_TRUE(model->LoadNextMotion("jump"));
        model->SetPosition({1, 2, 3});
        model->SetAngles({10, 20, 30});
        model->scale = {2, 3, 4};
        model->corners.resize(5, {7, 8, 9});
        model->uvs.resize(2);
        model->uvs[1] = {0.25f, 0.75f};
        model->diffuse = {0.5f, 0.25f, 0.125f, 0.75f};
        model->ambient = {0.1f, 0.2f, 0.3f, 0.4f};
        model->alpha = 0.5f;
        model->greyScale = 0.25f;
        model->visible = false;
        model->receivesShadow = true;
        model->castsShadow = true;
        model->switches = {0, 1};
        model->followsLayerSpeed = false;
        model->reservedValue = 6.5f;
        // The ranges are the motions' own, which their loads bring back.
        model->SetMotionClock({2, 3.5f, 0, 9, 0, 9});
        model->SetNextMotionClock({1, 1.5f, 0, 3, 0, 3});
        model->blendWithNextMotion = true;
        model->blendWeight = 0.25f;
        model->targets = {2, -1, 0};
        model->framesPerSecond = 60.0f;
        model->userFlag = true;
        const auto light = Make(CInstance::kLightParams);
        ASSERT_TRUE(light->SetName("light\\day.litp"));
        const auto lines = Make(CInstance::kLineList);
        lines->AddLine({1, 2, 3}, 0x11223344, {4, 5, 6}, 0x55667788);
        lines->AddLine({7, 8, 9}, 0xFF000000, {0, 0, 0}, 0x0000FFFF);
        Make(CInstance::kEmpty);
        // The slot is emptied, not removed: the table still counts four slots, and the image ends
        // with the record of an empty one.
        m_table->Release(3);
        // Switched on last, so that the loads above run inline while the instances are still saved
        // with thread loading on.
        m_table->SetThreadLoading(true);
    }
};

TEST_F(InstanceTable, NewInstancesTakeTheFirstEmptySlot)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_table->Create(&m_detection), i);
    // The hole at 2 is filled before the table grows, so the next two indices are 2 and then 5.
    m_table->Release(2);
    EXPECT_FALSE(m_table->Get(2));
    EXPECT_EQ(m_table->Create(&m_detection), 2);
    EXPECT_EQ(m_table->Create(&m_detection), 5);
    EXPECT_FALSE(m_table->Get(-1));
    EXPECT_FALSE(m_table->Get(6));
    // An index past the end is ignored, and the count stays at the 6 slots.
    m_table->Release(99);
    EXPECT_EQ(m_table->GetCount(), 6);

    // Targets name instances of the same table.
    const auto first = m_table->Get(0);
    // Targets are slot indices, looked up at the time of the call: target 1 names slot 3, which is
    // released after the target was set, and so yields nothing.
    first->targets[0] = 4;
    first->targets[1] = 3;
    m_table->Release(3);
    EXPECT_EQ(first->GetFirstTargetInstance(), m_table->Get(4));
    EXPECT_FALSE(first->GetTargetInstance(1)) << "an empty slot";
    EXPECT_FALSE(first->GetTargetInstance(2)) << "-1";
    EXPECT_FALSE(first->GetTargetInstance(16));
}

TEST_F(InstanceTable, SaveThenLoadReproducesEveryFieldLoadingInline)
{
    Fill();
    const Bytes image = Saved(*m_table);
    CInstanceTable other(m_manager.get(), &m_worker);
    other.SetThreadLoading(true);
    // With the worker stopped, loads sent to it would never end.
    m_worker.Stop();
    ASSERT_TRUE(Load(other, image));
    ASSERT_TRUE(m_worker.Start());
    // Thread loading was switched on above, yet the table says no: it answers whether loads are
    // pending, not how the switch stands.
    EXPECT_FALSE(other.IsThreadLoading());
    // Equal bytes cover the saved fields at once, but a field that Save left out would slip
    // through, so the checks below look at the loaded objects themselves.
    EXPECT_EQ(Saved(other), image);
    ASSERT_EQ(other.GetCount(), 4);
    EXPECT_FALSE(other.Get(3));
    const auto model = other.Get(0);
    EXPECT_TRUE(model->IsThreadLoading()) << "restored after the inline loads";
    EXPECT_EQ(model->GetBoneCount(), 3);
    ASSERT_NE(model->GetMotion(), nullptr);
    ASSERT_NE(model->GetNextMotion(), nullptr);
    EXPECT_EQ(model->GetMotionClock().frame, 3.5f);
    EXPECT_EQ(model->GetMotionClock().lastFrame, 9.0f) << "the motion's frames";
    EXPECT_EQ(model->GetPosition().z, 3.0f);
    EXPECT_EQ(model->GetRotation()(0, 0), m_table->Get(0)->GetRotation()(0, 0));
    EXPECT_EQ(model->corners.size(), 5u);
    EXPECT_EQ(model->targets, (std::vector<std::int32_t>{2, -1, 0}));
    EXPECT_EQ(model->GetSwitch(2), 0) << "a short switch list reads its defaults";
    ASSERT_NE(other.Get(1)->GetLightParams(), nullptr);
    EXPECT_EQ(other.Get(1)->GetLightParams()->Get(3), 0.5f);
    EXPECT_EQ(other.Get(2)->debugLines.size(), 2u);
    EXPECT_EQ(other.Get(2)->debugLines[1].endColour, 0x0000FFFFu);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(InstanceTable, RecordsReadWhatTheyHoldAndStopWhereTheyEnd)
{
    Fill();
    const Bytes image = Saved(*m_table);
    // The line list's record is the last full one: its light byte sits
    // before its two lines, margin and two flags.
    const std::size_t lightByte = image.size() - 1 - (1 + 1 + 4 + 4 + 2 * 32) - 1 - 1;
    // Guards the arithmetic above. A line takes 32 bytes, two points of 12 and two colours of 4,
    // so the bracket is 2 flags, 4 bytes of margin, a count of 4 and 64 bytes of lines, 74 in all.
    // With the empty slot's byte and the last two, the light byte lies 77 bytes before the end.
    ASSERT_EQ(image[lightByte], 0);
    Bytes two = image;
    // A 2 must count as no light block, just like the 0 that was saved, and must not make the
    // reader skip bytes, or the two lines behind it would be misread.
    two[lightByte] = 2;
    CInstanceTable other(m_manager.get(), &m_worker);
    ASSERT_TRUE(Load(other, two));
    EXPECT_EQ(other.Get(2)->GetLightParams(), nullptr);
    EXPECT_EQ(other.Get(2)->debugLines.size(), 2u);

    // Fewer slots release the surplus.
    CInstanceTable longer(m_manager.get(), &m_worker);
    for (int i = 0; i < 6; ++i)
        longer.Create(&m_detection);
    // Weak pointers watch the objects without keeping them alive, so an expired one proves that
    // the table let its object go.
    const std::weak_ptr<CInstance> surplus = longer.Get(5);
    const std::weak_ptr<CInstance> kept = longer.Get(1);
    ASSERT_TRUE(Load(longer, image));
    EXPECT_EQ(longer.GetCount(), 4);
    EXPECT_TRUE(surplus.expired());
    EXPECT_EQ(kept.lock(), longer.Get(1)) << "a slot that stays filled keeps its object";

    // Cut short in the line list: what came before stays.
    CInstanceTable cut(m_manager.get(), &m_worker);
    // Counted from the end, 12 bytes are the empty slot's 1, the flags' 2, the margin's 4 and 5 of
    // the second line, so the reader runs out 27 bytes into that line's 32.
    ASSERT_FALSE(Load(cut, Bytes(image.begin(), image.end() - 12)));
    ASSERT_GE(cut.GetCount(), 3);
    EXPECT_EQ(cut.Get(0)->GetBoneCount(), 3);
    EXPECT_NE(cut.Get(1)->GetLightParams(), nullptr);

    // Damaged counts never size a list.
    const std::size_t corners = 4 + 1 + 4 + std::string(kPlain).size() + 1 + 36;
    // The slot count sits at offset 0. The corner count follows after 4 + 1 + 4 bytes, the name
    // with its closing byte, and 36 bytes more.
    for (const std::size_t at : {std::size_t{0}, corners}) {
        Bytes bad = image;
        // The counts are little-endian, so this is the high byte: 4 slots become 0x7F000004, over
        // two thousand million, which the load has to refuse.
        bad[at + 3] = 0x7F;
        CInstanceTable damaged(m_manager.get(), &m_worker);
        EXPECT_FALSE(Load(damaged, bad)) << at;
    }
}

TEST_F(InstanceTable, ClocksFollowTheLayerSpeedAndBlendOnlyLikeMotions)
{
    const auto following = Make(CInstance::kEmpty);
    const auto own = Make(CInstance::kEmpty);
    own->followsLayerSpeed = false;
    // At 1000 frames a second one millisecond is one frame: 10 ms at factor 3 make 30 frames for
    // the instance that follows the layer and 10 for the other. The loop is long enough that
    // neither wraps.
    for (const auto& instance : {following, own}) {
        instance->framesPerSecond = 1000.0f;
        instance->SetMotionClock({2, 0, 0, 1000, 0, 1000});
    }
    m_table->AdvanceClocks(10, 3);
    EXPECT_FLOAT_EQ(following->GetMotionClock().frame, 30.0f);
    EXPECT_FLOAT_EQ(own->GetMotionClock().frame, 10.0f);

    // Blended with a next motion of as many bone tracks; posed from the
    // motion alone with another count.
    const auto model = Make(CInstance::kMotionModelApart);
    ASSERT_TRUE(model->SetName(kPlain));
    ASSERT_TRUE(model->LoadMotion("walk"));
    model->SetMotionClock({2, 2, 0, 9, 0, 9});
    model->blendWithNextMotion = true;
    model->blendWeight = 0.5f;
    // One round for each path: walk has as many bone tracks as jump but not as many as wave, so
    // the second round must leave out the next motion although blending stays on.
    for (const char* next : {"jump", "wave"}) {
        ASSERT_TRUE(model->LoadNextMotion(next));
        model->SetNextMotionClock({2, 1, 0, 3, 0, 3});
        m_table->AdvanceClocks(10, 1);
        // A new skeleton has no earlier frames behind it, so it matches only while the model's
        // pose depends on the current frame alone.
        sealengine::CSkeleton reference;
        ASSERT_TRUE(reference.Build(model->GetPolyData().Get(), m_manager.get()));
        // Read after the advance, since the model is posed at the frame its clock has reached.
        const float frame = model->GetMotionClock().frame;
        if (std::string(next) == "jump")
            reference.ApplyMotionBlend(frame, *model->GetMotion(), *model->GetNextMotion(),
                                       model->GetNextMotionClock().frame, 0.5f);
        else
            reference.ApplyMotion(frame, *model->GetMotion(), 10.0f);
        ASSERT_EQ(model->GetSkeleton().GetMatrices().size(), reference.GetMatrices().size()) << next;
        for (std::size_t i = 0; i < reference.GetMatrices().size(); ++i)
            EXPECT_TRUE(math3d::MatrixEqual(model->GetSkeleton().GetMatrices()[i], reference.GetMatrices()[i]))
                << next << " bone " << i;
    }
}

// A swinging bone carries its state from frame to frame, so one reference skeleton lives through
// the whole run and takes the same steps as the model, in the same order. That also makes exact
// comparison of the floats possible.
TEST_F(InstanceTable, SwingingBonesKeepSwingingAcrossFrames)
{
    const auto model = Make(CInstance::kMotionModelApart);
    ASSERT_TRUE(model->SetName(kHero));
    ASSERT_TRUE(model->LoadMotion("walk"));
    model->SetMotionClock({2, 0, 0, 9, 0, 9});
    sealengine::CSkeleton reference;
    ASSERT_TRUE(reference.Build(model->GetPolyData().Get(), m_manager.get()));
    // Each frame the translations and scales go back, the rotations stay.
    std::vector<math3d::SFloat4> seen;
    for (int frame = 0; frame < 6; ++frame) {
        m_table->AdvanceClocks(16, 1);
        reference.ResetTransforms();
        reference.ApplyMotion(model->GetMotionClock().frame, *model->GetMotion(), 16.0f);
        seen.push_back(model->GetSkeleton().GetBones()[1].rotation);
        for (std::size_t i = 0; i < 3; ++i) {
            const math3d::SFloat4& a = model->GetSkeleton().GetBones()[i].rotation;
            const math3d::SFloat4& b = reference.GetBones()[i].rotation;
            EXPECT_EQ(a.x, b.x) << frame;
            EXPECT_EQ(a.z, b.z) << frame;
            EXPECT_EQ(a.w, b.w) << frame;
        }
    }
    EXPECT_NE(seen.front().z, seen.back().z) << "the swinging bone moved";

    // A speed factor of 0 or below steps by 0 or less: no physics, nothing
    // that is no number.
    for (const int factor : {0, -2}) {
        // The factors give steps of 0 and -32 ms. Dividing by such a step could leave an infinity
        // or a value that is no number, and isfinite rejects both.
        m_table->AdvanceClocks(16, factor);
        for (const auto& bone : model->GetSkeleton().GetBones())
            EXPECT_TRUE(std::isfinite(bone.rotation.w) && std::isfinite(bone.velocity.y)) << factor;
    }
}

} // namespace
