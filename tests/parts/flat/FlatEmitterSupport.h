#pragma once

#include "graphics/ririduri/Sprite.h"
#include "parts/flat/FlatEmitterView.h"
#include "parts/flat/FlatLayerGraphicView.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/flat/FlatSpriteView.h"
#include "tests/parts/flat/FlatPlaybackSupport.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace flattest {

using partsengine::CFlatKeyDataGraphic;
using partsengine::SFlatEmitterValues;

// A Flat whose main time line shows the emitter "e" on its one graphic
// layer "fx", one key a frame; the particle picture "dot" is a 4 x 4 PNG
// and "mask" an 8 x 8 PNG opaque only in its lower right quarter.
struct SEmitterFlat {
    SFlatEmitterValues emitter;
    // 60 frames a second, 80 pixels a metre.
    flattool::SHeader header;
    std::int32_t first = 0;
    std::int32_t frames = 60;
    // The key of each covered frame (offset from the first); a default key
    // when unset.
    std::function<CFlatKeyDataGraphic(int)> key;
    // Covered frames (offsets) without a key.
    std::set<int> keyless;
    std::vector<flattool::SLibraryEntry> library;
};

inline Bytes MaskPng()
{
    ISurface* surface = surfacefactory::CreateSurface(8, 8, true, true);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            p[0] = p[1] = p[2] = 200;
            p[3] = x >= 4 && y >= 4 ? 255 : 0;
        }
    }
    Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    return png;
}

inline Bytes WriteEmitterFlat(const SEmitterFlat& spec)
{
    SLayer layer{"fx", "e", partsengine::flatformat::kLayerGraphic, spec.first, spec.frames, {}, {}, {}};
    for (int i = 0; i < spec.frames; ++i)
        layer.frames.push_back(spec.keyless.count(i) ? std::vector<CFlatKeyDataGraphic>()
                                                     : std::vector{spec.key ? spec.key(i) : CFlatKeyDataGraphic()});
    flattool::CFlatWriter writer;
    writer.Header(spec.header);
    std::vector<flattool::SLibraryEntry> library{
        flattool::TextureEntry("dot", PngOf(4, 4)), flattool::TextureEntry("mask", MaskPng()),
        flattool::EmitterEntry("e", flattool::WriteEmitterPayload(spec.emitter, spec.header.version))};
    library.insert(library.end(), spec.library.begin(), spec.library.end());
    writer.Library(library);
    writer.MainTimeLine({{layer}});
    return writer.GetBytes();
}

// An emitter of the particle picture "dot" that keeps each particle still
// at its emission point, scale 1, for the life and count.
inline SFlatEmitterValues PlainEmitter(std::int32_t count, std::int32_t life)
{
    SFlatEmitterValues emitter;
    emitter.particleItem = "dot";
    emitter.originPosition = 1;
    emitter.particleCount = count;
    emitter.life = life;
    emitter.scale = {1, 0, 1, 0};
    emitter.scaleX = {1, 0, 1, 0};
    emitter.scaleY = {1, 0, 1, 0};
    emitter.randomSeed = 7;
    return emitter;
}

// The emitter of the first graphic layer of the root, or null.
inline partsengine::CFlatEmitterView* EmitterOf(const partsengine::CFlatLayerView& view)
{
    const auto& graphics = view.GetGraphicViews();
    return graphics.empty() ? nullptr : graphics.front()->GetEmitterView();
}

// The sprites of the particles shown, in slot order.
inline std::vector<const ririduri::CSprite*> ShownParticles(const partsengine::CFlatLayerView& view)
{
    std::vector<const ririduri::CSprite*> shown;
    const partsengine::CFlatEmitterView* emitter = EmitterOf(view);
    for (int slot = 0; emitter && slot < emitter->GetParticleViewCount(); ++slot) {
        partsengine::CFlatSpriteView& particle = emitter->GetParticleView(slot);
        for (int i = 0; i < particle.GetPictureCount(); ++i) {
            const ririduri::CSprite* sprite = particle.GetPicture(i).GetSprite();
            if (particle.GetPicture(i).IsShown() && sprite && sprite->shown)
                shown.push_back(sprite);
        }
    }
    return shown;
}

} // namespace flattest
