// Reads arbitrary bytes as the POL file of the model chara\hero, as the
// polygon-data target does, and makes what the card draws of a built
// model: its mesh list, plain and skinned, both buffers on a graph engine
// over the tests' counting device, and the meshes of an object showing it;
// then a static and a skinned object of the model, the skinned one posed
// by a skeleton of one bone too many and then by one that fits.
#include "engine3d/core/SurfaceTextureCache.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/MeshPart.h"
#include "engine3d/scene/MeshSet.h"
#include "engine3d/scene/MotionObject.h"
#include "engine3d/scene/PolyObject.h"
#include "fuzz/Engine3DFakeDevice.h"
#include "fuzz/Engine3DHeroModel.h"

#include <cstdlib>

namespace {

// Every corner names a merged vertex and every slot one of its part's
// palette (or none); the parts follow each other in the index buffer.
void Check(const sealengine::CConstMeshList& list)
{
    const auto vertexCount = static_cast<std::int32_t>(list.GetVertexKeys().size());
    std::int64_t next = 0;
    for (const auto& part : list.GetParts()) {
        if (part->GetStartIndex() != next)
            std::abort();
        next += 3 * static_cast<std::int64_t>(part->GetTriangleCount());
        const int slots = part->GetPalette().GetCount();
        for (const sealengine::SPartTriangle& triangle : part->GetTriangles()) {
            for (std::size_t k = 0; k < 3; ++k) {
                if (triangle.vertices[k] < 0 || triangle.vertices[k] >= vertexCount)
                    std::abort();
                const sealengine::SVertexKey& key = triangle.keys[k];
                for (std::uint8_t s = 0; s < key.slotCount; ++s) {
                    if (key.slots[s] < -1 || key.slots[s] >= slots)
                        std::abort();
                }
            }
        }
    }
}

void Draw(sealengine::CPolyData& model, bool skinned, IGraphEngine& engine)
{
    sealengine::CSurfaceTextureCache textures;
    auto* list = new sealengine::CConstMeshList(model.GetKey(), nullptr);
    if (list->Build(model, skinned, &textures)) {
        Check(*list);
        list->CreateVertexBuffer(model, list->GetMaterials().HasExtraTexture(), skinned, engine);
        list->CreateIndexBuffer(engine);
        sealengine::SObjectDrawState owner;
        sealengine::CMeshSet meshes;
        if (meshes.Build(owner, *list)) {
            meshes.ComputeCentres(model);
            math3d::SMatrix viewProjection;
            math3d::MatrixIdentity(viewProjection);
            meshes.ComputeDepths(viewProjection);
        }
    }
    list->Release();
}

// Both objects ask the manager for the model's list, which its cache keeps
// by the model's name: each gets a list of its own kind, and none outlives
// the input.
void Show(sealengine::CModelResourceManager& manager, sealengine::CPolyData* model, IGraphEngine& engine)
{
    const common::CCountedRef<sealengine::CPolyData> data(model);
    sealengine::CSurfaceTextureCache textures;
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    {
        sealengine::CPolyObject still(&manager, &textures);
        still.GetDrawState().castsShadow = true;
        if (still.Create(data) && still.CreateDevice(engine))
            still.Update(0.5f, identity, 16.0f);
    }
    manager.GetMeshListCache().Purge();
    {
        sealengine::CMotionObject moving(&manager, &textures);
        moving.GetDrawState().castsShadow = true;
        if (moving.Create(data, true) && moving.CreateDevice(engine)) {
            std::vector<math3d::SMatrix> pose(model->GetBones().size() + 1, identity);
            moving.Update(pose, identity, 16.0f, 0.5f, true, engine);
            pose.pop_back();
            moving.Update(pose, identity, 16.0f, 0.5f, true, engine);
        }
    }
    manager.GetMeshListCache().Purge();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The engine's window is the offscreen driver's.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    sealengine::CModelResourceManager* manager = engine3dfuzz::HeroManager();
    engine3dfuzz::SFakeDevice* device = engine3dfuzz::FakeDevice("MerelMeshListFuzz");
    if (!manager || !device)
        return 0;
    if (sealengine::CPolyData* model = engine3dfuzz::BuildHero(*manager, data, size, size % 2 != 0)) {
        Draw(*model, false, *device->engine);
        Draw(*model, true, *device->engine);
        Show(*manager, model, *device->engine);
        model->Release();
    }
    device->Collect();
    engine3dfuzz::ForgetBoxes();
    return 0;
}
