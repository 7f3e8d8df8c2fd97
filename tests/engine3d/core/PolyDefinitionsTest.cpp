/*
 * Checks how a definition text changes a model: settings of the whole model, rules that pick
 * meshes by name, and motion entries. The fixture parses the text into a node, and Build hands
 * that node to CPolyData along with the POL data. ReapplyDefinitions later puts another node in
 * place of the first on the finished model, which must drop the old settings and back faces before
 * it makes new ones.
 */
#include "engine3d/core/PolyDefinitionKeys.h"
#include "tests/engine3d/core/PolyDataFixture.h"

namespace {

using namespace engine3dtest;
using namespace sealengine;
namespace keys = sealengine::keys;

class PolyDefinitions : public CPolyDataFixture {
protected:
    // The sample model with objects of the names, one face each.
    Ref BuildNamed(std::initializer_list<const char*> names, const std::string& definitions)
    {
        SPOLFile file;
        file.materials = {SPOLMaterial{"m", false, {}, {}}};
        for (const char* name : names) {
            SPOLFileObject object;
            object.name = name;
            object.uv1 = {{0.5f, 0.5f}};
            // The objects lie on top of each other in the plane y = 0, so their names are what
            // tells the meshes apart.
            modeltool::AddFace(object, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
            file.objects.push_back(object);
        }
        return Build(file, definitions);
    }

    // Returns the first mesh of that name. The reference points into the model, so the Ref must
    // outlive it.
    static const CPolyMesh& Mesh(const Ref& data, const std::string& name)
    {
        for (const auto& mesh : data->GetMeshes()) {
            if (mesh->name == name)
                return *mesh;
        }
        // A missing mesh ends the test with an exception that names it, since there is no mesh to
        // refer to.
        throw std::runtime_error("no mesh " + name);
    }
};

TEST_F(PolyDefinitions, TheNodeSetsTheModelAndItsDefaultsHold)
{
    // The node exists but holds no key the model reads, so this covers the defaults with a
    // definition present; the null node below is the other case and makes ReadDefinitions return
    // false.
    const Ref plain = BuildNamed({"mesh"}, "other = 1\n");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetScale(), 1.0f);
    EXPECT_EQ(plain->GetShadowBoneRadius(), 0.1f);
    EXPECT_EQ(plain->GetOffset().y, 0.0f);
    EXPECT_FALSE(Mesh(plain, "mesh").doubleSided);
    EXPECT_FALSE(const_cast<CPolyData&>(*plain).ReadDefinitions(nullptr));

    const Ref set = BuildNamed({"mesh"}, Value(keys::kScale, "2.5") + "\n" + Value(keys::kShadowBoneRadius, "0.5") +
                                             "\n" + Value(keys::kOffset, "[1, 2, 3]") + "\n");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetScale(), 2.5f);
    EXPECT_EQ(set->GetShadowBoneRadius(), 0.5f);
    EXPECT_EQ(set->GetOffset().x, 1.0f);
    EXPECT_EQ(set->GetOffset().z, 3.0f);
}

TEST_F(PolyDefinitions, RulesSetTheMeshesTheyChoose)
{
    struct SCase {
        const char* name;
        std::string text;
        std::function<void(const Ref&)> check;
    };
    // A rule with an empty name applies to every mesh, even without the partial match switch.
    // Without that switch a name has to be equal, and with it "mesh" also picks "a mesh". The
    // rules run in the order of the text.
    const SCase cases[] = {
        {"a partial rule chooses every mesh holding its name",
         Rule("mesh", {Value(keys::kPartialMatch, "1"), Value(keys::kZWrite, "0")}),
         [](const Ref& data) {
             EXPECT_FALSE(Mesh(data, "mesh").zWrite);
             EXPECT_FALSE(Mesh(data, "a mesh").zWrite);
             EXPECT_TRUE(Mesh(data, "other").zWrite);
         }},
        {"an exact rule chooses the mesh of that name", Rule("mesh", {Value(keys::kZWrite, "0")}),
         [](const Ref& data) {
             EXPECT_FALSE(Mesh(data, "mesh").zWrite);
             EXPECT_TRUE(Mesh(data, "a mesh").zWrite);
         }},
        {"additive blending", Rule("", {Value(keys::kBlendMode, std::string("\"") + keys::kAdditive + "\"")}),
         [](const Ref& data) { EXPECT_EQ(Mesh(data, "mesh").blendMode, 1); }},
        {"another blend text", Rule("", {Value(keys::kBlendMode, "\"add\"")}),
         [](const Ref& data) { EXPECT_EQ(Mesh(data, "mesh").blendMode, 0); }},
        {"a short specular colour", Rule("", {Value(keys::kSpecularColour, "[0.5, 0.25]")}),
         [](const Ref& data) {
             const math3d::SFloat4& colour = Mesh(data, "mesh").specularColour;
             EXPECT_EQ(colour.x, 0.5f);
             EXPECT_EQ(colour.y, 0.25f);
             // Two numbers are given for four channels: the missing third is 0 and the missing
             // fourth 1.
             EXPECT_EQ(colour.z, 0.0f);
             EXPECT_EQ(colour.w, 1.0f);
         }},
        {"shadow drawing -1 is off", Rule("", {Value(keys::kShadowDraw, "-1.0")}),
         [](const Ref& data) {
             EXPECT_FALSE(Mesh(data, "mesh").shadowDraw);
             // The number is kept beside the switch it sets, so -1 can still be read after it has
             // turned the flag off.
             EXPECT_EQ(Mesh(data, "mesh").shadowDrawValue, -1.0f);
         }},
        {"shadow drawing 0.5 is on", Rule("", {Value(keys::kShadowDraw, "0.5")}),
         [](const Ref& data) { EXPECT_TRUE(Mesh(data, "mesh").shadowDraw); }},
        {"later rules win", Rule("", {Value(keys::kLighting, "0"), Value(keys::kUVScroll, "[0.5, 2]"),
                                      Value(keys::kParallaxScale, "3.0")}) +
                                   "* other\n** " + Value(keys::kLighting, "1") + "\n",
         [](const Ref& data) {
             // The second rule is one more node under the same heading. It changes the lighting of
             // "other" alone, and the parallax scale of 3 from the first rule stays there, so
             // rules add up key by key.
             EXPECT_FALSE(Mesh(data, "mesh").lighting);
             EXPECT_TRUE(Mesh(data, "other").lighting);
             EXPECT_EQ(Mesh(data, "mesh").uvScroll.y, 2.0f);
             EXPECT_EQ(Mesh(data, "other").parallaxScale, 3.0f);
         }},
        {"a ground rule builds the height grid", Rule("other", {Value(keys::kHeightCollision, "1")}),
         [](const Ref& data) {
             // The height starts at 1 so that the 0 read back must come from the query. The point
             // (0.001, 0.001) is just inside the corner of the triangle, where x + z stays below
             // 1.
             float height = 1.0f;
             EXPECT_TRUE(data->GetHeightGrid().GetHeight(0.001f, 0.001f, height));
             EXPECT_NEAR(height, 0.0f, 1e-6f);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref data = BuildNamed({"mesh", "a mesh", "other"}, c.text);
        ASSERT_TRUE(data);
        c.check(data);
    }
}

// The node's name is the entry's name, and the motion name is a value of its own. An entry without
// a loop range loops over its frames, so "walk" gets 10 to 20; "run" has no frames and keeps 0 to
// 0 although its loop is set.
TEST_F(PolyDefinitions, MotionEntriesTakeTheirFrames)
{
    const std::string text = std::string(keys::kMotions) + "\n* walk\n** " + Value(keys::kMotionName, "\"w\"") +
                             "\n** " + Value(keys::kFrame, "[10, 20]") + "\n* run\n** " +
                             Value(keys::kLoopFrame, "[1, 2]") + "\n";
    const Ref data = BuildNamed({"mesh"}, text);
    ASSERT_TRUE(data);
    const auto& entries = data->GetMotionEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "walk");
    EXPECT_EQ(entries[0].motionName, "w");
    EXPECT_EQ(entries[0].frameEnd, 20.0f);
    EXPECT_EQ(entries[0].loopStart, 10.0f);
    EXPECT_EQ(entries[0].loopEnd, 20.0f);
    EXPECT_EQ(entries[1].frameStart, 0.0f);
    EXPECT_EQ(entries[1].frameEnd, 0.0f);
    EXPECT_EQ(entries[1].loopEnd, 2.0f);
}

// Applying definitions again must give what a fresh build with the new text would give, without a
// trace of the text before.
TEST_F(PolyDefinitions, ReapplyingReplacesTheSettings)
{
    const std::string bothSides = Rule("", {Value(keys::kDoubleSided, "1")});
    // The rule makes both meshes double-sided, although "(both)" already is by its name: each has
    // one front and one back face, four in all, so the two causes do not add up.
    const Ref data =
        BuildNamed({"mesh", "(both)"}, bothSides + keys::kMotions + "\n* old\n" + keys::kOffset + " = [4, 5, 6]\n");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetPolygonCount(), 4);
    const std::size_t normals = data->GetNormals().size();
    CPolyData& model = const_cast<CPolyData&>(*data);
    // The first round starts from the built model, the second from one already reapplied. Back
    // faces that were not removed first would raise the count from 4 with each round.
    for (int round = 0; round < 2; ++round) {
        model.ReapplyDefinitions(Definitions(bothSides + keys::kMotions + "\n* new\n* newer\n"));
        EXPECT_EQ(data->GetPolygonCount(), 4);
        EXPECT_EQ(Mesh(data, "mesh").triangles.size(), 2u);
        // The back faces made again share the negated normals the build made.
        EXPECT_EQ(data->GetNormals().size(), normals);
    }
    ASSERT_EQ(data->GetMotionEntries().size(), 2u);
    EXPECT_EQ(data->GetMotionEntries()[0].name, "new");
    // The new text has no offset, so the [4, 5, 6] of the build returns to the default.
    EXPECT_EQ(data->GetOffset().x, 0.0f);

    // Without the rule only the mesh named for it keeps its back faces; the
    // mirrored copy turns the corners and negates the normal.
    model.ReapplyDefinitions(Definitions("x = 1\n"));
    // "mesh" is down to its front face and "(both)" still has two: 1 + 2 = 3.
    EXPECT_EQ(data->GetPolygonCount(), 3);
    EXPECT_TRUE(data->GetMotionEntries().empty());
    const CPolyMesh& both = Mesh(data, "(both)");
    ASSERT_EQ(both.triangles.size(), 2u);
    // These point into the mesh's triangles and hold until the triangles are changed, as another
    // reapply would do.
    const SPolyCorner* front = both.triangles[0].corners.data();
    const SPolyCorner* back = both.triangles[1].corners.data();
    // The back face takes the front's corners in the order 0, 2, 1: the first stays and the other
    // two swap, which reverses the winding.
    EXPECT_EQ(back[0].vertexIndex, front[0].vertexIndex);
    EXPECT_EQ(back[1].vertexIndex, front[2].vertexIndex);
    EXPECT_EQ(data->GetNormals()[static_cast<std::size_t>(back[1].normalIndex)].normal.y, -1.0f);
}

} // namespace
