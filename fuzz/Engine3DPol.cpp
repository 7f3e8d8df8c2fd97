// Reads arbitrary bytes as the POL file of the model chara\hero and builds
// it, merging meshes for inputs of odd length; a built model is asked
// everything it answers.
#include "fuzz/Engine3DHeroModel.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <tuple>

namespace {

// Corners share equal normals: the list never holds two equal records.
void CheckNormalsDistinct(const std::vector<sealengine::SPolyNormal>& normals)
{
    // Bits as == sees them: 0 and -0 alike.
    const auto bits = [](float value) { return value == 0.0f ? 0u : std::bit_cast<std::uint32_t>(value); };
    const auto key = [&](const sealengine::SPolyNormal& n) {
        return std::tuple(n.vertexIndex, n.objectIndex, n.subMaterialKey, bits(n.normal.x), bits(n.normal.y),
                          bits(n.normal.z));
    };
    std::vector<sealengine::SPolyNormal> sorted = normals;
    std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        std::abort();
}

void Ask(const sealengine::CPolyData& data)
{
    CheckNormalsDistinct(data.GetNormals());
    data.Dump();
    data.DumpMaterials();
    data.EstimateTextureMemory();
    data.FindRootBone();
    math3d::S3D low, high;
    data.GetBoundingBox(low, high);
    std::vector<sealengine::CPolyMesh*> meshes;
    for (const auto& mesh : data.GetMeshes()) {
        meshes.push_back(mesh.get());
        // Merged meshes too stay within one bone list.
        if (mesh->bones.size() > static_cast<std::size_t>(sealengine::CPolyData::kBoneLimit))
            std::abort();
        for (const sealengine::SPolyTriangle& triangle : mesh->triangles) {
            for (const sealengine::SPolyCorner& corner : triangle.corners) {
                if (static_cast<std::size_t>(corner.normalIndex) >= data.GetNormals().size() ||
                    static_cast<std::size_t>(corner.vertexIndex) >= data.GetVertices().size())
                    std::abort();
            }
        }
    }
    std::vector<sealengine::STriangleCorners> triangles;
    if (!data.GetTriangles(meshes, triangles))
        std::abort();
    float height = 0.0f;
    data.GetHeightGrid().GetHeight(low.x, low.z, height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    sealengine::CModelResourceManager* manager = engine3dfuzz::HeroManager();
    if (!manager)
        return 0;
    if (sealengine::CPolyData* model = engine3dfuzz::BuildHero(*manager, data, size, size % 2 != 0)) {
        Ask(*model);
        model->Release();
    }
    engine3dfuzz::ForgetBoxes();
    return 0;
}
