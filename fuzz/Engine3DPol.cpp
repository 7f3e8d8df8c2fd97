// Reads arbitrary bytes as the POL file of the model chara\hero and builds
// it, merging meshes for inputs of odd length; a built model is asked
// everything it answers.
#include "fuzz/Engine3DHeroModel.h"

#include <cstdlib>

namespace {

void Ask(const sealengine::CPolyData& data)
{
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
