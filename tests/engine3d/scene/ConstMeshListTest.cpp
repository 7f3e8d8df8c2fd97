// A model's drawable mesh list: merged vertices and their bytes, index
// widths, the empty model, missing materials, bones outside the table, the bone
// palettes of its parts and the resource manager's cache of lists.

#include "engine3d/core/PolyMesh.h"
#include "engine3d/scene/MeshVertex.h"
#include "engine3d/scene/SceneTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/scene/MeshListFixture.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace sealengine;
using scenetest::CallLog;
using scenetest::Filtered;

// The inherited helpers do the shared work: Build turns a file into model data, MakeList builds a
// list from it with a flag for the skinned form, and CreateBuffers and LatestBuffer fill the
// buffers and hand back bytes. m_scene logs engine calls, so a test clears the log just before the
// step it checks.
class ConstMeshList : public scenetest::CMeshListFixture {};

SPOLFile OneMaterial()
{
    // Has no objects yet: each test adds its own, with one material for them to refer to.
    SPOLFile file;
    file.materials = {SPOLMaterial{"m", false, {}, {}}};
    return file;
}

// An object of count faces over three new vertices each, in a grid of small
// triangles facing up.
SPOLFileObject Faces(const std::string& name, int count)
{
    // Face k starts at x = k % 200 and z = k / 200, so face 201 starts at (1, 0, 1). The legs are
    // half a unit long and the faces a whole unit apart, so no two faces share a position.
    SPOLFileObject object;
    object.name = name;
    // With a single coordinate pair, the first set cannot tell corners apart.
    object.uv1 = {{0.5f, 0.5f}};
    for (int k = 0; k < count; ++k) {
        const float x = static_cast<float>(k % 200);
        const float z = static_cast<float>(k / 200);
        modeltool::AddFace(object, {x, 0, z}, {x + 0.5f, 0, z}, {x, 0, z + 0.5f});
    }
    return object;
}

// The two cases lie on either side of the switch in index width. 21845 faces of three corners give
// 65535 vertices, numbered 0 to 65534, with 16-bit indices. One vertex more makes the highest
// index 65535, which would still fit in 16 bits, yet the list must already use 32: having an index
// that fits is not enough to stay narrow.
TEST_F(ConstMeshList, SixtyFiveThousandFiveHundredAndThirtyFiveVerticesStaySixteenBit)
{
    struct SCase {
        int distinct;
        bool wide;
    };
    for (const SCase c : {SCase{65535, false}, SCase{65536, true}}) {
        SCOPED_TRACE(c.distinct);
        SPOLFile file = OneMaterial();
        SPOLFileObject object = Faces("big", 21845);
        if (c.distinct == 65536) {
            // One more vertex, in a face whose other two corners are those
            // of the first face: equal keys.
            object.vertices.push_back(SPOLVertex{{0, 0, 1000}, {}});
            // Copying the face keeps its other corner records, and only the vertex numbers change.
            // The pushed vertex is number 65535, as the object already holds 0 to 65534.
            SPOLFileFace face = object.faces[0];
            face.vertices = {65535, 0, 1};
            object.faces.push_back(face);
        }
        file.objects = {object};
        const Ref data = Build(file);
        ASSERT_TRUE(data);
        const ListRef list = MakeList(*data, false);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetVertexKeys().size(), static_cast<std::size_t>(c.distinct));
        m_scene->log.clear();
        EXPECT_TRUE(CreateBuffers(*list, *data));
        // The added face brings three corners but a single new vertex: 21846 * 3 = 65538 indices
        // over 65536 vertices.
        const int corners = c.wide ? 65538 : 65535;
        const CallLog indexCalls = Filtered(m_scene->log, "ib");
        ASSERT_EQ(indexCalls.size(), 1u);
        // The text before the dot names the buffer. It is cut off so that the check holds whatever
        // number the buffer was given.
        EXPECT_EQ(indexCalls[0].substr(indexCalls[0].find('.')),
                  ".CreateWithData(" + std::to_string(corners) + (c.wide ? ",32)" : ",16)"));
        // That is 65535 * 2 = 131070 bytes in the narrow case and 65538 * 4 = 262152 in the wide
        // one.
        const std::vector<std::uint8_t> indices = LatestBuffer(std::size_t(corners) * (c.wide ? 4 : 2));
        ASSERT_FALSE(indices.empty());
        // The last corner's index is the last new vertex or a shared one.
        std::uint32_t highest = 0;
        for (std::size_t i = 0; i < std::size_t(corners); ++i) {
            // Zeroed on each round because a narrow copy fills just two of the four bytes. On a
            // little-endian machine those are the low ones, so the value comes out right for both
            // widths.
            std::uint32_t value = 0;
            std::memcpy(&value, &indices[i * (c.wide ? 4 : 2)], c.wide ? 4 : 2);
            highest = std::max(highest, value);
        }
        // Ending exactly at distinct - 1 shows that the last vertex is used and that no index
        // points past it.
        EXPECT_EQ(highest, static_cast<std::uint32_t>(c.distinct - 1));
        EXPECT_TRUE(list->IsReady());
    }
}

// Having nothing to draw is a success and not an error: the list is made and the vertex step
// answers true, yet the list is still not ready after both buffer steps.
TEST_F(ConstMeshList, AModelWithoutTrianglesBuildsEmptyAndAsksForNoIndices)
{
    SPOLFile file = OneMaterial();
    SPOLFileObject object = Faces("flat", 1);
    file.objects = {object};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // Cleared after the build, so the model keeps its vertices while the list has no corners to
    // make keys from. The keys come from the triangles and not from the model's vertex table.
    data->GetMeshes()[0]->triangles.clear();
    const ListRef list = MakeList(*data, false);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->GetParts().empty());
    EXPECT_TRUE(list->GetVertexKeys().empty());
    m_scene->log.clear();
    EXPECT_TRUE(list->CreateVertexBuffer(*data, false, false, *m_scene));
    EXPECT_FALSE(list->GetVertexBuffer().Get());
    list->CreateIndexBuffer(*m_scene);
    // The whole log is compared, not a filtered one, which also shows that the vertex step made no
    // logged call. The index step still makes one call, for zero indices at the narrow width.
    EXPECT_EQ(m_scene->log, CallLog{"ib1.CreateWithData(0,16)"});
    EXPECT_FALSE(list->IsReady());
}

// Keys take in the third set even on a mesh that is not marked as having one, so a difference that
// is not written to the buffer still splits a vertex.
TEST_F(ConstMeshList, CornersDifferingOnlyInTheThirdSetStayTwoVertices)
{
    SPOLFile file = OneMaterial();
    file.objects = {Faces("pair", 2)};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    auto& triangles = data->GetMeshes()[0]->triangles;
    // The flag belongs to the mesh, and the corner edits below leave it unset.
    ASSERT_FALSE(data->GetMeshes()[0]->hasUVSet3);
    // The second face made of the first face's corners, one with another
    // third set.
    triangles[1] = triangles[0];
    triangles[1].corners[0].uv3 = {0.25f, 0.0f};
    const ListRef list = MakeList(*data, false);
    ASSERT_TRUE(list);
    // The first face gives three vertices and the changed corner one more, 3 + 1 = 4. The second
    // face's other two corners equal earlier ones and share their vertices.
    EXPECT_EQ(list->GetVertexKeys().size(), 4u);
    ASSERT_TRUE(CreateBuffers(*list, *data));
    const auto bytes = LatestBuffer(4 * sizeof(SMeshVertex));
    ASSERT_EQ(bytes.size(), 4 * sizeof(SMeshVertex));
    SMeshVertex last;
    // Index 3 is the place after the first face's three vertices. A 0.25 in uv2 here would mean
    // that the third set had been written after all.
    std::memcpy(&last, &bytes[3 * sizeof(SMeshVertex)], sizeof(last));
    // Written without the set, as no mesh pairs materials.
    EXPECT_EQ(last.uv2[0], 0.0f);
    EXPECT_EQ(last.blendColour, 0xFFFFFFFFu);
}

// The vertex of a corner as the buffer's table gives it, from the model's
// own records.
SMeshVertex Golden(const CPolyData& data, const SPolyCorner& corner, const std::vector<std::int32_t>& slotOfBone,
                   bool secondSet, bool twoMaterials)
{
    // Zeroed first because the result is compared with memcmp: sets and weight places that are not
    // used must hold zero on both sides.
    SMeshVertex v{};
    const SPolyVertex& vertex = data.GetVertices()[std::size_t(corner.vertexIndex)];
    const math3d::S3D& normal = data.GetNormals()[std::size_t(corner.normalIndex)].normal;
    const float position[] = {vertex.position.x, vertex.position.y, vertex.position.z};
    const float normals[] = {normal.x, normal.y, normal.z};
    std::copy_n(position, 3, v.position);
    std::copy_n(normals, 3, v.normal);
    v.colour = corner.colour;
    // With two materials the corner's byte becomes the top byte of the colour, so 0x80 gives
    // 0x80000000. Otherwise the field is all ones.
    v.blendColour = twoMaterials ? std::uint32_t(corner.cornerByte) << 24 : 0xFFFFFFFFu;
    // The numbering shifts by one between the two records: the corner's uv1, uv2 and uv3 go to the
    // vertex's uv0, uv1 and uv2.
    v.uv0[0] = corner.uv1.x;
    v.uv0[1] = corner.uv1.y;
    if (secondSet) {
        v.uv1[0] = corner.uv2.x;
        v.uv1[1] = corner.uv2.y;
    }
    if (twoMaterials) {
        v.uv2[0] = corner.uv3.x;
        v.uv2[1] = corner.uv3.y;
    }
    // The model stores bone numbers and the buffer stores slots, so each index goes through
    // slotOfBone. A bone without a slot is -1 there and would turn into 255, so the caller has to
    // enter the bones that the weights name.
    for (std::uint32_t i = 0; i < vertex.weightCount; ++i) {
        v.blendIndices[i] = std::uint8_t(slotOfBone[std::size_t(vertex.boneIndices[i])]);
        v.blendWeights[i] = vertex.weights[i];
    }
    // The indices are still zero from the start, so the full weight falls on slot 0.
    if (vertex.weightCount == 0)
        v.blendWeights[0] = 1.0f;
    return v;
}

// The expected buffer is rebuilt from the model's records and the parts' triangles, then compared
// byte for byte, so a field at a wrong offset or a wrong slot number shows up.
TEST_F(ConstMeshList, ASkinnedTwoMaterialModelWritesTheTablesBytes)
{
    SPOLFile file = modeltool::MakeSampleModel(5);
    SPOLFileObject& mesh = file.objects[0];
    mesh.uv2 = {{0.1f, 0.2f}, {0.3f, 0.4f}};
    mesh.uv3 = {{0.5f, 0.6f}, {0.7f, 0.8f}, {0.9f, 0.125f}};
    mesh.cornerBytes = {0x11, 0x80};
    // The numbers index the lists above: the corners of each face take the second-set pairs (0.1,
    // 0.2), (0.3, 0.4) and (0.1, 0.2), and the bytes 0x11, 0x80 and 0x80.
    for (SPOLFileFace& face : mesh.faces) {
        face.uv2 = {0, 1, 0};
        face.uv3 = {0, 1, 2};
        face.cornerBytes = {0, 1, 1};
    }
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // Golden is called below with both extra sets switched on, which matches the list only if the
    // build has marked the mesh as having the third set.
    ASSERT_TRUE(data->GetMeshes()[0]->hasUVSet3);
    const ListRef list = MakeList(*data, true);
    ASSERT_TRUE(list);
    ASSERT_TRUE(CreateBuffers(*list, *data));

    // Each corner's vertex by the table, at the index its triangle gives it;
    // corners that share an index must agree.
    std::vector<SMeshVertex> golden(list->GetVertexKeys().size());
    // Tells a vertex's first visit from a repeat, which must match what the first one stored.
    std::vector<bool> filled(golden.size());
    for (const auto& part : list->GetParts()) {
        // Slots number the mesh's bones in order of first appearance.
        std::vector<std::int32_t> slotOfBone(16, -1);
        // Slots start again at zero for each part. Bones {1, 0, 1} would give bone 1 slot 0 and
        // bone 0 slot 1, and the repeat finds its slot already set. The table has 16 places, so
        // bone numbers must stay below 16.
        std::int32_t next = 0;
        for (std::int32_t bone : part->GetMesh().bones) {
            if (slotOfBone[std::size_t(bone)] < 0)
                slotOfBone[std::size_t(bone)] = next++;
        }
        for (const SPartTriangle& triangle : part->GetTriangles()) {
            for (std::size_t k = 0; k < 3; ++k) {
                const SMeshVertex v = Golden(*data, *triangle.keys[k].corner, slotOfBone, true, true);
                const auto index = std::size_t(triangle.vertices[k]);
                // A fatal check, since the next lines use the index on golden and filled.
                ASSERT_LT(index, golden.size());
                if (filled[index]) {
                    EXPECT_EQ(std::memcmp(&golden[index], &v, sizeof(v)), 0) << index;
                }
                golden[index] = v;
                filled[index] = true;
            }
        }
    }
    // A vertex that no corner refers to would stay unfilled and leave zeros in golden.
    EXPECT_EQ(std::count(filled.begin(), filled.end(), true), std::ptrdiff_t(golden.size()));
    const auto bytes = LatestBuffer(golden.size() * sizeof(SMeshVertex));
    ASSERT_EQ(bytes.size(), golden.size() * sizeof(SMeshVertex));
    EXPECT_EQ(std::memcmp(bytes.data(), golden.data(), bytes.size()), 0);
    // The sample's corners carry both bones with weights 0.75 and 0.25.
    SMeshVertex first;
    std::memcpy(&first, bytes.data(), sizeof(first));
    EXPECT_FLOAT_EQ(first.blendWeights[0] + first.blendWeights[1], 1.0f);
}

TEST_F(ConstMeshList, APositionWithoutWeightsGetsOneWeightOnSlotZero)
{
    SPOLFile file = OneMaterial();
    file.objects = {Faces("plain", 1)};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // The skinned form is asked for although the object has no weights, so the vertices need a
    // fallback: weight 1 on slot 0 and zeros in the other places.
    const ListRef list = MakeList(*data, true);
    ASSERT_TRUE(list);
    ASSERT_TRUE(CreateBuffers(*list, *data));
    // Three corners at three positions do not merge, so three vertices are expected.
    const auto bytes = LatestBuffer(3 * sizeof(SMeshVertex));
    ASSERT_EQ(bytes.size(), 3 * sizeof(SMeshVertex));
    for (int i = 0; i < 3; ++i) {
        SMeshVertex v;
        std::memcpy(&v, &bytes[std::size_t(i) * sizeof(v)], sizeof(v));
        EXPECT_EQ((std::vector<float>(v.blendWeights, v.blendWeights + 4)), (std::vector<float>{1, 0, 0, 0}));
        EXPECT_EQ(std::count(v.blendIndices, v.blendIndices + 4, 0), 4);
        EXPECT_EQ(v.blendColour, 0xFFFFFFFFu);
    }
}

TEST_F(ConstMeshList, AMissingMaterialIsReportedOnce)
{
    SPOLFile file = OneMaterial();
    file.objects = {Faces("first", 1), Faces("lost", 1), Faces("third", 1)};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    CPolyMesh* lost = nullptr;
    // Looked up by name, so the test does not depend on the order of the built meshes.
    for (const auto& mesh : data->GetMeshes())
        if (mesh->name == "lost")
            lost = mesh.get();
    ASSERT_TRUE(lost);
    // The file has one material, so 99 names none. It is set on the built data so that MakeList is
    // the first to meet it, and not Build.
    lost->materialNumber = 99;
    // Drops boxes from earlier steps, because the check below compares the full list of boxes.
    platform::CHeadlessUi::Instance().Reset();
    // One bad mesh among three fails the whole list: the result is null, not a list of the two
    // good meshes.
    EXPECT_FALSE(MakeList(*data, false));
    std::vector<std::string> boxes;
    for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
        boxes.push_back(box.text);
    EXPECT_EQ(boxes, std::vector<std::string>{FormatString(texts::kMeshWithoutMaterial, "lost")});

    // The failure leaves the model usable. With a valid number the same data builds, here in the
    // skinned form.
    lost->materialNumber = 0;
    EXPECT_TRUE(MakeList(*data, true));
}

// A bone number past the table takes no slot; the model still draws. (A
// weight naming a bone the file does not hold never gets here: the model
// hands its vertex to the root bone.)
TEST_F(ConstMeshList, BonesOutsideTheTableTakeNoSlotAndTheModelStillBuilds)
{
    SPOLFile file = modeltool::MakeSampleModel(4);
    // The vertex's whole weight lies on bone 99, so once it is handed over it must name bone 0
    // alone, as checked below.
    file.objects[0].vertices[3].weights = {{99, 1.0f, -1}};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // Added after the build, so that MakeList itself meets the number.
    for (const auto& mesh : data->GetMeshes())
        mesh->bones.push_back(1024);
    const ListRef list = MakeList(*data, true);
    ASSERT_TRUE(list);
    // The bones each corner's slots name, -1 for none.
    std::map<std::int32_t, std::vector<std::int32_t>> bonesOfVertex;
    for (const auto& part : list->GetParts()) {
        // The map's keys are bone numbers and its values are slots, so 1024 would show up here if
        // it had taken one.
        for (const auto& entry : part->GetBoneMap())
            EXPECT_TRUE(entry.first == 0 || entry.first == 1) << entry.first;
        for (const SPartTriangle& triangle : part->GetTriangles()) {
            for (const SVertexKey& key : triangle.keys) {
                // Several corners can use the same position, so the entry is emptied and filled
                // again for each, and the last corner seen stands.
                std::vector<std::int32_t>& bones = bonesOfVertex[key.corner->vertexIndex];
                bones.clear();
                // A slot number has meaning only within its part, so it is turned back into a bone
                // number through that part's own palette.
                for (std::uint8_t i = 0; i < key.slotCount; ++i)
                    bones.push_back(key.slots[i] < 0 ? -1 : part->GetPalette().GetIndex(key.slots[i]));
            }
        }
    }
    EXPECT_EQ(bonesOfVertex[0], (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(bonesOfVertex[3], std::vector<std::int32_t>{0});
    ASSERT_TRUE(CreateBuffers(*list, *data));
}

TEST_F(ConstMeshList, PalettesGiveARepeatedBoneOneSlotAndUnskinnedPartsNone)
{
    const Ref data = Build(modeltool::MakeSampleModel(4));
    ASSERT_TRUE(data);
    // Set on the built meshes, so that both lists below are made from bones that name 1 twice.
    for (const auto& mesh : data->GetMeshes())
        mesh->bones = {1, 0, 1};
    const ListRef skinned = MakeList(*data, true);
    ASSERT_TRUE(skinned);
    for (const auto& part : skinned->GetParts()) {
        // Slots go by first appearance: bone 1 gets slot 0, bone 0 gets slot 1 and the second 1
        // adds nothing. This map leads from bone to slot and the palette from slot to bone, so the
        // two must be inverses.
        EXPECT_EQ(part->GetBoneMap(), (std::map<std::int32_t, std::int32_t>{{1, 0}, {0, 1}}));
        CMatrixIndexList& palette = part->GetPalette();
        ASSERT_EQ(palette.GetCount(), 2);
        EXPECT_EQ(palette.GetIndex(0), 1);
        EXPECT_EQ(palette.GetIndex(1), 0);
        for (const SPartTriangle& triangle : part->GetTriangles())
            for (const SVertexKey& key : triangle.keys)
                EXPECT_GT(key.slotCount, 0);
    }
    // The same data with its bones still listed: it is the flag, not a lack of bones, that leaves
    // the palettes and the keys without slots.
    const ListRef plain = MakeList(*data, false);
    ASSERT_TRUE(plain);
    for (const auto& part : plain->GetParts()) {
        EXPECT_EQ(part->GetPalette().GetCount(), 0);
        for (const SPartTriangle& triangle : part->GetTriangles())
            for (const SVertexKey& key : triangle.keys)
                EXPECT_EQ(key.slotCount, 0);
    }
}

TEST_F(ConstMeshList, TheCacheSharesAListUntilTheSweepAfterItsLastHolder)
{
    SPOLFile file = OneMaterial();
    file.objects = {Faces("mesh", 2)};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    CResourceCache<CConstMeshList>& cache = m_manager->GetMeshListCache();
    ListRef first = m_manager->GetConstMeshList(*data, false, &m_textures);
    // The same data and form as the request before, so it must return that list instead of
    // building another.
    ListRef second = m_manager->GetConstMeshList(*data, false, &m_textures);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    // The skinned form is a list of its own, whichever form came first.
    ListRef skinned = m_manager->GetConstMeshList(*data, true, &m_textures);
    ASSERT_TRUE(skinned);
    EXPECT_NE(skinned.Get(), first.Get());
    EXPECT_TRUE(skinned->IsSkinned());
    EXPECT_FALSE(first->IsSkinned());
    EXPECT_EQ(m_manager->GetConstMeshList(*data, true, &m_textures).Get(), skinned.Get());
    // Four requests so far have made two lists, one for each form.
    EXPECT_EQ(cache.GetCount(), 2u);
    // second still holds the plain list, so letting go of first does not free it. The skinned list
    // is left with no holder but the cache, and the sweep takes it.
    first = ListRef();
    skinned = ListRef();
    m_manager->SweepCaches();
    EXPECT_EQ(cache.GetCount(), 1u);
    // Letting go of the last outside reference changes nothing by itself. The cache keeps its own
    // hold until the next sweep.
    second = ListRef();
    EXPECT_EQ(cache.GetCount(), 1u);
    m_manager->SweepCaches();
    EXPECT_EQ(cache.GetCount(), 0u);

    // A held list outlives a purge, uncached.
    ListRef held = m_manager->GetConstMeshList(*data, false, &m_textures);
    // Unlike a sweep, a purge also drops lists that are in use. The holder's reference keeps this
    // one alive, with a null owner.
    m_manager->PurgeCaches();
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(held->GetOwner(), nullptr);

    // A model without a name gets a list of its own each time.
    const auto unnamed = m_manager->CreatePolyDataFromTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                                                {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, false);
    ASSERT_TRUE(unnamed);
    // Both lists are held at the same time, so different addresses prove that there are two. The
    // cache's count stays at zero while they live.
    const ListRef a = m_manager->GetConstMeshList(*unnamed, false, &m_textures);
    const ListRef b = m_manager->GetConstMeshList(*unnamed, false, &m_textures);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(cache.GetCount(), 0u);
}

} // namespace
