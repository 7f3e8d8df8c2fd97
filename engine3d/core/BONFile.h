#pragma once

#include "foundation/math3d/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The BON file beside a POL model: the physics settings of every bone and
// the bone-collision shapes. The engine reads it when a skeleton is built
// and writes it back for the editor; tests and merel-model write it with
// the same encoder.
namespace sealengine {

struct SBonePhysics {
    bool enabled = false;
    // Degrees, x, y, z.
    math3d::S3D minAngles{-180.0f, -180.0f, -180.0f};
    math3d::S3D maxAngles{180.0f, 180.0f, 180.0f};
    float damping = 0.5f;
    float mass = 1.0f;
    // The velocity factor after a shape pushed the bone.
    float pushFactor = 0.2f;
};

// Kind 0 a sphere around point A, 1 a capsule from A to B (kept, not
// simulated); points in the bone's space.
struct SSkeletonShape {
    std::int32_t kind = 0;
    math3d::S3D pointA;
    math3d::S3D pointB;
    float radius = 0.0f;
    std::int32_t boneIndex = -1;
    // Ascending, without duplicates.
    std::vector<std::int32_t> indices;
};

struct SBONFile {
    std::vector<SBonePhysics> bones;
    std::vector<SSkeletonShape> shapes;
    // Damaged files for tests: written in place of what the file holds.
    std::string tag = "BON";
    std::int32_t version = 0;
    std::optional<std::int32_t> boneCount;
    std::optional<std::int32_t> shapeCount;
};

std::vector<std::uint8_t> WriteBONFile(const SBONFile& file);

// The bone settings (exactly boneCount of them) and the shapes, index
// lists put in order; false, nothing kept, for a damaged image. Counts are
// checked against the bytes left before anything is sized.
bool ReadBONFile(const std::uint8_t* data, int size, std::size_t boneCount, std::vector<SBonePhysics>& bones,
                 std::vector<SSkeletonShape>& shapes);

} // namespace sealengine
