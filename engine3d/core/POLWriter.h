#pragma once

#include "engine3d/core/POLRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace fileimage {
class CFileImageMaker;
}

namespace sealengine {

// A POL file as it is stored: every list of an object apart, faces by
// index. The writer takes it in any version; what a version cannot hold
// (UV sets 2 and 3, alpha and corner-byte lists, nested objects, texture
// parameters, nested materials) is left out.
struct SPOLFileFace {
    SPOLTriple vertices{};
    SPOLTriple uv1{};
    SPOLTriple uv2{};
    SPOLTriple uv3{};
    SPOLTriple colours{};
    SPOLTriple alphas{};
    SPOLTriple cornerBytes{};
    std::array<math3d::S3D, 3> normals{};
    std::int32_t subMaterial = 0;
};

struct SPOLFileObject {
    // 0 an object, -1 an empty entry (nothing else is written); other
    // values make damaged files.
    std::int32_t marker = 0;
    std::string name;
    std::int32_t material = 0;
    // Weights by bone id; the bone index is not stored.
    std::vector<SPOLVertex> vertices;
    std::vector<math3d::SFloat2> uv1;
    std::vector<math3d::SFloat2> uv2;
    std::vector<math3d::SFloat2> uv3;
    // 0xAARRGGBB; versions 0 and 1 store red, green and blue as floats.
    std::vector<std::uint32_t> colours;
    // Versions 0 and 1: written in place of the colours when not empty.
    std::vector<math3d::S3D> floatColours;
    std::vector<std::uint8_t> alphas;
    std::vector<std::uint8_t> cornerBytes;
    std::vector<SPOLFileFace> faces;
    // Versions 0 and 1: the nested-object block after the body.
    std::vector<SPOLFileObject> nested;
    std::int32_t nestedTag = 1;
    std::int32_t nestedMarker = 0;
    // Written in place of the face count when set (damaged files).
    std::optional<std::int32_t> faceCount;
};

struct SPOLFile {
    std::int32_t version = 4;
    std::vector<SPOLMaterial> materials;
    std::vector<SPOLFileObject> objects;
    std::vector<SPOLBone> bones;
    // Written in place of the counts when set (damaged files).
    std::optional<std::int32_t> materialCount;
    std::optional<std::int32_t> boneCount;
};

// The file image; positions (of vertices and bones) are multiplied by the
// scale as they are written.
std::vector<std::uint8_t> WritePOLFile(const SPOLFile& file, float scale);
// The header: the tag and the version.
void WritePOLHeader(fileimage::CFileImageMaker& maker, std::int32_t version);
// The material block: the count and the materials.
void WritePOLMaterials(fileimage::CFileImageMaker& maker, std::int32_t version,
                       const std::vector<SPOLMaterial>& materials);
// One object entry (marker and body, and the nested block of versions 0
// and 1).
void WritePOLObject(fileimage::CFileImageMaker& maker, std::int32_t version, const SPOLFileObject& object, float scale);

// The object entry of a model made from triangles in engine units:
// positions 3k to 3k + 2 are face k, each corner with its colour and the
// face's normal; a position left over belongs to no face.
void WritePolygonMeshObject(fileimage::CFileImageMaker& maker, const std::string& name,
                            const std::vector<math3d::S3D>& positions, const std::vector<math3d::SFloat4>& colours);

// Colours as the file stores them in versions 0 and 1: red, green and blue
// from 0 to 1, reading back to the same bytes.
math3d::S3D ColourToFloats(std::uint32_t colour);

} // namespace sealengine
