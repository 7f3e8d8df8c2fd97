// Reads arbitrary bytes as the definition text of a model (the run-time
// form scripts give) and applies it to a model of every mesh flag: at the
// build, then twice again. Re-applying must leave the model as the first
// build left it.
#include "engine3d/core/PolyData.h"
#include "engine3d/core/VuzaEXReader.h"
#include "fuzz/Engine3DFuzz.h"
#include "tools/model/POLSamples.h"

#include <cstdlib>

namespace {

const engine3dfuzz::Bytes& ModelImage()
{
    // Made once and reused by every input. Each added object is a copy of the sample's first one,
    // so the copies differ from it only in name.
    static const engine3dfuzz::Bytes image = [] {
        sealengine::SPOLFile file = modeltool::MakeSampleModel(4);
        for (const char* name : {"(both)", "(alpha)(sprite)", "collision", "ground"}) {
            file.objects.push_back(file.objects[0]);
            file.objects.back().name = name;
        }
        return sealengine::WritePOLFile(file, 1.0f);
    }();
    return image;
}

// Triangle counts are kept per mesh, in mesh order, so triangles that move from one mesh to
// another show even when the total stays the same.
struct SShape {
    std::vector<std::size_t> triangles;
    std::size_t normals = 0;
    std::int32_t polygons = 0;
    std::size_t motions = 0;
};

SShape ShapeOf(const sealengine::CPolyData& data)
{
    SShape shape;
    for (const auto& mesh : data.GetMeshes())
        shape.triangles.push_back(mesh->triangles.size());
    shape.normals = data.GetNormals().size();
    shape.polygons = data.GetPolygonCount();
    shape.motions = data.GetMotionEntries().size();
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    // Called only for the components it creates; the manager it returns is dropped at once.
    static const bool components = [] {
        engine3dfuzz::MakeManager({}, false);
        return true;
    }();
    (void)components;
    auto* reader = new sealengine::CVuzaEXReader;
    reader->AddFromText("chara\\hero", std::string(reinterpret_cast<const char*>(data), size));
    // The name must match the one the text was added under. The reader is released only after the
    // last use of the tree.
    const sealengine::SEXTree tree = reader->FindTree("chara\\hero");
    const engine3dfuzz::Bytes& image = ModelImage();
    auto* model = new sealengine::CPolyData("chara\\hero", nullptr, nullptr);
    if (model->Build(image.data(), static_cast<int>(image.size()), tree.tree, "chara\\hero\\hero.pol", nullptr,
                     nullptr, nullptr, false)) {
        const SShape built = ShapeOf(*model);
        // Both rounds compare with the first build, not with the round before. If each call added
        // one motion entry to a model built with two, round 0 would find three and abort.
        for (int round = 0; round < 2; ++round) {
            model->ReapplyDefinitions(tree.tree);
            const SShape again = ShapeOf(*model);
            if (again.triangles != built.triangles || again.polygons != built.polygons ||
                again.motions != built.motions)
                std::abort();
        }
        model->Dump();
    }
    model->Release();
    reader->Release();
    engine3dfuzz::ForgetBoxes();
    return 0;
}
