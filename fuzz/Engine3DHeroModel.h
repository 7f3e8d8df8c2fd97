#pragma once

// The model chara\hero of the polygon-data targets: its POL file is the
// input, its textures come from an archive made once ("body.png",
// "light.png", "normal.png" and the atlas model's "atlas0.png" to
// "atlas2.png" in the model's folder).
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/PolyData.h"
#include "fuzz/Engine3DFuzz.h"
#include "tools/cg/CGWriters.h"

#include <memory>

namespace engine3dfuzz {

inline Bytes HeroImage(int width, int height, bool png)
{
    ISurfaceFactory* factory = GetSurfaceFactory();
    ISurface* surface = factory->Create(width, height, 32);
    factory->Release();
    for (int y = 0; y < height; ++y)
        surface->GetPixelAddress(0, y)[0] = static_cast<std::uint8_t>(y);
    Bytes bytes = png ? cgtool::WritePNG(surface, 6, 8) : cgtool::WriteQNT(surface);
    surface->Release();
    return bytes;
}

// Null when the set-up fails.
inline sealengine::CModelResourceManager* HeroManager()
{
    static const std::unique_ptr<sealengine::CModelResourceManager> manager = [] {
        // The first manager makes the components the images need.
        MakeManager({}, false);
        auto made = MakeManager({{"chara\\hero\\body.png.qnt", HeroImage(4, 4, false)},
                                 {"chara\\hero\\light.png.qnt", HeroImage(2, 2, true)},
                                 {"chara\\hero\\normal.png.qnt", HeroImage(4, 2, false)},
                                 {"chara\\hero\\atlas0.png.qnt", HeroImage(8, 8, false)},
                                 {"chara\\hero\\atlas1.png.qnt", HeroImage(4, 8, false)},
                                 {"chara\\hero\\atlas2.png.qnt", HeroImage(2, 2, true)}},
                                false);
        if (made)
            made->SetTextureCache(std::make_unique<sealengine::CGameTextureCache>(made.get()));
        return made;
    }();
    return manager.get();
}

// The input read as the model's POL file, meshes merged when asked; null
// when it does not build. The caller releases it.
inline sealengine::CPolyData* BuildHero(sealengine::CModelResourceManager& manager, const std::uint8_t* data,
                                        std::size_t size, bool merge)
{
    auto* model = new sealengine::CPolyData("chara\\hero", manager.GetTextureCache(), nullptr);
    if (model->Build(data, static_cast<int>(size), nullptr, "chara\\hero\\hero.pol", &manager,
                     manager.GetSurfaceFactory(), manager.GetGraph(), merge))
        return model;
    model->Release();
    return nullptr;
}

} // namespace engine3dfuzz
