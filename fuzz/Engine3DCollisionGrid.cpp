// Reads arbitrary bytes as a soup of ground triangles (nine floats each,
// after a header of query values) split over two lists at an offset and
// repeated up to 64 times a step apart (duplicates when the step is zero),
// builds the collision grid and asks it heights, moves, picks, paths and
// its debug lines. Degenerate, huge, non-finite and collinear triangles must all be
// answered without a crash, a hang or a read outside.
#include "engine3d/scene/2DDetectionGrid.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class CFloats {
public:
    CFloats(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at + 4 > m_size; }
    float Next()
    {
        float value = 0.0f;
        if (!Empty()) {
            std::memcpy(&value, m_data + m_at, 4);
            m_at += 4;
        }
        return value;
    }
    math3d::S3D Point()
    {
        const float x = Next(), y = Next();
        return {x, y, Next()};
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFloats in(data, size);
    const math3d::S3D from = in.Point();
    const math3d::S3D to = in.Point();
    const math3d::S3D offset = in.Point();
    const float radius = in.Next();
    const math3d::S3D step = in.Point();
    const int copies = 1 + static_cast<int>(std::bit_cast<std::uint32_t>(in.Next()) % 64);
    std::vector<std::array<math3d::S3D, 3>> soup;
    while (!in.Empty() && soup.size() < 2000)
        soup.push_back({in.Point(), in.Point(), in.Point()});
    std::vector<std::array<math3d::S3D, 3>> first, second;
    for (int c = 0; c < copies && first.size() + second.size() < 8192; ++c) {
        const float k = static_cast<float>(c);
        for (std::size_t i = 0; i < soup.size(); ++i) {
            std::array<math3d::S3D, 3> t = soup[i];
            for (math3d::S3D& v : t)
                v = {v.x + k * step.x, v.y + k * step.y, v.z + k * step.z};
            (i % 2 ? second : first).push_back(t);
        }
    }
    sealengine::C2DDetectionGrid grid({std::make_shared<const sealengine::CDetectPolygonList>(first, math3d::S3D{}),
                                       std::make_shared<const sealengine::CDetectPolygonList>(second, offset)});

    float y = 0.0f;
    grid.GetHeight(from.x, from.z, y);
    math3d::S3D out;
    grid.Move(radius, from, to, out);
    math3d::SMatrix matrix;
    math3d::MatrixIdentity(matrix);
    matrix(1, 2) = -1.0f;
    grid.PickSegment(from, to, matrix, out);
    const sealengine::CCamera camera{offset, radius, radius};
    sealengine::SProjectionRecord projection;
    projection.width = 640;
    projection.height = 480;
    projection.nearDistance = 0.1f;
    projection.farDistance = 1000.0f;
    projection.fieldOfView = 60.0f;
    if (grid.FindPath(from, to, camera, projection) && grid.GetPath().size() < 2)
        __builtin_trap();
    std::vector<sealengine::SDebugLine> lines;
    grid.AppendDebugLines(lines);
    if (lines.size() != grid.GetTriangles().size() * 3)
        __builtin_trap();
    return 0;
}
