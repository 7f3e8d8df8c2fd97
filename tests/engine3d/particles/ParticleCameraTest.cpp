/*
 * Checks which camera object of an effect is chosen for a frame, and what position and rotation it
 * yields. The selection test passes one search record through the views in order, so each view
 * competes with the best candidate so far. The other tests ask a camera's particle to build its
 * orientation from its keys, the instance's placement and clock, and the list of views. Views are
 * set up from the effect's objects first, so objects must be complete before SetupViews.
 */
#include "engine3d/scene/Camera.h"
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/particles/ParticleViewFixture.h"

#include <cmath>

namespace {

using namespace effecttest;
using math3d::S3D;
using sealengine::SCameraSearch;

class ParticleCamera : public CParticleViewTest {
protected:
    // The two position keys give the camera its running span, from the first frame to the last,
    // which the search compares with the frame asked for.
    CParticleEffectObject& Camera(const std::string& name, std::int32_t first, std::int32_t last)
    {
        CParticleEffectObject& o = Add(name);
        o.kind = sealengine::kObjectCamera;
        o.positionKeys = {{first, 1}, {last, 1}};
        return o;
    }

    // The search record has to be shared by the whole loop, since the winner is known only after
    // the last view; a null result means that no camera has started.
    const CParticle* Find(const EmitterViewList& views, float frame)
    {
        SCameraSearch search;
        for (const auto& view : views)
            view->FindCamera(frame, search);
        return search.particle;
    }
};

TEST_F(ParticleCamera, TheSearchTakesTheCameraThatIsRunning)
{
    Camera("early", 0, 10);
    Camera("late", 20, 30);
    Camera("long", 5, 25);
    Camera("same end", 22, 30);
    // Its keys reach frame 100, so a search that ignored the kind would return object 4 at frame
    // 30.
    Add("not a camera").positionKeys = {{0, 1}, {100, 1}};
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    const auto objectOf = [&](float frame) {
        const CParticle* found = Find(views, frame);
        return found ? found->GetObjectIndex() : -1;
    };
    struct SCase {
        float frame;
        int object;
    };
    // Before its first key a camera is skipped; the first whose last key is
    // ahead wins; past them all, the largest last key (then first key).
    const SCase cases[] = {{-1, -1}, {0, 0}, {9.5f, 0}, {10, 2}, {21, 1}, {29, 1}, {30, 3}, {100, 3}};
    for (const SCase& c : cases)
        EXPECT_EQ(objectOf(c.frame), c.object) << c.frame;
}

TEST_F(ParticleCamera, TheCameraFollowsTheObjectOnTheInstance)
{
    CParticleEffectObject& o = Camera("camera", 0, 10);
    o.positionKeys = {{0, 1, 0, 0, -2}, {10, 1, 0, 0, -4}};
    o.rotationKeys = {{0, 1, 0, 0, 0}, {10, 1, 0, 30, 0}};
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    m_instance->SetPosition({1, 2, 3});
    m_instance->SetAngles({90, 0, 0});
    // The unequal scales show which one counts: the z offset of -4 is multiplied by the x scale of
    // 2, where 5 would have put the camera at x = -19.
    m_instance->scale = {2, 5, 5};
    sealengine::SMotionClock clock;
    clock.mode = sealengine::SMotionClock::kLoop;
    // Frame 10 selects the second keys: z = -4 and a turn of 30 degrees.
    clock.frame = 10.0f;
    m_instance->SetMotionClock(clock);
    sealengine::SCameraOrientation camera;
    ASSERT_TRUE(views[0]->GetParticles()[0]->BuildCamera(*m_instance, views, camera));
    // (0, 0, -4) x 2 turned 90 degrees about Y is (-8, 0, 0) off the
    // instance.
    EXPECT_NEAR(camera.position.x, -7.0f, 1e-5f);
    EXPECT_NEAR(camera.position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(camera.position.z, 3.0f, 1e-5f);
    // The instance's turn undone, then the object's 30 degrees about Y.
    math3d::SFloat4 expected;
    math3d::SMatrix turn;
    // Undoing 90 degrees and adding 30 leaves -60 about Y.
    math3d::MatrixRotationY(turn, -60.0f);
    math3d::MatrixToQuaternion(expected, turn);
    // A quaternion and its negative describe the same turn, so comparing component by component
    // also fixes the sign.
    EXPECT_NEAR(camera.rotation.x, expected.x, 1e-5f);
    EXPECT_NEAR(camera.rotation.y, expected.y, 1e-5f);
    EXPECT_NEAR(camera.rotation.z, expected.z, 1e-5f);
    EXPECT_NEAR(camera.rotation.w, expected.w, 1e-5f);
}

TEST_F(ParticleCamera, ATargetCameraLooksAtItsTarget)
{
    CParticleEffectObject& o = Camera("camera", 0, 10);
    o.positionKeys = {{0, 1, 0, 0, -5}};
    // Attitude type 4 together with a target name makes the camera face the named object, which is
    // an ordinary object of the same effect.
    o.attitudeType = 4;
    o.targetName = "target";
    Add("target").positionKeys = {{0, 1, 5, 0, 0}};
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    sealengine::SCameraOrientation camera;
    ASSERT_TRUE(views[0]->GetParticles()[0]->BuildCamera(*m_instance, views, camera));
    // The camera looks along its Z: towards (5, 0, 0) from (0, 0, -5).
    math3d::SMatrix turn;
    math3d::QuaternionToMatrix(turn, camera.rotation);
    S3D forward;
    math3d::TransformCoord(forward, {0, 0, 1}, turn);
    // The way to the target is (5, 0, 5); at unit length its x and z are both the square root of
    // 0.5, about 0.7071.
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(forward.x, half, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, half, 1e-5f);
    S3D up;
    math3d::TransformCoord(up, {0, 1, 0}, turn);
    // The line of sight is level, so an unchanged up axis shows that the camera does not roll.
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.position.z, -5.0f, 1e-5f);
}

} // namespace
