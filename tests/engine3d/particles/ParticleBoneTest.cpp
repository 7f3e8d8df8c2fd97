/*
 * Checks how a particle emitter finds its place when its owner instance has a target model with
 * bones. The fixture builds an animated target and an owner that refers to it by table number;
 * each test adds effect objects naming a bone, builds a view per object and updates it once with
 * the owner. Positions flow from the target's bone matrices into the view's particles, while a
 * bone stretch object sends its keys the other way, into the target's skeleton. The target has to
 * be named, given its motion and advanced before a test reads its bones.
 */
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "tests/engine3d/scene/InstanceFixture.h"

namespace {

using namespace instancetest;
using sealengine::CParticleEffect;
using sealengine::CParticleEffectObject;
using sealengine::CParticleEmitterView;

// Effects whose emitters hang on the bones of a target model.
class ParticleBones : public CInstanceFixture {
protected:
    // A fatal assertion failing in here makes the framework skip the test body, so the tests can
    // rely on the target having its name and motion.
    void SetUp() override
    {
        CInstanceFixture::SetUp();
        m_table->SetThreadLoading(false);
        m_targetNumber = m_table->Create(&m_detection);
        m_target = m_table->Get(m_targetNumber);
        m_target->SetType(CInstance::kMotionModelApart);
        ASSERT_TRUE(m_target->SetName(kHero));
        ASSERT_TRUE(m_target->LoadMotion("walk"));
        m_target->SetPosition({10, 0, 0});
        m_table->AdvanceClocks(1, 1);
        m_owner = Make(CInstance::kEmpty);
        // The owner holds the target's table number, not a pointer; -1 in this slot means no
        // target.
        m_owner->targets[0] = m_targetNumber;
    }

    // Inserting at the current count appends, so the new object is the last one and its index
    // follows the order of the Add calls.
    CParticleEffectObject& Add(const std::string& name, const std::string& bone)
    {
        m_effect.InsertNewObject(m_effect.GetObjectCount());
        CParticleEffectObject& object = *m_effect.GetObject(m_effect.GetObjectCount() - 1);
        object.name = name;
        object.referenceBone = bone;
        return object;
    }

    std::unique_ptr<CParticleEmitterView> View(int index)
    {
        sealengine::SParticleSetup setup;
        setup.effect = &m_effect;
        auto view = std::make_unique<CParticleEmitterView>();
        // A fatal assertion needs a function returning void, so a failed setup is only recorded
        // here and the view is still returned.
        EXPECT_TRUE(view->Setup(index, setup));
        return view;
    }

    CParticleEffect m_effect{"fx\\bones", "fx\\bones.3de"};
    std::int32_t m_targetNumber = -1;
    std::shared_ptr<CInstance> m_target;
    std::shared_ptr<CInstance> m_owner;
};

TEST_F(ParticleBones, EmittersHangOnTheTargetsBone)
{
    Add("on bone", "bone1");
    Add("unknown bone", "nothing");
    // The owner stands off the origin so that an emitter falling back to it would show z = 5.
    m_owner->SetPosition({0, 0, 5});
    const math3d::SMatrix bone = m_target->GetBoneWorldMatrix(1);
    // The bone has to be away from x = 0, or the known and the unknown bone would give the same x.
    ASSERT_NE(bone(3, 0), 0.0f);
    const struct {
        int object;
        // With a target present, an unknown bone name puts the emitter at the world origin, not at
        // the owner.
        math3d::S3D expected;
    } cases[] = {{0, {bone(3, 0), bone(3, 1), bone(3, 2)}}, {1, {0, 0, 0}}};
    for (const auto& c : cases) {
        const auto view = View(c.object);
        view->Update(0.0f, *m_owner, m_effect, {});
        const math3d::S3D& at = view->GetParticles()[0]->GetWorldPosition();
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.object;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.object;
        EXPECT_FLOAT_EQ(at.z, c.expected.z) << c.object;
        EXPECT_FLOAT_EQ(view->GetWorldPosition().x, c.expected.x);
    }
    // Without a target, the instance carries the emitter.
    m_owner->targets[0] = -1;
    const auto view = View(0);
    view->Update(0.0f, *m_owner, m_effect, {});
    EXPECT_EQ(view->GetParticles()[0]->GetWorldPosition().z, 5.0f);
}

TEST_F(ParticleBones, BoneStretchMovesAndScalesTheTargetsBone)
{
    CParticleEffectObject& stretch = Add("stretch", "bone1");
    stretch.kind = sealengine::kObjectBoneStretch;
    stretch.positionKeys = {{0, 1, 0, 2, 0}};
    // The X size multiplies the overall size: 2.0 x 1.5 gives the bone a scale of 3 in x, while y
    // and z, without keys of their own, stay at 2.
    stretch.sizeKeys = {{0, 1, 2.0f}};
    stretch.sizeXKeys = {{0, 1, 1.5f}};
    Add("missing", "nothing").kind = sealengine::kObjectBoneStretch;
    // This is a copy, so later updates of the skeleton leave it as the state to compare with.
    const math3d::SMatrix before = m_target->GetSkeleton().GetMatrices()[1];
    const auto missing = View(1);
    missing->Update(0.0f, *m_owner, m_effect, {});
    EXPECT_TRUE(math3d::MatrixEqual(before, m_target->GetSkeleton().GetMatrices()[1]));

    const auto view = View(0);
    view->Update(0.0f, *m_owner, m_effect, {});
    const sealengine::SSkeletonBone& bone = m_target->GetSkeleton().GetBones()[1];
    EXPECT_EQ(bone.translation.y, 2.0f);
    EXPECT_EQ(bone.scale.x, 3.0f);
    EXPECT_EQ(bone.scale.y, 2.0f);
    EXPECT_EQ(bone.scale.z, 2.0f);
    const math3d::SMatrix after = m_target->GetSkeleton().GetMatrices()[1];
    // The skeleton's matrix list and the bone's own world matrix have to agree after the stretch.
    EXPECT_TRUE(math3d::MatrixEqual(after, bone.worldMatrix));
    EXPECT_FALSE(math3d::MatrixEqual(before, after));
    // The bone stretch itself stays on the instance, not on the bone.
    EXPECT_EQ(view->GetWorldPosition().y, 2.0f);
}

} // namespace
