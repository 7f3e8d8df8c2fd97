/*
 * Builds models from POL files made in code and checks what the build leaves in CPolyData: how
 * faces are split into meshes and sorted, how corners and normals are converted and shared, and
 * how bones, flags, bounds and the dump come out. A test fills or alters an SPOLFile and passes it
 * to the fixture's Build, which writes it as a loose file and reads it back through the manager.
 * An empty Ref means that the build failed, so it is asserted before the model is looked into.
 */
#include "engine3d/core/Engine3DTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/PolyDataFixture.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

using namespace engine3dtest;
using namespace sealengine;

class PolyData : public CPolyDataFixture {};

// An object of the material whose faces (one each, over new vertices) use
// the sub-materials given.
SPOLFileObject FacesWithSubMaterials(const std::string& name, std::int32_t material,
                                     std::initializer_list<std::int32_t> subMaterials)
{
    SPOLFileObject object;
    object.name = name;
    object.material = material;
    object.uv1 = {{0.5f, 0.5f}};
    float x = 0.0f;
    for (std::int32_t sub : subMaterials) {
        modeltool::AddFace(object, {x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1});
        object.faces.back().subMaterial = sub;
        // A face is one unit wide, so a step of two keeps neighbouring faces apart.
        x += 2.0f;
    }
    return object;
}

// Faces are grouped by object, material and sub-material, so one object can give several meshes,
// while two objects with the same keys stay separate.
TEST_F(PolyData, FacesGoToMeshesByGroupAndSubMaterial)
{
    SPOLFile file = modeltool::MakeSampleModel(4);
    file.bones.clear();
    // The sample's material 1 has two children; a third makes sub-material 2 valid there, while 7
    // stays outside.
    file.materials[1].children.push_back(SPOLMaterial{"nose", false, {}, {}});
    file.objects = {FacesWithSubMaterials("head", 1, {0, 2, 0}), FacesWithSubMaterials("plain", 0, {0, 2, 5}),
                    FacesWithSubMaterials("odd", 1, {7})};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    struct SMesh {
        std::string name;
        std::int32_t material, sub;
        std::size_t triangles;
    };
    // Drawing order: material, then sub-material; a key outside the
    // children becomes 0.
    const SMesh expected[] = {{"plain", 0, 0, 3}, {"head", 1, 0, 2}, {"odd", 1, 0, 1}, {"head", 1, 2, 1}};
    ASSERT_EQ(data->GetMeshes().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const CPolyMesh& mesh = *data->GetMeshes()[i];
        EXPECT_EQ(mesh.name, expected[i].name) << i;
        EXPECT_EQ(mesh.materialNumber, expected[i].material) << i;
        EXPECT_EQ(mesh.subMaterialIndex, expected[i].sub) << i;
        EXPECT_EQ(mesh.triangles.size(), expected[i].triangles) << i;
    }
    EXPECT_EQ(data->GetPolygonCount(), 7);
    // Seven faces over three new vertices each give 21: splitting an object into meshes neither
    // copies nor drops vertices.
    EXPECT_EQ(data->GetVertices().size(), 21u);
}

// The engine holds a face's corners in reverse order, so file corner 2 becomes corner 0 and takes
// its UV, byte and normal along. V is raised by one: -0.75 becomes 0.25.
TEST_F(PolyData, CornersTurnAroundAndVMovesUp)
{
    SPOLFile file = modeltool::MakeSampleModel(3);
    SPOLFileObject& mesh = file.objects[0];
    mesh.uv1[2] = {0.25f, -0.75f};
    mesh.cornerBytes = {7, 9};
    // These are indices into the object's cornerBytes, not the bytes themselves: file corners 0
    // and 1 read 7, file corner 2 reads 9.
    mesh.faces[0].cornerBytes = {0, 0, 1};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // The sample's faces use sub-materials 1 and 0 of a material with two
    // children: two meshes.
    ASSERT_EQ(data->GetMeshes().size(), 2u);
    // Meshes are sorted by sub-material, so the file's first face, which uses sub-material 1, is
    // in the second mesh.
    const SPolyTriangle& triangle = data->GetMeshes()[1]->triangles.at(0);
    EXPECT_EQ(triangle.corners[0].vertexIndex, 2);
    EXPECT_EQ(triangle.corners[1].vertexIndex, 1);
    EXPECT_EQ(triangle.corners[2].vertexIndex, 0);
    EXPECT_EQ(triangle.corners[0].uv1.x, 0.25f);
    EXPECT_EQ(triangle.corners[0].uv1.y, 0.25f);
    EXPECT_EQ(triangle.corners[0].colour, 0xFF306090u);
    EXPECT_EQ(triangle.corners[0].cornerByte, 9);
    EXPECT_EQ(triangle.corners[2].cornerByte, 7);
    const SPolyNormal& normal = data->GetNormals()[static_cast<std::size_t>(triangle.corners[0].normalIndex)];
    EXPECT_EQ(normal.normal.z, 0.5f);
    EXPECT_EQ(normal.vertexIndex, 2);
    EXPECT_EQ(normal.subMaterialKey, 1);
}

// A normal record is reused when the vertex, the sub-material key and the value agree within one
// object. Sharing keeps the count down, and later code can reach the vertex from the record.
TEST_F(PolyData, CornersShareNormalsWithinAnObjectAndKey)
{
    SPOLFile file = modeltool::MakeSampleModel(4);
    file.bones.clear();
    SPOLFileObject mesh;
    mesh.name = "quad";
    mesh.uv1 = {{0.5f, 0.5f}};
    // The four vertices are equal in value, so four records an object also show that sharing goes
    // by vertex index and not by position.
    mesh.vertices.assign(4, SPOLVertex{});
    SPOLFileFace face;
    face.normals.fill({0, 1, 0});
    face.vertices = {0, 1, 2};
    mesh.faces.push_back(face);
    face.vertices = {0, 2, 3};
    // Equal to the first face's as == sees it.
    face.normals[0].x = -0.0f;
    mesh.faces.push_back(face);
    file.objects = {mesh, mesh};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // Vertices 0 and 2 of each object are shared by its two faces: four
    // records an object, none across objects.
    EXPECT_EQ(data->GetNormals().size(), 8u);
    const auto& first = data->GetMeshes()[0]->triangles;
    // Corner 2 is the file's corner 0 in both faces, the one whose x is 0.0 in one and -0.0 in the
    // other. A comparison of bits would give it a second record.
    EXPECT_EQ(first[0].corners[2].normalIndex, first[1].corners[2].normalIndex);
    EXPECT_NE(first[0].corners[2].normalIndex, data->GetMeshes()[1]->triangles[0].corners[2].normalIndex);
}

// Each corner over a vertex of its own: a back face's normal is new unless
// negating it changes nothing.
TEST_F(PolyData, BackFacesShareTheNormalsTheyNegateToEqual)
{
    SPOLFile file = modeltool::MakeSampleModel(4);
    file.bones.clear();
    SPOLFileObject object = FacesWithSubMaterials("quad(both)", 0, {0});
    // Negating this normal only flips the signs of zeros, and 0.0 == -0.0, so the back corner
    // finds the front's record. The other two corners get new ones: 3 + 2 = 5.
    object.faces[0].normals[0] = {0.0f, -0.0f, 0.0f};
    file.objects = {object};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    const auto& triangles = data->GetMeshes().at(0)->triangles;
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(data->GetNormals().size(), 5u);
    // The file's corner 0 is the engine's corner 2 of the front face and,
    // mirrored, corner 1 of the back face.
    EXPECT_EQ(triangles[1].corners[1].normalIndex, triangles[0].corners[2].normalIndex);
    EXPECT_NE(triangles[1].corners[0].normalIndex, triangles[0].corners[0].normalIndex);
}

// A mesh is closed before a face that would take its bone list past 256, and that face opens the
// next mesh with the same name and keys. A face is not divided, so a mesh can stop short of the
// limit.
TEST_F(PolyData, MeshesHoldAtMost256Bones)
{
    SPOLFile file;
    file.materials = {SPOLMaterial{"m", false, {}, {}}};
    SPOLFileObject object = FacesWithSubMaterials("many", 0, {});
    for (std::int32_t face = 0; face < 100; ++face) {
        modeltool::AddFace(object, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
        for (std::int32_t corner = 0; corner < 3; ++corner) {
            const std::int32_t bone = face * 3 + corner;
            // AddFace appends three vertices a face, so vertex number and bone number run together
            // from 0 to 299 and no bone is used by two faces.
            object.vertices[static_cast<std::size_t>(bone)].weights = {{bone, 1.0f, -1}};
            SPOLBone record;
            record.name = FormatString("b%d", bone);
            record.boneId = bone;
            record.parentId = -1;
            file.bones.push_back(record);
        }
    }
    file.objects = {object};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->GetMeshes().size(), 2u);
    // 85 faces bring 255 bones; the 86th would raise them to 258.
    EXPECT_EQ(data->GetMeshes()[0]->triangles.size(), 85u);
    EXPECT_EQ(data->GetMeshes()[0]->bones.size(), 255u);
    EXPECT_EQ(data->GetMeshes()[1]->triangles.size(), 15u);
    // The second mesh lists its own bones from the start: faces 85 to 99 use bones 255 to 299,
    // which are 15 * 3 = 45.
    EXPECT_EQ(data->GetMeshes()[1]->bones.front(), 255);
    EXPECT_EQ(data->GetMeshes()[1]->bones.size(), 45u);
    EXPECT_EQ(data->GetMeshes()[1]->name, "many");
}

// The collision flag needs the whole name to be "collision", while the bracketed marks work
// anywhere in a name and can be combined. Both are case-sensitive: "Collision" and "(ALPHA)" set
// nothing.
TEST_F(PolyData, NamesSetTheMeshFlags)
{
    struct SCase {
        const char* name;
        std::function<bool(const CPolyMesh&)> check;
    };
    const SCase cases[] = {
        {"collision", [](const CPolyMesh& m) { return m.collision; }},
        {"collision2", [](const CPolyMesh& m) { return !m.collision; }},
        {"Collision", [](const CPolyMesh& m) { return !m.collision; }},
        {"a(alpha)(both)", [](const CPolyMesh& m) { return m.alpha && m.doubleSided && m.triangles.size() == 2; }},
        {"(sprite)", [](const CPolyMesh& m) { return m.sprite; }},
        {"(nolighting)(env)", [](const CPolyMesh& m) { return !m.lighting && m.environmentMapping; }},
        {"x(nomakeshadow)", [](const CPolyMesh& m) { return !m.makeShadow && m.shadowDraw; }},
        {"(ALPHA)", [](const CPolyMesh& m) { return !m.alpha && m.lighting && m.makeShadow; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file has no materials although its object names material 0; such a model still
        // builds.
        SPOLFile file;
        file.objects = {FacesWithSubMaterials(c.name, 0, {0})};
        const Ref data = Build(file);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->GetMeshes().size(), 1u);
        EXPECT_TRUE(c.check(*data->GetMeshes()[0]));
        EXPECT_EQ(data->HasCollisionMesh(), std::string(c.name) == "collision");
    }
}

// The root search prefers a bone with "Root" in its name, even one with a parent; without such a
// name a bone without a parent is taken. A model without bones answers 0, which is therefore no
// proof that a bone exists.
TEST_F(PolyData, BonesAndTheirQueries)
{
    struct SCase {
        std::vector<std::pair<std::string, std::int32_t>> bones; // name, parent id (ids count from 1)
        std::int32_t root;
    };
    // Results are positions in the bone list, not ids. In the first case "a(Root)" at 1 beats the
    // parentless "hip" at 0; in the second "Root2" at 2 beats "Root" at 1; in the third "body" at
    // 1 is the one without a parent.
    const SCase cases[] = {
        {{{"hip", -1}, {"a(Root)", 1}}, 1},
        {{{"top", -1}, {"Root", 1}, {"Root2", -1}}, 2},
        {{{"arm", 2}, {"body", -1}}, 1},
        {{}, 0},
    };
    for (const SCase& c : cases) {
        SPOLFile file = modeltool::MakeSampleModel(4);
        file.bones.clear();
        for (std::size_t i = 0; i < c.bones.size(); ++i) {
            SPOLBone bone;
            bone.name = c.bones[i].first;
            bone.boneId = static_cast<std::int32_t>(i) + 1;
            bone.parentId = c.bones[i].second;
            file.bones.push_back(bone);
        }
        // The vertices are tied to id 1, which exists in every case that has bones, so that no
        // weight has to be moved.
        for (SPOLFileObject& object : file.objects) {
            for (SPOLVertex& vertex : object.vertices)
                vertex.weights = {{1, 1.0f, -1}};
        }
        const Ref data = Build(file);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->FindRootBone(), c.root);
    }
    const Ref data = Build(modeltool::MakeSampleModel(4));
    ASSERT_TRUE(data);
    std::string name = "kept";
    std::int32_t parent = 7;
    EXPECT_TRUE(data->GetBoneName(1, name));
    EXPECT_EQ(name, "arm");
    EXPECT_TRUE(data->GetBoneParent(1, parent));
    EXPECT_EQ(parent, 0);
    // The sample has two bones, so 2 and -1 lie just outside on either side. A failed query leaves
    // its output as it was.
    EXPECT_FALSE(data->GetBoneName(2, name));
    EXPECT_FALSE(data->GetBoneParent(-1, parent));
    EXPECT_EQ(name, "arm");
    EXPECT_EQ(parent, 0);
    EXPECT_EQ(data->GetBones()[1].extra, 0.1f);
    EXPECT_EQ(data->GetMeshes()[0]->bones, (std::vector<std::int32_t>{0, 1}));

    // Weights of a file without bones name bone -1.
    SPOLFile boneless = modeltool::MakeSampleModel(4);
    boneless.bones.clear();
    const Ref loose = Build(boneless);
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->GetMeshes()[0]->bones, (std::vector<std::int32_t>{-1}));
}

// A weight of a bone the model does not have goes: the vertex's other
// weights carry it, or the root bone does; one log line names the model.
TEST_F(PolyData, WeightsOfMissingBonesGiveWayToTheOthersOrTheRoot)
{
    struct SCase {
        std::vector<SPOLBoneWeight> weights; // bone ids 1 and 2 exist
        std::vector<std::int32_t> bones;
        std::vector<float> values;
    };
    // Ids 1 and 2 become indices 0 and 1. In the third case the lost 0.5 leaves two weights of
    // 0.25, which grow to 0.5 each so that the sum is 1 again. In the last, two missing bones give
    // one root weight of 1, not two entries. The values are exact in binary, so they can be
    // compared with ==.
    const SCase cases[] = {
        {{{1, 0.75f, -1}, {2, 0.25f, -1}}, {0, 1}, {0.75f, 0.25f}},
        {{{7, 0.5f, -1}, {2, 0.5f, -1}}, {1}, {1.0f}},
        {{{1, 0.25f, -1}, {7, 0.5f, -1}, {2, 0.25f, -1}}, {0, 1}, {0.5f, 0.5f}},
        {{{7, 1.0f, -1}}, {1}, {1.0f}},
        {{{7, 0.5f, -1}, {8, 0.5f, -1}}, {1}, {1.0f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.weights.size());
        SPOLFile file = modeltool::MakeSampleModel(4);
        // "Root", the second bone, is the root the search finds.
        file.bones.clear();
        // The root stands second on purpose of the check: a fallback to index 0 would pick "spine"
        // and show up as a wrong bone.
        for (const auto& [name, id, parent] : {std::tuple{"spine", 1, 2}, std::tuple{"Root", 2, -1}}) {
            SPOLBone bone;
            bone.name = name;
            bone.boneId = id;
            bone.parentId = parent;
            file.bones.push_back(bone);
        }
        for (SPOLFileObject& object : file.objects) {
            for (SPOLVertex& vertex : object.vertices)
                vertex.weights = c.weights;
        }
        // The fixture holds standard error: what it caught so far goes.
        testing::internal::GetCapturedStderr();
        // Google Test allows one capture of standard error at a time, so the running one has to
        // end before this one starts.
        testing::internal::CaptureStderr();
        const Ref data = Build(file);
        const std::string log = testing::internal::GetCapturedStderr();
        // Capturing starts again before the assertions, because a failing ASSERT leaves the test
        // at once and the fixture expects a capture to be running.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(data);
        const SPolyVertex& vertex = data->GetVertices()[0];
        EXPECT_EQ(std::vector<std::int32_t>(vertex.GetBoneIndices().begin(), vertex.GetBoneIndices().end()), c.bones);
        EXPECT_EQ(std::vector<float>(vertex.GetWeights().begin(), vertex.GetWeights().end()), c.values);
        EXPECT_EQ(data->GetMeshes()[0]->bones, c.bones);
        // Many vertices lose weights in one build, and the last case loses two ids, yet the log
        // must hold a single line for the model.
        const bool dropped = std::any_of(c.weights.begin(), c.weights.end(),
                                         [](const SPOLBoneWeight& w) { return w.boneId > 2; });
        // Standard error shows the text in UTF-8: one line naming the model.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), dropped ? 1 : 0) << log;
        EXPECT_EQ(log.find("chara\\hero") != std::string::npos, dropped) << log;
    }
}

TEST_F(PolyData, TheBoundingBoxNeedsVertices)
{
    SPOLFile file = modeltool::MakeSampleModel(4);
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    math3d::S3D low, high;
    ASSERT_TRUE(data->GetBoundingBox(low, high));
    EXPECT_NEAR(low.y, 1.0f, 1e-5f);
    EXPECT_NEAR(high.x, 10.0f, 1e-5f);
    EXPECT_NEAR(high.y, 4.0f, 1e-5f);
    EXPECT_NEAR(data->GetBoundingRadius(), std::sqrt(201.0f), 1e-4f);

    file.objects.clear();
    const Ref empty = Build(file);
    ASSERT_TRUE(empty);
    // The same variable serves as both outputs; its 7 shows that a failed query writes neither.
    math3d::S3D untouched{7, 7, 7};
    EXPECT_FALSE(empty->GetBoundingBox(untouched, untouched));
    EXPECT_EQ(untouched.x, 7.0f);
    EXPECT_EQ(empty->FindRootBone(), 0);

    // A file that does not read builds nothing.
    file.objects = {FacesWithSubMaterials("bad", 0, {0})};
    // The object has vertices 0 to 2, so index 3 is the first one out of range; it makes the whole
    // build fail, not just this face.
    file.objects[0].faces[0].vertices[1] = 3;
    EXPECT_FALSE(Build(file));
}

TEST_F(PolyData, TheDumpListsEveryMesh)
{
    SPOLFile file = modeltool::MakeSampleModel(4);
    file.bones.clear();
    // Pushed last but listed first: its material 0 sorts ahead of the sample's material 1, whose
    // two meshes follow by sub-material.
    file.objects.push_back(FacesWithSubMaterials("(alpha)", 0, {0, 0}));
    file.objects.back().uv1 = {{0.5f, -0.5f}};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // The weights of a file without bones all name bone -1.
    const std::string expected = FormatString(texts::kDumpCounts, 10, 12, 0, 3) + "[  0]" +
                                 FormatString(texts::kDumpMesh, "(alpha)", 0, 0, 0, 1, 0, 0, 0, 2) + "[  1]" +
                                 FormatString(texts::kDumpMesh, "mesh", 0, 1, 0, 0, 0, 1, 1, 1) + "[  2]" +
                                 FormatString(texts::kDumpMesh, "mesh", 0, 1, 1, 0, 0, 1, 1, 1);
    EXPECT_EQ(data->Dump(), expected);
}

} // namespace
