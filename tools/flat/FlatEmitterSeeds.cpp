/*
 * Makes a small Flat in memory, without reading a file, whose six emitters differ in shape,
 * direction, follow mode and path. EmitterPlayingFlat fills a library with pictures, a stop motion
 * and the emitters, gives each emitter a layer in the main time line, and serialises the whole
 * through CFlatWriter. The choices follow from the variant number alone.
 */
#include "tools/flat/FlatEmitterSeeds.h"

#include "graphics/surfacefactory/Surface.h"
#include "parts/flat/FlatFormat.h"
#include "tools/cg/CGWriters.h"
#include "tools/flat/FlatWriter.h"

#include <string>

namespace flattool {

namespace {

namespace ff = partsengine::flatformat;

// Opaque on its right half only, so that a mask sample can miss.
Bytes HalfOpaquePng()
{
    ISurface* surface = surfacefactory::CreateSurface(4, 4, true, true);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            // The largest product is 3 * 60 = 180, so the values fit a byte.
            p[0] = std::uint8_t(x * 60);
            p[1] = 200;
            p[2] = std::uint8_t(y * 60);
            p[3] = x >= 2 ? 255 : 0;
        }
    }
    // The PNG has its own bytes, so the surface can be released right after.
    Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    return png;
}

// Takes remainders of the variant by different divisors, so that the settings change in different
// rhythms. Variant 4 gives the item dot, origin position 5, shape 0, ten particles, direction type
// 4, follow mode 1 and gravity on.
partsengine::SFlatEmitterValues Emitter(std::int32_t variant)
{
    partsengine::SFlatEmitterValues emitter;
    // These names and the mask below must match entries that EmitterPlayingFlat puts in the
    // library.
    emitter.particleItem = variant % 3 == 0 ? "spark" : "dot";
    emitter.originPosition = 1 + variant % 9;
    emitter.emissionShape = variant % 4;
    emitter.shapeSize1 = 0.5f;
    emitter.shapeSize2 = 0.25f;
    emitter.particleCount = 6 + variant;
    emitter.life = 4;
    emitter.scale = {1.0f, 0.5f, 0.5f, 0.25f};
    emitter.scaleX = {1.0f, 0.0f, 1.0f, 0.0f};
    emitter.scaleY = {1.0f, 0.0f, 1.0f, 0.0f};
    emitter.directionType = variant % 6;
    emitter.directionX = 1.0f;
    emitter.directionY = 0.5f;
    emitter.spread = 30.0f;
    emitter.followMode = variant % 3;
    emitter.positionLink = 1 + variant % 2;
    emitter.rotationLink = 1;
    emitter.speed = 2.0f;
    emitter.acceleration = variant % 2 ? -1.0f : 1.0f;
    emitter.extraDistance = 0.5f;
    emitter.extraDistanceExponent = 2.0f;
    emitter.gravity = variant % 2 == 0;
    emitter.mass = 1.0f;
    emitter.airResistance = 0.5f;
    emitter.turnToDirection = true;
    emitter.rotationZ = {0.0f, 45.0f, 90.0f, 45.0f};
    emitter.fadeIn = 1;
    emitter.fadeOut = 2;
    // Close to the top of the 32-bit range: variants up to 15 still fit a signed number.
    emitter.randomSeed = 0x7FFFFFF0 + variant;
    emitter.pathType = variant % 3;
    emitter.targetX = 1.0f;
    emitter.targetY = -1.0f;
    emitter.maskImage = "mask";
    return emitter;
}

} // namespace

Bytes EmitterPlayingFlat()
{
    STimeLine main;
    std::vector<SLibraryEntry> library{TextureEntry("dot", HalfOpaquePng()), TextureEntry("mask", HalfOpaquePng()),
                                       TextureEntry("dot_01", HalfOpaquePng()),
                                       StopMotionEntry("spark", "dot", 1, 1)};
    // Six variants are enough to reach the six direction types and the four shapes.
    for (std::int32_t variant = 0; variant < 6; ++variant) {
        const std::string name = "e" + std::to_string(variant);
        library.push_back(EmitterEntry(name, WriteEmitterPayload(Emitter(variant), 15)));
        SLayer layer;
        layer.name = name;
        layer.item = name;
        layer.kind = ff::kLayerGraphic;
        // The layers start one frame apart, so variant 5 covers frames 5 to 12.
        layer.firstFrame = variant;
        layer.frameCount = 8;
        // Puts in one list of keys for each of the layer's eight frames; the empty one counts too,
        // which keeps the list as long as frameCount.
        for (int i = 0; i < 8; ++i) {
            partsengine::CFlatKeyDataGraphic key;
            // The position moves by 10 a frame, from 0 to 70, while the rotation stays the same
            // within a layer.
            key.positionX = 10.0f * float(i);
            key.rotationZ = 15.0f * float(variant);
            // A frame without a key drops the emitter; the next makes it anew.
            layer.frames.push_back(i == 5 ? std::vector<partsengine::CFlatKeyDataGraphic>()
                                          : std::vector<partsengine::CFlatKeyDataGraphic>{key});
        }
        main.layers.push_back(layer);
    }
    CFlatWriter writer;
    writer.Header(SHeader());
    writer.Library(library);
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

} // namespace flattool
