/*
 * Checks how plain lists of positions and colours become a model. The first test takes the bytes
 * WritePolygonMeshObject makes, looks for the colour data at its exact offset, then wraps the same
 * bytes as a one-object POL file and reads them back with CPOLReader. The second goes through the
 * manager's CreatePolyDataFromTriangles, without and with a collision mesh, and compares the
 * triangles of the two meshes.
 */
#include "engine3d/core/POLReader.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "tests/engine3d/core/PolyDataFixture.h"

#include <algorithm>

namespace {

using namespace engine3dtest;
using namespace sealengine;

class PolyDataFromTriangles : public CPolyDataFixture {};

std::vector<math3d::SFloat4> Colours(std::size_t count)
{
    return std::vector<math3d::SFloat4>(count, math3d::SFloat4{1.0f, 0.5f, 0.0f, 1.0f});
}

TEST_F(PolyDataFromTriangles, TheObjectEntryHoldsTheTriangles)
{
    // Seven positions make two triangles, 7 / 3 rounded down: one with an area, one collapsed to a
    // point, and a last position left over.
    const std::vector<math3d::S3D> positions = {
        {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {5, 5, 5}};
    fileimage::CFileImageMaker maker;
    WritePolygonMeshObject(maker, "mainmesh", positions, Colours(7));
    const Bytes& image = maker.GetImage();
    // The colour (1, 0.5, 0, 1) little-endian, seven times.
    const Bytes colour = {0x00, 0x7F, 0xFF, 0xFF};
    const auto first = std::search(image.begin(), image.end(), colour.begin(), colour.end());
    ASSERT_NE(first, image.end());
    // The 9 is the eight letters of mainmesh and one more byte, and 7 * 14 is one 14-byte record
    // for each position, the leftover one included. A change in the size of a record moves the
    // colours and fails here.
    EXPECT_EQ(first - image.begin(), 4 + 9 + 4 + 4 + 7 * 14 + 4 + 24 + 4 + 4 + 4);

    // As a whole file: the seventh position has its colour but no face.
    fileimage::CFileImageMaker file;
    WritePOLHeader(file, 4);
    WritePOLMaterials(file, 4, {});
    file.WriteInt32(1);
    file.WriteBytes(image.data(), static_cast<int>(image.size()));
    file.WriteInt32(0);
    CPOLReader reader;
    ASSERT_TRUE(reader.Read(file.GetData(), file.GetSize()));
    const SPOLObject& object = reader.GetObjects().at(0);
    EXPECT_EQ(object.vertices.size(), 7u);
    ASSERT_EQ(object.faces.size(), 2u);
    const SPOLFace& face = object.faces[0];
    EXPECT_EQ(face.vertices, (SPOLTriple{0, 1, 2}));
    // The half channel is cut, not rounded: 0.5 * 255 = 127.5 gives 0x7F.
    EXPECT_EQ(face.colours[2], 0xFFFF7F00u);
    // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so the stored normal
    // points the opposite way.
    for (const math3d::S3D& normal : face.normals) {
        EXPECT_EQ(normal.x, 0.0f);
        EXPECT_EQ(normal.z, -1.0f);
    }
    // Three equal positions have no normal.
    EXPECT_EQ(object.faces[1].normals[0].x, 0.0f);
    EXPECT_EQ(object.faces[1].normals[0].y, 0.0f);
    EXPECT_EQ(object.faces[1].normals[0].z, 0.0f);
}

TEST_F(PolyDataFromTriangles, TheManagerBuildsAnUncachedModel)
{
    CModelResourceManager& manager = MakeManager(false);
    const std::vector<math3d::S3D> positions = {
        {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {9, 9, 9}};
    // Positions and colours must match in number: six against five gives no model.
    EXPECT_FALSE(manager.CreatePolyDataFromTriangles(std::vector<math3d::S3D>(6), Colours(5), false));

    const auto plain = manager.CreatePolyDataFromTriangles(positions, Colours(7), false);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->GetKey().empty());
    EXPECT_FALSE(plain->HasCollisionMesh());
    EXPECT_EQ(plain->GetPolygonCount(), 2);
    EXPECT_EQ(plain->GetVertices().size(), 7u);
    EXPECT_NEAR(plain->GetVertices()[4].position.x, 1.0f, 1e-6f);

    const auto both = manager.CreatePolyDataFromTriangles(positions, Colours(7), true);
    ASSERT_TRUE(both);
    ASSERT_TRUE(both->HasCollisionMesh());
    std::vector<STriangleCorners> main;
    std::vector<STriangleCorners> collision;
    ASSERT_TRUE(both->GetTriangles(both->SelectMeshes(&CPolyMesh::IsCollision), collision));
    for (const auto& mesh : both->GetMeshes()) {
        if (mesh->name == "mainmesh") {
            ASSERT_TRUE(both->GetTriangles({mesh.get()}, main));
        }
    }
    ASSERT_EQ(main.size(), 2u);
    ASSERT_EQ(collision.size(), main.size());
    for (std::size_t t = 0; t < main.size(); ++t) {
        // Corner c is compared with corner c, so the collision mesh must keep the order of the
        // corners as well as their places.
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(main[t][c].x, collision[t][c].x);
            EXPECT_EQ(main[t][c].y, collision[t][c].y);
            EXPECT_EQ(main[t][c].z, collision[t][c].z);
        }
    }
    // No positions at all: two empty objects build an empty model.
    const auto empty = manager.CreatePolyDataFromTriangles({}, {}, true);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetPolygonCount(), 0);
}

} // namespace
