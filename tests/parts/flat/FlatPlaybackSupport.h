#pragma once

#include "graphics/ririduri/Sprite.h"
#include "parts/flat/FlatFormat.h"
#include "parts/sprites/SpriteSurface.h"
#include "tests/parts/flat/FlatTestSupport.h"

#include <string>
#include <vector>

namespace flattest {

using flattool::SLayer;
using flattool::SLibraryEntry;
using flattool::STimeLine;

// A Flat of the newest version: the library, the atlases, the main time
// line.
inline Bytes WriteFlat(const STimeLine& main, const std::vector<SLibraryEntry>& library,
                       const std::vector<flattool::SAtlas>& atlases = {})
{
    flattool::CFlatWriter writer;
    writer.Header(flattool::SHeader());
    if (!library.empty())
        writer.Library(library);
    if (!atlases.empty())
        writer.Atlases(atlases);
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

// A graphic layer with one key a frame whose add red is the frame + 1, so
// that the frame a step drew can be read back from the picture's sprite.
inline SLayer MarkedLayer(const std::string& name, const std::string& item, std::int32_t first, std::int32_t count)
{
    SLayer layer{name, item, partsengine::flatformat::kLayerGraphic, first, count, {}, {}, {}};
    for (std::int32_t frame = first; frame < first + count; ++frame) {
        partsengine::CFlatKeyDataGraphic key;
        key.addRed = frame - first + 1;
        layer.frames.push_back({key});
    }
    return layer;
}

inline SLayer SoundLayer(const std::string& name, const std::string& item, std::vector<std::int32_t> frames,
                         std::int32_t count = 100)
{
    SLayer layer{name, item, partsengine::flatformat::kLayerSound, 0, count, {}, {}, {}};
    layer.soundFrames = std::move(frames);
    return layer;
}

inline SLayer ScriptLayer(const std::string& name, std::vector<flattool::SScriptKey> keys, std::int32_t count = 100)
{
    SLayer layer{name, "", partsengine::flatformat::kLayerScript, 0, count, {}, {}, {}};
    layer.scriptKeys = std::move(keys);
    return layer;
}

// The frame offset + 1 a picture was last drawn with (see MarkedLayer), or
// -1 when it was not drawn since the last reading.
inline int TakeMark(partsengine::CSpriteSurface& picture)
{
    ririduri::CSprite* sprite = picture.GetSprite();
    if (!sprite)
        return -1;
    const int mark = sprite->addColour[0];
    sprite->addColour[0] = 0;
    // Changed behind the picture's back: the next step gives it its state
    // again, even a state the picture held already.
    picture.ForgetApplied();
    return mark - 1;
}

} // namespace flattest
