/*
 * Makes model files with the merel-model tool and reads them back with the engine's own readers:
 * compressed containers, light blocks, POL models, motions and bone files. Each test writes its
 * input into a temporary folder, runs one subcommand, checks selected values and, except for the
 * container test, goes on to inputs that must end with status 1. Where the reader changes a value,
 * such as a weight or a unit, the expected number is the changed one.
 */
#include "engine3d/core/BONFile.h"
#include "engine3d/core/LightParamList.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/POLReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/nutria/ZlibCodec.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<std::uint8_t> BytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ModelTool, AContainerHoldsTheFileAsOneStream)
{
    testsupport::CTempFolder folder;
    const std::string asset(5000, 'm');
    folder.WriteHostFile("hero.pol", asset);
    ASSERT_EQ(testsupport::RunTool("merel-model", {"zlb", folder.HostPath("hero.pol"), folder.HostPath("hero.zlb")}), 0);
    const std::vector<std::uint8_t> bytes = BytesOf(folder.ReadHostFile("hero.zlb"));
    // The header takes 16 bytes; this check comes first because the copy and the subtraction below
    // rely on it.
    ASSERT_GT(bytes.size(), 16u);
    std::int32_t words[3];
    std::memcpy(words, bytes.data() + 4, 12);
    // Read as a C string, so the fourth byte must be 0 for this to equal "ZLB".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "ZLB");
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 5000);
    // The last header word is the packed size, which is everything after the header.
    EXPECT_EQ(static_cast<std::size_t>(words[2]), bytes.size() - 16);
    std::vector<std::uint8_t> inflated;
    ASSERT_TRUE(InflateChecked(bytes.data() + 16, bytes.size() - 16, 5000, 5000, "the model", EShortStream::ZeroFilled, inflated) ==
                EInflated::Inflated);
    EXPECT_EQ(std::string(inflated.begin(), inflated.end()), asset);
}

TEST(ModelTool, ALightBlockTakesValuesByIndex)
{
    testsupport::CTempFolder folder;
    ASSERT_EQ(testsupport::RunTool("merel-model", {"litp", folder.HostPath("sun.litp"), "23=90", "0=0.5"}), 0);
    const std::vector<std::uint8_t> bytes = BytesOf(folder.ReadHostFile("sun.litp"));
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(sealengine::formats::kLitpBlockSize));
    fileimage::CFileImageAnalyser analyser(bytes.data(), bytes.data() + bytes.size());
    sealengine::CLightParamList block;
    ASSERT_TRUE(block.Read(analyser));
    EXPECT_EQ(block.Get(23), 90.0f);
    EXPECT_EQ(block.Get(0), 0.5f);
    // Index 2 was not given on the command line, so it shows the default the tool fills in.
    EXPECT_EQ(block.Get(2), 0.22f);
    // In turn: an index out of range, an index that is no number, no value, no index, and text
    // after the number.
    for (const char* bad : {"41=1", "x=1", "3=", "=2", "3=1.5q"})
        EXPECT_EQ(testsupport::RunTool("merel-model", {"litp", folder.HostPath("bad.litp"), bad}, "", "/dev/null"), 1)
            << bad;
    EXPECT_EQ(testsupport::RunTool("merel-model", {"zlb", folder.HostPath("missing"), folder.HostPath("out")}, "",
                                   "/dev/null"),
              1);
}

TEST(ModelTool, APOLModelComesFromItsDescription)
{
    testsupport::CTempFolder folder;
    folder.WriteHostFile("hero.txt", "version 1   # old\n"
                                     "material body\ntexture 1 body.png\nmaterial face multi\n>material eye\n"
                                     "object mesh 1\nvertex 0 0 0 1:1.0\nvertex 10 0 0 1:0.25 2:0.25\n"
                                     "vertex 0 -2 10 2:1\nuv 0 0\nuv 1 1\nuv2 0.5 0.5\ncolour 0xFF102030\n"
                                     "face 0 1 2 uv 0 1 1 normal 0 1 0 0 1 0 0 1 0 sub 1\n"
                                     "nested inner 0\nvertex 100 0 0\n"
                                     "bone (Root) 1 -1 0 0 0\nbone arm 2 1 5 0 0 0 0 0.5 0.75\n");
    ASSERT_EQ(testsupport::RunTool("merel-model", {"pol", folder.HostPath("hero.txt"), folder.HostPath("hero.pol")}),
              0);
    const std::vector<std::uint8_t> bytes = BytesOf(folder.ReadHostFile("hero.pol"));
    sealengine::CPOLReader reader;
    ASSERT_TRUE(reader.Read(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(reader.GetVersion(), 1);
    ASSERT_EQ(reader.GetMaterials().size(), 2u);
    EXPECT_EQ(reader.GetMaterials()[0].textures.at(0).name, "body.png");
    // The ">" makes eye a child of face, the material before it, so there are two top materials
    // and not three.
    EXPECT_EQ(reader.GetMaterials()[1].children.at(0).name, "eye");
    ASSERT_EQ(reader.GetObjects().size(), 1u);
    const sealengine::SPOLObject& mesh = reader.GetObjects()[0];
    EXPECT_TRUE(mesh.hasUVSet2);
    // Weights are scaled to a sum of 1: 0.25 / (0.25 + 0.25) = 0.5.
    EXPECT_EQ(mesh.vertices[1].weights.at(1).weight, 0.5f);
    EXPECT_EQ(mesh.faces.at(0).colours[0], 0xFF102030u);
    EXPECT_EQ(mesh.faces[0].uv1, (sealengine::SPOLTriple{0, 1, 1}));
    EXPECT_EQ(mesh.faces[0].subMaterial, 1);
    // The nested object counts too: its vertex at 100 gives 100 * 100 = 10000, while the outer
    // mesh reaches only 4 + 100 = 104.
    EXPECT_EQ(reader.GetMaxSquaredRadius(), 10000.0f);
    // The description gives the parent by its bone number, 1; the reader turns that into the
    // position in the list, 0.
    EXPECT_EQ(reader.GetBones().at(1).parentIndex, 0);
    EXPECT_EQ(reader.GetBones()[1].rotation.w, 0.75f);

    // In turn: a face before an object, a vertex with two coordinates, a version that is no
    // number, a child material without a parent, a normal cut short, and an unknown word.
    for (const char* bad : {"face 0 1 2\n", "object x 0\nvertex 1 2\n", "version four\n", ">material orphan\n",
                            "object x 0\nface 0 1 2 normal 1 2\n", "wobble\n"}) {
        folder.WriteHostFile("bad.txt", bad);
        EXPECT_EQ(testsupport::RunTool("merel-model", {"pol", folder.HostPath("bad.txt"), folder.HostPath("bad.pol")},
                                       "", "/dev/null"),
                  1)
            << bad;
    }
}

TEST(ModelTool, MotionsAndBoneFilesComeFromTheirDescriptions)
{
    testsupport::CTempFolder folder;
    folder.WriteHostFile("walk.txt", "frames 2\nbone root 1 -1\nkey 0 0 0\nkey 0 10 0 0 0 0.6 0.8\n"
                                     "bone arm 2 1\nkey 1 2 3\nkey 4 5 6\n");
    ASSERT_EQ(testsupport::RunTool("merel-model", {"mot", folder.HostPath("walk.txt"), folder.HostPath("walk.mot")}),
              0);
    const std::vector<std::uint8_t> motion = BytesOf(folder.ReadHostFile("walk.mot"));
    // The keys the engine does not read are there, as zeros.
    EXPECT_EQ(motion.size(), 16u + 2 * (5 + 8 + 2 * 44) - 1);
    auto* data = new sealengine::CMotionData("hero/walk", nullptr);
    ASSERT_TRUE(data->Load(motion.data(), static_cast<int>(motion.size()), nullptr));
    ASSERT_EQ(data->GetBones().size(), 2u);
    EXPECT_EQ(data->GetBones()[1].parentIndex, 0);
    // A key has three position numbers and may have four more for the rotation, with w last.
    EXPECT_EQ(data->GetBones()[0].keys[1].rotation.w, 0.8f);
    // Positions are written in inches and loaded in metres.
    EXPECT_EQ(data->GetBones()[1].keys[1].position.z, 6.0f * sealengine::formats::kInchesToMetres);
    // The object is given up through Release() and not with delete.
    data->Release();

    folder.WriteHostFile("hero.txt", "bone 0 -180 -180 -180 180 180 180 0.5 1 0.2\n"
                                     "bone 1 -30 -30 -30 30 30 30 0.25 2 0.5\nshape 0 0 0.5 0 0 0 0 0.3 1 5 2 5\n");
    ASSERT_EQ(testsupport::RunTool("merel-model", {"bon", folder.HostPath("hero.txt"), folder.HostPath("hero.bone")}),
              0);
    const std::vector<std::uint8_t> bon = BytesOf(folder.ReadHostFile("hero.bone"));
    std::vector<sealengine::SBonePhysics> bones;
    std::vector<sealengine::SSkeletonShape> shapes;
    // The 2 is the number of bones, matching the two bone lines of the description.
    ASSERT_TRUE(sealengine::ReadBONFile(bon.data(), static_cast<int>(bon.size()), 2, bones, shapes));
    EXPECT_TRUE(bones[1].enabled);
    EXPECT_EQ(bones[1].maxAngles.y, 30.0f);
    EXPECT_EQ(bones[1].pushFactor, 0.5f);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].radius, 0.3f);
    // The indices are the last two numbers of the shape line.
    EXPECT_EQ(shapes[0].indices, (std::vector<std::int32_t>{2, 5}));

    // The motion cases are a key before its bone, a bone without a parent, and a key of four
    // numbers, which is neither a position alone nor one with a rotation. The bone file cases are
    // a line too short, an index that is no number, and an unknown word.
    for (const auto& [command, bad] : std::initializer_list<std::pair<const char*, const char*>>{
             {"mot", "key 1 2 3\n"}, {"mot", "bone a 1\n"}, {"mot", "bone a 1 -1\nkey 1 2 3 4\n"},
             {"bon", "bone 1 2 3\n"}, {"bon", "shape 0 0 0 0 0 0 0 0.3 1 x\n"}, {"bon", "wobble\n"}}) {
        folder.WriteHostFile("bad.txt", bad);
        EXPECT_EQ(testsupport::RunTool("merel-model", {command, folder.HostPath("bad.txt"), folder.HostPath("bad.out")},
                                       "", "/dev/null"),
                  1)
            << bad;
    }
}

} // namespace
