/*
 * Builds a small game archive in memory for instance tests. Helpers make pictures, an effect,
 * bones, motion entries and a room; the models, motions and texts are turned into file bytes,
 * named by archive path and packed into one image. Files of a model share its folder and base
 * name, and the walker's model, bone file and motion entries depend on each other's bone order,
 * names and frame counts.
 */
#include "tests/support/InstanceArchive.h"

#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/POLWriter.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "engine3d/particles/ParticleEffect.h"
#include "tests/support/EXDump.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/model/ModelWriter.h"
#include "tools/model/MotionFiles.h"
#include "tools/model/POLSamples.h"
#include "tools/pack/OBKWriter.h"

#include <string>

namespace testsupport::instancearchive {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The second and third bytes grow by 16 a column and a row, so every pixel differs and a flipped
// or shifted picture shows. Sizes above 16 would wrap and repeat values.
Bytes Picture(int width, int height, std::uint8_t shade, bool png)
{
    CTestSurface surface(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface.GetPixelAddress(x, y);
            p[0] = shade;
            p[1] = static_cast<std::uint8_t>(x * 16);
            p[2] = static_cast<std::uint8_t>(y * 16);
            p[3] = 255;
        }
    }
    return png ? cgtool::WritePNG(&surface, 6, 8) : cgtool::WriteQNT(&surface);
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The suffix is added here, so callers pass the plain name. Entries that carry their own .ex or
// .qnt ending are listed without this wrapper.
obkpack::SPackEntry Zlb(const std::string& name, const Bytes& bytes)
{
    return {name + sealengine::formats::kZlbSuffix, modeltool::WriteZlbContainer(bytes)};
}

Bytes Effect()
{
    sealengine::CParticleEffect effect("e", "e.3de");
    // The object must be inserted before GetObject(0) can be dereferenced.
    effect.InsertNewObject(0);
    sealengine::CParticleEffectObject& object = *effect.GetObject(0);
    object.startSize.value = 0.5f;
    // Clearing first leaves exactly the two keys added below, whatever a new object starts with.
    object.positionKeys.clear();
    object.positionKeys.push_back({});
    object.positionKeys.back().x = 1.0f;
    object.positionKeys.back().y = 2.0f;
    object.positionKeys.back().z = 3.0f;
    object.positionKeys.push_back({});
    object.positionKeys.back().frame = 10;
    object.positionKeys.back().x = -1.0f;
    object.positionKeys.back().z = 4.0f;
    Bytes text;
    effect.WriteText(text);
    return text;
}

sealengine::SBONFile WalkerBones()
{
    sealengine::SBONFile bones;
    // One entry for each bone of the three-bone chain, in its order; the sphere's boneIndex counts
    // in the same list.
    bones.bones.resize(3);
    bones.bones[2].enabled = true;
    bones.bones[2].mass = 2.0f;
    bones.bones[2].damping = 0.25f;
    sealengine::SSkeletonShape sphere;
    sphere.radius = 0.1f;
    sphere.boneIndex = 1;
    bones.shapes.push_back(sphere);
    return bones;
}

std::string WalkerMotions()
{
    namespace keys = sealengine::keys;
    // Writes one motion as a "*" line with its name and "**" lines below it. An empty loop leaves
    // the loop line out instead of writing an empty range.
    const auto entry = [](const std::string& name, const std::string& motion, const std::string& frames,
                          const std::string& loop) {
        std::string text = "* " + name + "\n** " + keys::kMotionName + " = \"" + motion + "\"\n** " + keys::kFrame +
                           " = " + frames + "\n";
        if (!loop.empty())
            text += std::string("** ") + keys::kLoopFrame + " = " + loop + "\n";
        return text;
    };
    // Ranges include their last frame: [0, 30] needs the 31 frames that "walk" is made with, and
    // [0, 5] the 6 of "turn". The quoted motion names must match the .mot file names.
    return std::string(keys::kMotions) + "\n" + entry("walking", "walk", "[0, 30]", "[10, 20]") +
           entry("turning", "turn", "[0, 5]", "");
}

// The ground, and the step beside it half a unit higher.
sealengine::SPOLFile Room()
{
    sealengine::SPOLFile room = modeltool::MakeGroundModel(4, 4);
    // The step's faces go into the ground's own object, so both heights belong to one collision
    // mesh.
    sealengine::SPOLFileObject& floor = room.objects[0];
    floor.name = "collision";
    // Four squares of two triangles each, z = 0 to 3, add 8 faces between x = 4 and x = 5.
    for (float z = 0.0f; z < 4.0f; z += 1.0f) {
        // Wound as the ground's squares are.
        modeltool::AddFace(floor, {4, 0.5f, z}, {5, 0.5f, z}, {4, 0.5f, z + 1});
        // The second triangle shares the diagonal from (5, z) to (4, z + 1) and turns the same
        // way, so both halves face the same side.
        modeltool::AddFace(floor, {5, 0.5f, z}, {5, 0.5f, z + 1}, {4, 0.5f, z + 1});
    }
    return room;
}

} // namespace

std::vector<std::uint8_t> MakeInstanceArchive()
{
    namespace keys = sealengine::keys;
    // Every model and motion is written with this same factor, which keeps bones, keys and
    // vertices in one scale.
    const float inches = sealengine::formats::kMetresToInches;
    sealengine::SPOLFile ground = modeltool::MakeGroundModel(4, 4);
    ground.objects[0].name = "collision";
    // The rule finds its mesh by name, so it must quote the name given to the ground's object just
    // above.
    const std::string groundRules = std::string(keys::kMeshSettings) + "\n* \"collision\"\n** " +
                                    keys::kHeightCollision + " = 1\n";
    const std::string heroSettings =
        std::string(keys::kScale) + " = 2\n" + keys::kOffset + " = [1, 2, 3]\n";
    // Folder and base name repeat, as in chara\hero\hero.pol, and the model's definition text sits
    // beside it under the same name. When adding a model, keep this pattern and add its constant
    // to the header.
    const std::vector<obkpack::SPackEntry> entries{
        Zlb("chara\\hero\\hero.pol", sealengine::WritePOLFile(modeltool::MakeTexturedModel(), inches)),
        {"chara\\hero\\hero.txt.ex", Text(EXByteForm(heroSettings))},
        {"chara\\hero\\body.png.qnt", Picture(8, 8, 200, false)},
        {"chara\\hero\\light.png.qnt", Picture(4, 4, 100, false)},
        {"chara\\hero\\normal.png.qnt", Picture(4, 4, 50, false)},
        Zlb("stage\\ground\\ground.pol", sealengine::WritePOLFile(ground, inches)),
        {"stage\\ground\\ground.txt.ex", Text(EXByteForm(groundRules))},
        Zlb(kLight, modeltool::WriteLitpBlock({{3, 0.5f}, {40, 7.0f}})),
        Zlb("bb\\fire\\fire.png", Picture(4, 4, 255, true)),
        Zlb("bb\\fire\\fire[1].png", Picture(4, 4, 128, true)),
        Zlb("fx\\spark\\spark.3de", Effect()),
        Zlb("chara\\walker\\walker.pol", sealengine::WritePOLFile(modeltool::MakeChainModel(3), inches)),
        Zlb("chara\\walker\\walker.bone", sealengine::WriteBONFile(WalkerBones())),
        {"chara\\walker\\walker.txt.ex", Text(EXByteForm(WalkerMotions()))},
        Zlb("chara\\walker\\walk.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 31), inches)),
        Zlb("chara\\walker\\turn.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 6), inches)),
        Zlb("chara\\walker\\short.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(2, 4), inches)),
        Zlb("stage\\room\\room.pol", sealengine::WritePOLFile(Room(), inches)),
    };
    Bytes image;
    std::string error;
    obkpack::BuildOBKImage(entries, obkpack::SPackOptions{}, image, error);
    return image;
}

} // namespace testsupport::instancearchive
