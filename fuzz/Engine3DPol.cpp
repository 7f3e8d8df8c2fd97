// Reads arbitrary bytes as the POL file of the model chara\hero and builds
// it, its textures from an archive made once ("body.png", "light.png",
// "normal.png" and the atlas model's "atlas0.png" to "atlas2.png" in the
// model's folder), merging meshes for inputs of odd length; a built model
// is asked everything it answers.
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/PolyData.h"
#include "fuzz/Engine3DFuzz.h"
#include "tools/cg/CGWriters.h"

#include <cstdlib>

namespace {

engine3dfuzz::Bytes Image(int width, int height, bool png)
{
    ISurfaceFactory* factory = GetSurfaceFactory();
    ISurface* surface = factory->Create(width, height, 32);
    factory->Release();
    for (int y = 0; y < height; ++y)
        surface->GetPixelAddress(0, y)[0] = static_cast<std::uint8_t>(y);
    engine3dfuzz::Bytes bytes = png ? cgtool::WritePNG(surface, 6, 8) : cgtool::WriteQNT(surface);
    surface->Release();
    return bytes;
}

sealengine::CModelResourceManager* Manager()
{
    static const std::unique_ptr<sealengine::CModelResourceManager> manager = [] {
        // The first manager makes the components the images need.
        engine3dfuzz::MakeManager({}, false);
        auto made = engine3dfuzz::MakeManager({{"chara\\hero\\body.png.qnt", Image(4, 4, false)},
                                               {"chara\\hero\\light.png.qnt", Image(2, 2, true)},
                                               {"chara\\hero\\normal.png.qnt", Image(4, 2, false)},
                                               {"chara\\hero\\atlas0.png.qnt", Image(8, 8, false)},
                                               {"chara\\hero\\atlas1.png.qnt", Image(4, 8, false)},
                                               {"chara\\hero\\atlas2.png.qnt", Image(2, 2, true)}},
                                              false);
        if (made)
            made->SetTextureCache(std::make_unique<sealengine::CGameTextureCache>(made.get()));
        return made;
    }();
    return manager.get();
}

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
    sealengine::CModelResourceManager* manager = Manager();
    if (!manager)
        return 0;
    auto* model = new sealengine::CPolyData("chara\\hero", manager->GetTextureCache(), nullptr);
    if (model->Build(data, static_cast<int>(size), nullptr, "chara\\hero\\hero.pol", manager,
                     manager->GetSurfaceFactory(), manager->GetGraph(), size % 2 != 0))
        Ask(*model);
    model->Release();
    engine3dfuzz::ForgetBoxes();
    return 0;
}
