/*
 * Builds a small skinned figure entirely in code and packs it into an archive image.
 * MakeFigureModel is the root: two textured panels fixed to the lowest bone and an arm weighted
 * along a chain of three bones. MakeBendMotion takes its bones from that model, and FigureEntries
 * encodes model, definition, bones, motion and optionally the pictures under one folder name.
 * MakeFigureArchive calls it for three models: a whole one, one whose model data is cut short, and
 * one without pictures.
 */
#include "tests/support/FigureModel.h"

#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "foundation/math3d/Quaternion.h"
#include "tests/support/EXDump.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/model/ModelWriter.h"

namespace testsupport::figure {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The distance between neighbouring joints. The mesh, the bind poses and the motion keys all use
// it, so that they agree on where each bone sits.
constexpr float kJoint = 0.5f;
// Tied to several tables: Arm needs kBones + 1 rows of weights, ArmColours one colour for each
// segment, and MakeFigureModel one name for each bone.
constexpr int kBones = 3;
constexpr float kArmHalfWidth = 0.1f;

// 8 x 8, four solid 4 x 4 blocks: top left, top right, bottom left,
// bottom right.
SPicture Blocks(const std::string& name, const std::uint32_t (&colours)[4])
{
    SPicture picture{name, 8, 8, {}};
    // Texels are stored row by row. At x 5, y 2 the index is 0 * 2 + 1 = 1, the top right colour;
    // at x 2, y 6 it is 1 * 2 + 0 = 2, the bottom left.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.texels.push_back(colours[(y / 4) * 2 + x / 4]);
    return picture;
}

Bytes QNT(const SPicture& picture)
{
    CTestSurface surface(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // A texel holds alpha in its top byte, then red, green and blue: 0xFFF01020 is stored
            // as F0, 10, 20, FF.
            const std::uint32_t texel = picture.At(x, y);
            std::uint8_t* p = surface.GetPixelAddress(x, y);
            // Red, green, blue, alpha in memory.
            p[0] = std::uint8_t(texel >> 16);
            p[1] = std::uint8_t(texel >> 8);
            p[2] = std::uint8_t(texel);
            p[3] = std::uint8_t(texel >> 24);
        }
    return cgtool::WriteQNT(&surface);
}

sealengine::SPOLVertex Vertex(float x, float y, std::vector<sealengine::SPOLBoneWeight> weights)
{
    sealengine::SPOLVertex vertex;
    vertex.position = {x, y, 0.0f};
    vertex.weights = std::move(weights);
    return vertex;
}

// The colour is an index into the object's own colour list, and all three corners share it, so the
// face has one flat colour.
sealengine::SPOLFileFace Face(sealengine::SPOLTriple corners, sealengine::SPOLTriple uv, std::int32_t colour)
{
    sealengine::SPOLFileFace face;
    face.vertices = corners;
    face.uv1 = uv;
    face.colours = {colour, colour, colour};
    face.normals.fill({0.0f, 0.0f, -1.0f});
    return face;
}

// A panel hanging below the hip from x0 to x1, its picture spread over it.
// The engine turns a face's corners around, so that the file's top left,
// bottom left, top right faces a camera looking along +z.
sealengine::SPOLFileObject Panel(const std::string& name, std::int32_t material, float x0, float x1)
{
    sealengine::SPOLFileObject panel;
    panel.name = name;
    panel.material = material;
    // Every corner belongs wholly to bone 1, so a panel moves rigidly with the hip and does not
    // bend.
    const std::vector<sealengine::SPOLBoneWeight> hip{{1, 1.0f, -1}};
    const float top = -0.1f;
    const float bottom = -0.6f;
    panel.vertices = {Vertex(x0, top, hip), Vertex(x1, top, hip), Vertex(x0, bottom, hip), Vertex(x1, bottom, hip)};
    // Inside (0, 1) as the engine reads them (the file's v is the engine's
    // less 1), so that the panel may draw from an atlas page.
    panel.uv1 = {{0.01f, -0.99f}, {0.99f, -0.99f}, {0.01f, -0.01f}, {0.99f, -0.01f}};
    panel.colours = {0xFFFFFFFFu};
    // The corners are numbered top left 0, top right 1, bottom left 2, bottom right 3. The two
    // triangles share the diagonal from 1 to 2, and each corner uses the texture coordinate of the
    // same number.
    panel.faces = {Face({0, 2, 1}, {0, 2, 1}, 0), Face({1, 2, 3}, {1, 2, 3}, 0)};
    return panel;
}

// Up the chain, one segment a bone; the corners at a joint are weighted
// half to each of its bones.
sealengine::SPOLFileObject Arm()
{
    sealengine::SPOLFileObject arm;
    arm.name = "arm(nolighting)";
    arm.material = 2;
    const std::vector<std::vector<sealengine::SPOLBoneWeight>> weights{
        {{1, 1.0f, -1}}, {{1, 0.5f, -1}, {2, 0.5f, -1}}, {{2, 0.5f, -1}, {3, 0.5f, -1}}, {{3, 1.0f, -1}}};
    // Three segments need four levels, hence the inclusive bound. Each level adds a left and then
    // a right corner, so level n owns vertices 2n and 2n + 1.
    for (int level = 0; level <= kBones; ++level) {
        const float y = kJoint * float(level);
        arm.vertices.push_back(Vertex(-kArmHalfWidth, y, weights[std::size_t(level)]));
        arm.vertices.push_back(Vertex(kArmHalfWidth, y, weights[std::size_t(level)]));
    }
    arm.uv1 = {{0.5f, -0.5f}};
    arm.colours = ArmColours();
    for (std::int32_t segment = 0; segment < kBones; ++segment) {
        // Segment 1 runs from vertices 2 and 3 up to 4 and 5, which gives the faces 4, 2, 5 and 5,
        // 2, 3.
        const std::int32_t low = 2 * segment;
        const std::int32_t high = low + 2;
        // Wound as the panels' faces are.
        arm.faces.push_back(Face({high, low, high + 1}, {0, 0, 0}, segment));
        arm.faces.push_back(Face({high + 1, low, low + 1}, {0, 0, 0}, segment));
    }
    return arm;
}

obkpack::SPackEntry Zlb(const std::string& name, const Bytes& bytes)
{
    return {name + sealengine::formats::kZlbSuffix, modeltool::WriteZlbContainer(bytes), 0, 0};
}

// Without a backslash rfind gives npos, and adding 1 wraps it to 0, so the whole name is returned.
std::string LastComponent(const std::string& model)
{
    return model.substr(model.rfind('\\') + 1);
}

} // namespace

const std::vector<SPicture>& FigurePictures()
{
    // Built once on the first call, so the returned reference stays good for later callers.
    static const std::vector<SPicture> pictures{
        Blocks("left.png", {0xFFF01020u, 0xFF21E232u, 0xFF4344D4u, 0xFFC5C655u}),
        Blocks("right.png", {0xFFB76678u, 0xFF89A799u, 0xFF6A7B9Au, 0xFF0C5CBCu}),
    };
    return pictures;
}

const std::vector<std::uint32_t>& ArmColours()
{
    static const std::vector<std::uint32_t> colours{0xFFE30D1Du, 0xFF2FCB3Bu, 0xFF3F4FDFu};
    return colours;
}

sealengine::SPOLFile MakeFigureModel()
{
    sealengine::SPOLFile file;
    file.version = 4;
    const std::vector<SPicture>& pictures = FigurePictures();
    // The order matters: the panels and the arm refer to these materials by position, 0, 1 and 2.
    file.materials = {
        sealengine::SPOLMaterial{"left", false, {{pictures[0].name, sealengine::kPOLColourTexture, 1.0f, 1.0f}}, {}},
        sealengine::SPOLMaterial{"right", false, {{pictures[1].name, sealengine::kPOLColourTexture, 1.0f, 1.0f}}, {}},
        sealengine::SPOLMaterial{"arm", false, {}, {}},
    };
    file.objects = {Panel("left(nolighting)", 0, -0.5f, -0.05f), Panel("right(nolighting)", 1, 0.05f, 0.5f), Arm()};
    // A bone's record holds its inverse bind pose: the move from the
    // bone's place back to the origin.
    const char* names[kBones] = {"hip", "waist", "neck"};
    for (int i = 0; i < kBones; ++i) {
        sealengine::SPOLBone bone;
        bone.name = names[i];
        bone.boneId = i + 1;
        // Bone ids start at 1, so the index i is also the id of the bone before: the waist, at
        // index 1 with id 2, has parent 1.
        bone.parentId = i == 0 ? -1 : i;
        // The neck, at index 2, sits at height 1.0 and therefore stores -1.0.
        bone.position = {0.0f, -kJoint * float(i), 0.0f};
        file.bones.push_back(bone);
    }
    return file;
}

modeltool::SMOTFile MakeBendMotion()
{
    const sealengine::SPOLFile model = MakeFigureModel();
    modeltool::SMOTFile motion;
    motion.frameCount = kBendFrames;
    for (const sealengine::SPOLBone& bone : model.bones) {
        modeltool::SMOTBone keys{bone.name, bone.boneId, bone.parentId, {}};
        for (int frame = 0; frame < kBendFrames; ++frame) {
            sealengine::SMotionKey key;
            // Unlike the bind pose, a key's position is relative to the parent: 0 for the hip and
            // one joint length for the others, which again puts the neck at 1.0.
            key.position = {0.0f, bone.parentId < 0 ? 0.0f : kJoint, 0.0f};
            // The waist turns 3 degrees a frame.
            if (bone.name == "waist")
                math3d::EulerDegreesToQuaternion(key.rotation, {0.0f, 0.0f, 3.0f * float(frame)});
            keys.keys.push_back(key);
        }
        motion.bones.push_back(std::move(keys));
    }
    return motion;
}

sealengine::SBONFile MakeFigureBones()
{
    sealengine::SBONFile bones;
    // The entries keep their default values; only their number matches the model's bones.
    bones.bones.resize(kBones);
    return bones;
}

std::string FigureDefinition()
{
    namespace keys = sealengine::keys;
    // The scale is written as a whole number, so a fraction in kFigureScale would be lost. The
    // frame range names its last frame, hence kBendFrames - 1.
    return std::string(keys::kScale) + " = " + std::to_string(int(kFigureScale)) + "\n" + keys::kMotions +
           "\n* bending\n** " + keys::kMotionName + " = \"" + kBendMotion + "\"\n** " + keys::kFrame +
           " = [0, " + std::to_string(kBendFrames - 1) + "]\n";
}

std::vector<obkpack::SPackEntry> FigureEntries(const std::string& model, bool pictures)
{
    // Model and motion are written with the same factor; different ones would pull the joints away
    // from the mesh.
    const float inches = sealengine::formats::kMetresToInches;
    const std::string base = model + "\\" + LastComponent(model);
    const std::string definition = EXByteForm(FigureDefinition());
    // The model file must stay the first entry, because MakeFigureArchive replaces entry 0 to make
    // the broken figure.
    std::vector<obkpack::SPackEntry> entries{
        Zlb(base + ".pol", sealengine::WritePOLFile(MakeFigureModel(), inches)),
        {base + ".txt.ex", Bytes(definition.begin(), definition.end()), 0, 0},
        Zlb(base + ".bone", sealengine::WriteBONFile(MakeFigureBones())),
        Zlb(model + "\\" + kBendMotion + ".mot", modeltool::WriteMOTFile(MakeBendMotion(), inches)),
    };
    // Without them the materials still name their pictures, but the pack holds none for this
    // model.
    if (pictures) {
        for (const SPicture& picture : FigurePictures())
            entries.push_back({model + "\\" + picture.name + ".qnt", QNT(picture), 0, 0});
    }
    return entries;
}

std::vector<std::uint8_t> MakeFigureArchive()
{
    std::vector<obkpack::SPackEntry> entries = FigureEntries(kFigure, true);
    std::vector<obkpack::SPackEntry> broken = FigureEntries(kBroken, true);
    // The POL file cut in the middle of its objects.
    Bytes pol = sealengine::WritePOLFile(MakeFigureModel(), sealengine::formats::kMetresToInches);
    // Cut before Zlb wraps it, so the container itself is well formed and only the model data
    // inside ends early.
    pol.resize(pol.size() / 2);
    broken[0] = Zlb(std::string(kBroken) + "\\" + LastComponent(kBroken) + ".pol", pol);
    entries.insert(entries.end(), broken.begin(), broken.end());
    const std::vector<obkpack::SPackEntry> bare = FigureEntries(kBare, false);
    entries.insert(entries.end(), bare.begin(), bare.end());
    Bytes image;
    std::string error;
    obkpack::BuildOBKImage(entries, obkpack::SPackOptions{}, image, error);
    return image;
}

} // namespace testsupport::figure
