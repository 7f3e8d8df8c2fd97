/*
 * Builds small models in code, with fixed values that make results predictable. AddFace is the
 * building block of the atlas and ground models, while MakeSampleModel sets up its vertices and
 * faces by hand and MakeTexturedModel extends that model. Objects name their material by its place
 * in the file's list, so the two must be kept in step.
 */
#include "tools/model/POLSamples.h"

namespace modeltool {

using namespace sealengine;

void AddFace(SPOLFileObject& object, const math3d::S3D& a, const math3d::S3D& b, const math3d::S3D& c)
{
    // Taken before the corners are added, so the face points at its own three vertices: a second
    // call on an empty object uses 3, 4 and 5. Corners are not shared between faces.
    const auto first = static_cast<std::int32_t>(object.vertices.size());
    SPOLFileFace face;
    for (const math3d::S3D& p : {a, b, c}) {
        SPOLVertex vertex;
        vertex.position = p;
        object.vertices.push_back(vertex);
    }
    face.vertices = {first, first + 1, first + 2};
    // The normals point up along y whatever plane the corners lie in.
    face.normals.fill({0.0f, 1.0f, 0.0f});
    object.faces.push_back(face);
}

SPOLFile MakeSampleModel(std::int32_t version)
{
    SPOLFile file;
    file.version = version;
    SPOLMaterial body{"body", false, {}, {}};
    SPOLMaterial face{"face", true, {}, {}};
    // The children must be set before face is copied into the list below; later changes would not
    // reach the file.
    face.children = {SPOLMaterial{"eye", false, {}, {}}, SPOLMaterial{"mouth", false, {}, {}}};
    file.materials = {body, face};

    SPOLFileObject mesh;
    mesh.name = "mesh";
    mesh.material = 1;
    const math3d::S3D corners[] = {{0, 2, 0}, {10, 3, 0}, {10, 1, 10}, {0, 4, 10}};
    for (int i = 0; i < 4; ++i) {
        SPOLVertex vertex;
        vertex.position = corners[i];
        // Weights name bones by id, 10 and 20 below, not by position in the list. They add up to
        // 1, and the last corner hangs on bone 20 alone.
        vertex.weights = {{10, 0.75f, -1}, {20, 0.25f, -1}};
        if (i == 3)
            vertex.weights = {{20, 1.0f, -1}};
        mesh.vertices.push_back(vertex);
        mesh.uv1.push_back({0.25f * static_cast<float>(i), -0.5f});
        // The colours step evenly under full alpha: i = 3 gives 0x102030 x 4 = 0x4080C0, stored as
        // 0xFF4080C0.
        mesh.colours.push_back(0xFF000000u | 0x102030u * static_cast<std::uint32_t>(i + 1));
    }
    SPOLFileFace first;
    first.vertices = {0, 1, 2};
    first.uv1 = {0, 1, 2};
    first.colours = {0, 1, 2};
    first.normals = {{{0, 1, 0}, {0, 1, 0}, {0, 0.5f, 0.5f}}};
    first.subMaterial = 1;
    SPOLFileFace second;
    second.vertices = {0, 2, 3};
    second.uv1 = {0, 2, 3};
    second.colours = {0, 2, 3};
    // Normals belong to a face's corner, not to the vertex: vertex 2 has (0, 0.5, 0.5) in the
    // first face and (1, 0, 0) here.
    second.normals = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    mesh.faces = {first, second};
    file.objects = {mesh};

    SPOLBone root;
    root.name = "(Root)";
    root.boneId = 10;
    root.parentId = -1;
    root.position = {0, 10, 0};
    SPOLBone arm;
    arm.name = "arm";
    arm.boneId = 20;
    arm.parentId = 10;
    arm.position = {5, 10, 0};
    arm.rotation = {0, 0.5f, 0, 0.75f};
    file.bones = {root, arm};
    return file;
}

SPOLFile MakeTexturedModel()
{
    SPOLFile file = MakeSampleModel(4);
    file.materials[0].textures = {{"body.png", kPOLColourTexture, 1.0f, 1.0f}, {"light.png", kPOLLightMap, 1.0f, 1.0f}};
    file.materials[1].children[0].textures = {{"normal.png", kPOLNormalTexture, 1.0f, 1.0f}};
    // The copy keeps the geometry and weights of the mesh; its name and material are changed
    // below.
    file.objects.push_back(file.objects[0]);
    file.objects[1].name = "body";
    file.objects[1].material = 0;
    return file;
}

SPOLFile MakeAtlasModel(int count)
{
    SPOLFile file;
    for (int i = 0; i < count; ++i) {
        const std::string name = "atlas" + std::to_string(i);
        file.materials.push_back(SPOLMaterial{name, false, {{name + ".png", kPOLColourTexture, 1.0f, 1.0f}}, {}});
        SPOLFileObject object;
        object.name = "o" + std::to_string(i);
        object.material = i;
        object.uv1 = {{0.25f, -0.75f}, {0.75f, -0.75f}, {0.25f, -0.25f}};
        const auto x = static_cast<float>(i);
        // Each triangle sits one unit further along x, so the objects do not overlap. The three
        // uv1 entries set above match its corners in order.
        AddFace(object, {x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1});
        object.faces.back().uv1 = {0, 1, 2};
        file.objects.push_back(object);
    }
    return file;
}

SPOLFile MakeGroundModel(int columns, int rows)
{
    SPOLFile file;
    file.materials = {SPOLMaterial{"ground", false, {}, {}}};
    SPOLFileObject ground;
    ground.name = "ground";
    ground.uv1 = {{0.5f, 0.5f}};
    // Each cell is a unit square of two triangles with six vertices of their own, so 3 columns by
    // 2 rows give 12 faces and 36 vertices. Zero columns or rows leave an object without faces.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto x = static_cast<float>(column);
            const auto z = static_cast<float>(row);
            // Corner order as the file keeps it: the engine reverses it.
            AddFace(ground, {x, 0, z}, {x + 1, 0, z}, {x, 0, z + 1});
            AddFace(ground, {x + 1, 0, z}, {x + 1, 0, z + 1}, {x, 0, z + 1});
        }
    }
    file.objects = {ground};
    return file;
}

} // namespace modeltool
