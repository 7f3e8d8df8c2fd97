// Reads arbitrary bytes as the images of a 3-D texture: a colour image
// (after a 2-byte length) and an alpha map (the rest), each stored loose
// and in the archive, with a first animation frame. Every form is asked
// for, loose and archived: plain, alpha-merged, inverted, normal map, a
// reduced copy at a level the input's first byte picks, and a texture list
// with its frames.
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/GameTextureList.h"
#include "fuzz/Engine3DFuzz.h"

#include <algorithm>

namespace {

void AskEveryForm(sealengine::CModelResourceManager& manager, int level)
{
    const common::CInterfacePtr<ISurface> forms[] = {
        manager.GetTextureSurface("colour.png"),
        manager.GetTextureSurface("alpha.png"),
        manager.GetAlphaMergedSurface("colour.png", "alpha.png", false),
        manager.GetAlphaMergedSurface("colour.png", "alpha.png", true),
        manager.GetNormalMapSurface("colour.png"),
        manager.GetNormalMapSurface("alpha.png"),
    };
    for (const auto& form : forms) {
        engine3dfuzz::Touch(form.Get());
        if (ISurface* reduced = manager.CreateReducedSurface(form.Get(), level)) {
            engine3dfuzz::Touch(reduced);
            reduced->Release();
        }
    }
    sealengine::CGameTextureCache cache(&manager);
    cache.SetReductionLevel(level);
    sealengine::CGameTextureList list;
    list.Load("colour.png", "", cache);
    list.Load("colour.png", "alpha.png", cache);
    for (int i = 0; i < list.GetCount(); ++i)
        engine3dfuzz::Touch(list.GetTexture(i)->GetSurface().Get());
    cache.SetReductionLevel(0);
    manager.SweepCaches();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 1 << 18)
        return 0;
    const int level = data[0] % 12;
    const std::size_t colourSize = std::min<std::size_t>(data[1] | data[2] << 8, size - 3);
    const engine3dfuzz::Bytes colour(data + 3, data + 3 + colourSize);
    const engine3dfuzz::Bytes alpha(data + 3 + colourSize, data + size);

    engine3dfuzz::WriteLoose("colour.png", colour);
    engine3dfuzz::WriteLoose("colour[1].png", colour);
    engine3dfuzz::WriteLoose("alpha.png", alpha);
    engine3dfuzz::WriteLoose("alpha[1].png", alpha);
    const std::vector<obkpack::SPackEntry> archive = {{"colour.png.qnt", colour},
                                                      {"colour[1].png.qnt", colour},
                                                      {"alpha.png.qnt", alpha}};
    for (bool loose : {true, false}) {
        if (auto manager = engine3dfuzz::MakeManager(archive, loose))
            AskEveryForm(*manager, level);
    }
    engine3dfuzz::ForgetBoxes();
    return 0;
}
