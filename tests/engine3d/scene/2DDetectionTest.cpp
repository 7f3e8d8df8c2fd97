#include "engine3d/core/PolyData.h"
#include "engine3d/scene/2DDetection.h"
#include "foundation/thread/WorkerThreadManager.h"

#include <gtest/gtest.h>

namespace sealengine {
namespace {

using math3d::S3D;

// A square ground of 10 x 10 with its corner at the instance's position.
std::vector<STriangleCorners> Square()
{
    return {{S3D{0, 0, 0}, S3D{0, 0, 10}, S3D{10, 0, 10}}, {S3D{0, 0, 0}, S3D{10, 0, 10}, S3D{10, 0, 0}}};
}

// An instance whose polygon data, collision triangles and position the test
// sets.
class CStandInInstance : public IDetectionInstance {
public:
    CStandInInstance() : m_data(common::CCountedRef<CPolyData>::Attach(new CPolyData("stand-in", nullptr, nullptr))) {}

    common::CCountedRef<CPolyData> GetPolyData() override { return hasData ? m_data : common::CCountedRef<CPolyData>(); }
    bool ReadCollisionTriangles(CPolyData& data, std::vector<STriangleCorners>& out) override
    {
        EXPECT_EQ(&data, m_data.Get());
        out = triangles;
        return readable;
    }
    S3D GetPosition() override { return position; }

    bool hasData = true;
    bool readable = true;
    std::vector<STriangleCorners> triangles = Square();
    S3D position;

private:
    common::CCountedRef<CPolyData> m_data;
};

// Whether a standing body at (x, z) is on the ground.
bool OnGround(C2DDetection& detection, float x, float z)
{
    S3D out;
    return detection.Move(0.0f, {x, 0, z}, {x, 0, z}, out);
}

TEST(Detection, QueriesWithoutAGridOrGround)
{
    C2DDetection detection;
    S3D out;
    EXPECT_FALSE(detection.Move(1.0f, {1, 2, 3}, {4, 5, 6}, out));
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 3.0f);
    EXPECT_FALSE(detection.FindPath({1, 0, 1}, {2, 0, 2}, {}, {}));
    EXPECT_TRUE(detection.GetPath().empty());
    EXPECT_TRUE(detection.GetSmoothPath().empty());
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    EXPECT_FALSE(detection.PickSegment({1, 1, 1}, {1, -1, 1}, identity, out));
    std::vector<SDebugLine> lines;
    EXPECT_TRUE(detection.AppendDebugLines(lines));
    EXPECT_TRUE(lines.empty());

    // An empty grid: the destination, still false.
    detection.Rebuild();
    EXPECT_FALSE(detection.Move(1.0f, {1, 2, 3}, {4, 5, 6}, out));
    EXPECT_EQ(out.x, 4.0f);
    EXPECT_EQ(out.z, 6.0f);
}

TEST(Detection, InstancesRegisterAndReplaceTheirGround)
{
    C2DDetection detection;
    CStandInInstance instance;
    ASSERT_TRUE(detection.AddInstance(instance));
    EXPECT_TRUE(OnGround(detection, 5, 5));

    // Moved: the old triangles are replaced, not added to.
    instance.position = S3D{100, 0, 0};
    ASSERT_TRUE(detection.AddInstance(instance));
    EXPECT_FALSE(OnGround(detection, 5, 5));
    EXPECT_TRUE(OnGround(detection, 105, 5));
    std::vector<SDebugLine> lines;
    detection.AppendDebugLines(lines);
    EXPECT_EQ(lines.size(), 6u);

    // Removed: the old ground answers until the queued rebuild has run.
    detection.RemoveInstance(instance);
    EXPECT_TRUE(OnGround(detection, 105, 5));
    thread::CWorkerThreadManager worker;
    ASSERT_TRUE(worker.Start());
    worker.Add(detection.MakeRebuildJob());
    worker.WaitAll();
    EXPECT_FALSE(OnGround(detection, 105, 5));

    // Unreadable triangles leave the registry as it was; no polygon data
    // changes nothing; a model without a collision mesh registers nothing
    // to stand on.
    instance.position = S3D{};
    ASSERT_TRUE(detection.AddInstance(instance));
    instance.readable = false;
    instance.position = S3D{50, 0, 50};
    EXPECT_FALSE(detection.AddInstance(instance));
    detection.Rebuild();
    EXPECT_TRUE(OnGround(detection, 5, 5));
    instance.readable = true;
    instance.hasData = false;
    EXPECT_TRUE(detection.AddInstance(instance));
    EXPECT_TRUE(OnGround(detection, 5, 5));
    instance.hasData = true;
    instance.triangles.clear();
    EXPECT_TRUE(detection.AddInstance(instance));
    EXPECT_FALSE(OnGround(detection, 5, 5));

    detection.Clear();
    S3D out;
    EXPECT_FALSE(detection.Move(0.0f, {1, 0, 1}, {2, 0, 2}, out));
    EXPECT_EQ(out.x, 1.0f);
}

// A rebuild on the worker races the main thread's re-registration: when the
// worker's older copy of the registry finishes last, it must not replace
// the newer grid.
TEST(Detection, TheNewestRebuildStaysInstalled)
{
    C2DDetection detection;
    CStandInInstance instance;
    thread::CWorkerThreadManager worker;
    ASSERT_TRUE(worker.Start());
    for (int round = 1; round <= 40; ++round) {
        worker.Add(detection.MakeRebuildJob());
        const float x = 20.0f * static_cast<float>(round);
        instance.position = S3D{x, 0, 0};
        ASSERT_TRUE(detection.AddInstance(instance));
        worker.WaitAll();
        EXPECT_TRUE(OnGround(detection, x + 5, 5)) << round;
        EXPECT_FALSE(OnGround(detection, x - 15, 5)) << round;
    }
}

// Queries on the main thread while the worker rebuilds over and over: the
// ground answered is always one whole grid, the old one or the new one.
TEST(Detection, QueriesDuringRebuildsSeeOneWholeGround)
{
    C2DDetection detection;
    CStandInInstance instance;
    ASSERT_TRUE(detection.AddInstance(instance));
    detection.Rebuild();
    thread::CWorkerThreadManager worker;
    ASSERT_TRUE(worker.Start());
    for (int round = 0; round < 200; ++round) {
        instance.position = S3D{round % 2 ? 100.0f : 0.0f, 0, 0};
        ASSERT_TRUE(detection.AddInstance(instance));
        worker.Add(detection.MakeRebuildJob());
        for (int query = 0; query < 20; ++query) {
            const bool atStart = OnGround(detection, 5, 5);
            const bool atFar = OnGround(detection, 105, 5);
            ASSERT_NE(atStart, atFar) << round << " " << query;
        }
    }
    worker.WaitAll();
    EXPECT_TRUE(OnGround(detection, 105, 5));
}

} // namespace
} // namespace sealengine
