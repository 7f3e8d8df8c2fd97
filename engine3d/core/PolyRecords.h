#pragma once

#include "foundation/math3d/Vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The records of a built polygon model.
namespace sealengine {

struct SPolyBone {
    std::string name;
    std::int32_t parentIndex = -1;
    // Carried for the bone physics; the file does not set it.
    float extra = 0.1f;
    // x, y, z, w.
    math3d::SFloat4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
    math3d::S3D position;
};

// A model holds one per vertex of its file, hundreds of thousands in a
// large one: the four weights the reader keeps at most live in the record
// itself rather than in lists of their own.
struct SPolyVertex {
    static constexpr std::size_t kMaxWeights = 4;

    math3d::S3D position;
    std::uint32_t weightCount = 0;
    // The first weightCount of each: the bone's index (-1 for none) and
    // its weight.
    std::array<std::int32_t, kMaxWeights> boneIndices{};
    std::array<float, kMaxWeights> weights{};

    std::span<const std::int32_t> GetBoneIndices() const { return {boneIndices.data(), weightCount}; }
    std::span<const float> GetWeights() const { return {weights.data(), weightCount}; }
};

// A corner normal; corners share a record only when all six values are
// equal.
struct SPolyNormal {
    math3d::S3D normal;
    std::int32_t vertexIndex = 0;
    std::int32_t objectIndex = 0;
    std::int32_t subMaterialKey = 0;

    bool operator==(const SPolyNormal& other) const
    {
        return normal.x == other.normal.x && normal.y == other.normal.y && normal.z == other.normal.z &&
               vertexIndex == other.vertexIndex && objectIndex == other.objectIndex &&
               subMaterialKey == other.subMaterialKey;
    }
};

struct SPolyCorner {
    std::int32_t vertexIndex = 0;
    std::int32_t normalIndex = 0;
    std::uint32_t colour = 0xFFFFFFFFu;
    math3d::SFloat2 uv1;
    math3d::SFloat2 uv2;
    math3d::SFloat2 uv3;
    std::int32_t cornerByte = 0;
};

struct SPolyTriangle {
    std::array<SPolyCorner, 3> corners;
};

struct SPolyMotionEntry {
    std::string name;
    std::string motionName;
    float frameStart = 0.0f;
    float frameEnd = 0.0f;
    float loopStart = 0.0f;
    float loopEnd = 0.0f;
};

using STriangleCorners = std::array<math3d::S3D, 3>;

} // namespace sealengine
