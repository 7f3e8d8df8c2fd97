#pragma once

#include "foundation/math3d/Vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The records of a POL polygon file as its reader produces them and its
// writer takes them (positions in the engine's units).
namespace sealengine {

// Texture entry kinds a material's loader looks for.
inline constexpr std::int32_t kPOLColourTexture = 1;
inline constexpr std::int32_t kPOLColourCompanion = 6;
inline constexpr std::int32_t kPOLLightMap = 7;
inline constexpr std::int32_t kPOLNormalTexture = 8;
inline constexpr std::int32_t kPOLNormalCompanion = 11;

struct SPOLTexture {
    std::string name;
    std::int32_t kind = 0;
    float parameter1 = 1.0f;
    float parameter2 = 1.0f;

    bool operator==(const SPOLTexture&) const = default;
};

struct SPOLMaterial {
    std::string name;
    bool multiMaterial = false;
    std::vector<SPOLTexture> textures;
    std::vector<SPOLMaterial> children;

    bool operator==(const SPOLMaterial&) const = default;
};

struct SPOLBoneWeight {
    std::int32_t boneId = 0;
    float weight = 0.0f;
    // The position of the bone in the bone list; -1 when no bone has the id.
    std::int32_t boneIndex = -1;

    bool operator==(const SPOLBoneWeight&) const = default;
};

struct SPOLVertex {
    math3d::S3D position;
    std::vector<SPOLBoneWeight> weights;
};

using SPOLTriple = std::array<std::int32_t, 3>;

struct SPOLFace {
    SPOLTriple vertices{};
    // Positions in the object's one UV list (set 1, then set 2, then set 3);
    // 0 for a set the object does not have.
    SPOLTriple uv1{};
    SPOLTriple uv2{};
    SPOLTriple uv3{};
    std::array<std::uint32_t, 3> colours{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::array<std::uint8_t, 3> cornerBytes{};
    std::array<math3d::S3D, 3> normals{};
    std::int32_t subMaterial = 0;
    float sortKey = 0.0f;
};

// An object's vertices where the file image holds them. The reader checked
// the whole run; CPOLReader::ReadVertex decodes a vertex from it while the
// image lives, so a model's build needs no list of every vertex.
struct SPOLVertexRun {
    const std::uint8_t* first = nullptr;
    std::size_t count = 0;
    // Versions 0 and 1: 32-bit weight counts and bone ids.
    bool wide = false;
    // Some vertex has no weights.
    bool weightless = false;
    // Each vertex's offset from first; empty while no vertex has weights,
    // since every record then has the same size.
    std::vector<std::uint32_t> offsets;
};

// An object's faces where the file image holds them, with the lists their
// colour, alpha and corner-byte indices point into. The reader checked the
// whole run; CPOLReader::ReadFace decodes a face from it while the image
// lives, so a model's build needs no list of every face.
struct SPOLFaceRun {
    const std::uint8_t* first = nullptr;
    std::size_t faceSize = 0;
    std::size_t count = 0;
    std::array<std::int32_t, 3> uvCounts{};
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> alphas;
    std::vector<std::uint8_t> cornerBytes;
    // The faces' file positions, lowest y first; empty when the file's
    // order is that already.
    std::vector<std::uint32_t> order;
};

struct SPOLObject {
    std::string name;
    std::int32_t material = -1;
    std::vector<math3d::SFloat2> uvs;
    SPOLVertexRun vertexRun;
    SPOLFaceRun faceRun;
    // Filled unless the reader was asked to leave the records in the image.
    std::vector<SPOLVertex> vertices;
    std::vector<SPOLFace> faces;
    bool hasUVSet2 = false;
    bool hasUVSet3 = false;
};

struct SPOLBone {
    std::int32_t parentIndex = -1;
    std::string name;
    std::int32_t boneId = 0;
    std::int32_t parentId = 0;
    // x, y, z, w.
    math3d::SFloat4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
    math3d::S3D position;
};

} // namespace sealengine
