/*
 * Builds the starting inputs for three fuzz targets out of small, fixed data. SmallPng,
 * SeedTimeLine and SeedEmitter make the parts, WholeFlat and PlayingFlat assemble them into Flats
 * through a CFlatWriter, and MakeFlatSeeds names the results. Playback seeds get a run of action
 * bytes in front, and bare payloads get a version byte. The prefix up to the slash in a seed's
 * name is the target it belongs to.
 */
#include "tools/flat/FlatSeeds.h"

#include "graphics/surfacefactory/Surface.h"
#include "parts/flat/FlatFormat.h"
#include "tools/cg/CGWriters.h"
#include "tools/flat/FlatEmitterSeeds.h"
#include "tools/flat/FlatWriter.h"

namespace flattool {

namespace {

namespace ff = partsengine::flatformat;

// Draws a 4 by 4 picture whose pixels all differ, with alpha falling from 255 in the left column
// to 207 in the right one.
Bytes SmallPng()
{
    ISurface* surface = surfacefactory::CreateSurface(4, 4, true, true);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            p[0] = std::uint8_t(x * 60);
            p[1] = std::uint8_t(y * 60);
            p[2] = 128;
            p[3] = std::uint8_t(255 - x * 16);
        }
    }
    Bytes png = cgtool::WritePNG(surface, 6, 8);
    // The encoded bytes are in their own vector by now, so the surface can go.
    surface->Release();
    return png;
}

STimeLine SeedTimeLine()
{
    SLayer graphic;
    graphic.name = "g";
    graphic.item = "tex";
    graphic.kind = ff::kLayerGraphic;
    graphic.firstFrame = 2;
    graphic.frameCount = 3;
    partsengine::CFlatKeyDataGraphic moved;
    moved.positionX = 12.5f;
    moved.alpha = 128;
    // One key, none and two keys cover the cases that AppendGraphicKeys tells apart, in both its
    // counted and its older form.
    graphic.frames = {{moved}, {}, {moved, moved}};
    SLayer sound;
    sound.name = "s";
    sound.item.append("se"); // appended: GCC 12 takes a two-byte assignment for a read of uninitialised bytes
    sound.kind = ff::kLayerSound;
    sound.frameCount = 10;
    sound.soundFrames = {0, 5};
    SLayer script;
    script.name = "c";
    script.kind = ff::kLayerScript;
    script.frameCount = 10;
    // The second key is spelled out because MakeScriptKey cannot produce a record with tag 9.
    script.scriptKeys = {MakeScriptKey(2, 7, true, "label"), {4, {{9, 0, {}}, {2, 0, {}}}}};
    SLayer other;
    other.kind = 7;
    other.frameCount = 12;
    return {{graphic, sound, script, other}};
}

partsengine::SFlatEmitterValues SeedEmitter()
{
    partsengine::SFlatEmitterValues emitter;
    emitter.particleItem = "tex";
    emitter.particleCount = 10;
    emitter.life = 8;
    emitter.fadeIn = 2;
    emitter.maskImage = "tex";
    return emitter;
}

// The version goes to the header and also to both payload writers, since the entry functions take
// finished bytes and do not convert them. The header comes first because the writer takes its
// version and scrambling from it; the scrambled mark must come before the library, whose names
// depend on it.
Bytes WholeFlat(std::int32_t version, bool large, bool elna)
{
    const Bytes png = SmallPng();
    CFlatWriter writer;
    SHeader header;
    header.version = version;
    header.large = large;
    writer.Header(header);
    if (elna)
        writer.Scrambled();
    writer.Atlases({{png, {{"piece", 0, 0, 2, 2}, {"dir\\piece", 1, 1, 3, 3}}}});
    // The names tie the parts together: "tex" is the item of the graphic layer and the emitter and
    // the picture of the stop motion, and "se" is the item of the sound layer. The last entry has
    // a body of one byte, so three zeros of padding follow it.
    writer.Library({TextureEntry("tex", png, true), SoundEntry("se", {1, 2, 3}),
                    TimeLineEntry("nested", WriteTimeLinePayload(SeedTimeLine(), version)),
                    StopMotionEntry("motion", "tex", 2, 1),
                    EmitterEntry("emitter", WriteEmitterPayload(SeedEmitter(), version)), {"other", 3, {9}, 0}});
    writer.MainTimeLine(SeedTimeLine());
    writer.Chunk("XTRA", {1, 2, 3});
    return writer.GetBytes();
}

// The playback target's input (see fuzz/FlatPlayback): a count, that many
// action bytes (steps, a query, layer switches, replacements, a seek, a
// refresh, textures suspended and resumed, a step), then the Flat.
Bytes WithActions(const Bytes& flat)
{
    // The leading 12 counts the action bytes after it and must change with them, or the Flat would
    // be taken to start at the wrong byte.
    Bytes seed{12, 0x18, 0x18, 0x18, 0x06, 0x0B, 0x0C, 0x15, 0x0A, 0x01, 0x0F, 0x07, 0x18};
    AppendBytes(seed, flat);
    return seed;
}

// A Flat that plays: a CG, a stop motion, a nested time line and one that
// nests itself, a script layer that jumps back and stops, and a sound.
Bytes PlayingFlat()
{
    const Bytes png = SmallPng();
    const auto showing = [](const std::string& item) {
        SLayer layer;
        layer.name = item;
        layer.item = item;
        layer.kind = ff::kLayerGraphic;
        layer.frameCount = 6;
        // Gives each of the six frames one default key, so the item shows throughout the layer.
        layer.frames.assign(6, {partsengine::CFlatKeyDataGraphic()});
        return layer;
    };
    SLayer script;
    script.name = "c";
    script.kind = ff::kLayerScript;
    script.frameCount = 6;
    script.scriptKeys = {MakeScriptKey(3, 1), MakeScriptKey(5, -1, true)};
    SLayer sound;
    sound.name = "s";
    sound.item = "se";
    sound.kind = ff::kLayerSound;
    sound.frameCount = 6;
    sound.soundFrames = {0, 2};
    // The second layer's item is the name under which this time line is entered in the library
    // below, which closes the loop.
    const STimeLine self{{showing("tex"), showing("self")}};
    CFlatWriter writer;
    writer.Header(SHeader());
    // The nested payloads are written at version 15 while the writer uses the version of a default
    // SHeader, so the two have to be the same.
    writer.Library({TextureEntry("tex", png), TextureEntry("tex_01", png), SoundEntry("se", {1, 2, 3}),
                    TimeLineEntry("nested", WriteTimeLinePayload(SeedTimeLine(), 15)),
                    TimeLineEntry("self", WriteTimeLinePayload(self, 15)), StopMotionEntry("motion", "tex", 1, 2)});
    writer.MainTimeLine({{showing("tex"), showing("motion"), showing("nested"), showing("self"), script, sound}});
    return writer.GetBytes();
}

// The version is kept in a single byte, so it must lie between 0 and 255.
Bytes Versioned(std::int32_t version, const Bytes& payload)
{
    Bytes out{static_cast<std::uint8_t>(version)};
    AppendBytes(out, payload);
    return out;
}

} // namespace

std::vector<std::pair<std::string, Bytes>> MakeFlatSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds{
        {"FlatFile/v15", WholeFlat(15, true, false)},
        {"FlatFile/v11_elna", WholeFlat(11, true, true)},
        {"FlatFile/v3_small", WholeFlat(3, false, false)},
        {"FlatFile/v0_small", WholeFlat(0, false, false)},
    };
    // The count is taken before the loop because the body appends to the same vector; testing
    // seeds.size() each time would never end. "FlatFile/v15" yields "FlatPlayback/v15".
    for (std::size_t i = 0, whole = seeds.size(); i < whole; ++i)
        seeds.push_back({"FlatPlayback/" + seeds[i].first.substr(seeds[i].first.find('/') + 1), WithActions(seeds[i].second)});
    seeds.push_back({"FlatPlayback/playing", WithActions(PlayingFlat())});
    // Drawn steps, a seek back and steps again, a hidden step, a layer
    // switched off and on, queueing and hit tests, textures suspended.
    Bytes emitters{24,   0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x22, 0x10, 0x10, 0x10, 0x10, 0x30,
                   0x10, 0x10, 0x03, 0x10, 0x0B, 0x10, 0x0E, 0x0F, 0x10, 0x07, 0x10, 0x2A};
    // The first byte of the list is again the number of actions, 24, to be kept in step with them.
    AppendBytes(emitters, EmitterPlayingFlat());
    seeds.push_back({"FlatPlayback/emitters", emitters});
    for (std::int32_t version : {3, 8, 15}) {
        const std::string v = std::to_string(version);
        seeds.push_back({"FlatPayloads/timeline_v" + v, Versioned(version, WriteTimeLinePayload(SeedTimeLine(), version))});
        seeds.push_back({"FlatPayloads/emitter_v" + v, Versioned(version, WriteEmitterPayload(SeedEmitter(), version))});
    }
    seeds.push_back({"FlatPayloads/stopmotion", Versioned(15, WriteStopMotionPayload("walk", 2, 1))});
    return seeds;
}

} // namespace flattool
