/*
 * Writes model descriptions to POL bytes in memory, reads them back with CPOLReader and checks the
 * records, or that the read is refused. Tables of cases each change a fresh sample model before it
 * is written, so one case cannot affect the next. The tests cover format versions 0 to 5, weight
 * limits, face order, index checks and truncated images. Another test compares the records kept in
 * lists with those decoded straight from the image, for which the image has to stay alive.
 */
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/POLReader.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/ResourceFixture.h"
#include "tools/model/POLSamples.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace engine3dtest;
using namespace sealengine;

// The image is local and gone on return, so this suits readers that copy their records into lists.
// A reader with records in place needs its image kept by the caller.
bool ReadPOL(const SPOLFile& file, CPOLReader& reader)
{
    const Bytes image = WritePOLFile(file, 1.0f);
    return reader.Read(image.data(), static_cast<int>(image.size()));
}

std::vector<float> Weights(const SPOLVertex& vertex)
{
    std::vector<float> weights;
    for (const SPOLBoneWeight& weight : vertex.weights)
        weights.push_back(weight.weight);
    return weights;
}

// Compares exactly, since both sides are expected to go through the same arithmetic. A NaN
// coordinate would fail even against itself.
void ExpectPoint(const math3d::S3D& actual, const math3d::S3D& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// List sizes are asserted before elements are indexed. A failed assertion leaves only this helper,
// and the calling test carries on with its next step.
void ExpectSameRecords(CPOLReader& a, CPOLReader& b)
{
    EXPECT_EQ(a.GetMaterials(), b.GetMaterials());
    EXPECT_EQ(a.GetMaxSquaredRadius(), b.GetMaxSquaredRadius());
    ASSERT_EQ(a.GetObjects().size(), b.GetObjects().size());
    for (std::size_t o = 0; o < a.GetObjects().size(); ++o) {
        const SPOLObject& x = a.GetObjects()[o];
        const SPOLObject& y = b.GetObjects()[o];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.material, y.material);
        EXPECT_EQ(x.hasUVSet2, y.hasUVSet2);
        EXPECT_EQ(x.hasUVSet3, y.hasUVSet3);
        ASSERT_EQ(x.vertices.size(), y.vertices.size());
        for (std::size_t v = 0; v < x.vertices.size(); ++v) {
            ExpectPoint(x.vertices[v].position, y.vertices[v].position);
            EXPECT_EQ(x.vertices[v].weights, y.vertices[v].weights);
        }
        ASSERT_EQ(x.uvs.size(), y.uvs.size());
        for (std::size_t i = 0; i < x.uvs.size(); ++i) {
            EXPECT_EQ(x.uvs[i].x, y.uvs[i].x);
            EXPECT_EQ(x.uvs[i].y, y.uvs[i].y);
        }
        ASSERT_EQ(x.faces.size(), y.faces.size());
        for (std::size_t f = 0; f < x.faces.size(); ++f) {
            const SPOLFace& p = x.faces[f];
            const SPOLFace& q = y.faces[f];
            EXPECT_EQ(p.vertices, q.vertices);
            EXPECT_EQ(p.uv1, q.uv1);
            EXPECT_EQ(p.uv2, q.uv2);
            EXPECT_EQ(p.uv3, q.uv3);
            EXPECT_EQ(p.colours, q.colours);
            EXPECT_EQ(p.cornerBytes, q.cornerBytes);
            EXPECT_EQ(p.subMaterial, q.subMaterial);
            EXPECT_EQ(p.sortKey, q.sortKey);
            for (int corner = 0; corner < 3; ++corner)
                ExpectPoint(p.normals[corner], q.normals[corner]);
        }
    }
    ASSERT_EQ(a.GetBones().size(), b.GetBones().size());
    for (std::size_t i = 0; i < a.GetBones().size(); ++i) {
        const SPOLBone& p = a.GetBones()[i];
        const SPOLBone& q = b.GetBones()[i];
        EXPECT_EQ(p.name, q.name);
        EXPECT_EQ(p.parentIndex, q.parentIndex);
        EXPECT_EQ(p.boneId, q.boneId);
        ExpectPoint(p.position, q.position);
        // Of the rotation only x and w are compared, so a difference confined to y or z would pass
        // here.
        EXPECT_EQ(p.rotation.x, q.rotation.x);
        EXPECT_EQ(p.rotation.w, q.rotation.w);
    }
}

TEST(POLReader, EveryVersionReadsTheSameModel)
{
    // Version 5 serves as the reference, and versions 0 to 4 must each give the same records even
    // though their files are laid out by different rules.
    CPOLReader newest;
    ASSERT_TRUE(ReadPOL(modeltool::MakeSampleModel(5), newest));
    for (std::int32_t version = 0; version <= 4; ++version) {
        SCOPED_TRACE(version);
        CPOLReader reader;
        ASSERT_TRUE(ReadPOL(modeltool::MakeSampleModel(version), reader));
        EXPECT_EQ(reader.GetVersion(), version);
        ExpectSameRecords(reader, newest);
    }
    // What the records hold, once: positions scaled, the face order by
    // lowest y, colours, bones resolved.
    CPOLReader scaled;
    scaled.SetScale(0.5f);
    const Bytes image = WritePOLFile(modeltool::MakeSampleModel(4), 1.0f);
    ASSERT_TRUE(scaled.Read(image.data(), static_cast<int>(image.size())));
    const SPOLObject& mesh = scaled.GetObjects().at(0);
    ExpectPoint(mesh.vertices[1].position, {5.0f, 1.5f, 0.0f});
    // The radius is taken after scaling: 25 + 0.25 + 25 = 50.25 is the squared length of a point
    // such as (5, 0.5, 5), not of its unscaled double.
    EXPECT_FLOAT_EQ(scaled.GetMaxSquaredRadius(), 25.0f + 0.25f + 25.0f);
    ASSERT_EQ(mesh.faces.size(), 2u);
    // Sort keys are in scaled units too. Both faces have the key 0.5, so the next check relies on
    // equal keys keeping the file order.
    EXPECT_EQ(mesh.faces[0].sortKey, 0.5f);
    EXPECT_EQ(mesh.faces[0].vertices, (SPOLTriple{0, 1, 2}));
    EXPECT_EQ(mesh.faces[1].sortKey, 0.5f);
    EXPECT_EQ(mesh.faces[0].colours[1], 0xFF204060u);
    EXPECT_EQ(scaled.GetMaterials()[1].children.size(), 2u);
    EXPECT_TRUE(scaled.GetMaterials()[1].multiMaterial);
    EXPECT_EQ(scaled.GetBones()[1].parentIndex, 0);
    EXPECT_EQ(scaled.GetBones()[0].parentIndex, -1);
    EXPECT_EQ(mesh.vertices[3].weights.at(0).boneIndex, 1);
    ExpectPoint(scaled.GetBones()[1].position, {2.5f, 5.0f, 0.0f});
}

// One row of a table: change edits the sample model before it is written, and check looks at the
// reader after a successful read. Rows for refused files leave check empty, and calling an empty
// std::function would throw, so that loop doesn't call it.
struct SReadCase {
    const char* name;
    std::int32_t version;
    std::function<void(SPOLFile&)> change;
    std::function<void(CPOLReader&)> check;
};

// Bone ids count up from 1 in list order, so after sorting or dropping, an id still tells which
// weight of the list was kept.
SPOLVertex WeightedVertex(std::initializer_list<float> weights)
{
    SPOLVertex vertex;
    std::int32_t id = 1;
    for (float weight : weights)
        vertex.weights.push_back({id++, weight, -1});
    return vertex;
}

TEST(POLReader, RecordsFollowTheFileRules)
{
    // Returns a change that swaps in the given vertices. The list is captured by value because the
    // change runs long after this call. The faces go as well, since their indices refer to the
    // sample's own vertices and could fall outside the new list.
    const auto vertices = [](std::vector<SPOLVertex> list) {
        return [list](SPOLFile& file) {
            file.bones.clear();
            file.objects[0].vertices = list;
            file.objects[0].faces.clear();
        };
    };
    // Returns a check of one vertex's weights. The sizes are asserted first, so the loop can't
    // index past the expected values.
    const auto weights = [](std::size_t vertex, std::vector<float> expected) {
        return [vertex, expected](CPOLReader& reader) {
            const std::vector<float> actual = Weights(reader.GetObjects()[0].vertices.at(vertex));
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < actual.size(); ++i)
                EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;
        };
    };
    // The weight cases show when the sum is corrected: 0.96 is near enough to 1 to stay, 0.5 is
    // scaled up to 1, and a sum of 0 is left alone because it can't be divided by.
    const SReadCase cases[] = {
        {"weights summing 0.96 stay", 4, vertices({WeightedVertex({0.5f, 0.46f})}), weights(0, {0.5f, 0.46f})},
        {"weights summing 0.5 double", 2, vertices({WeightedVertex({0.25f, 0.25f})}), weights(0, {0.5f, 0.5f})},
        {"weights all 0 stay", 4, vertices({WeightedVertex({0, 0, 0, 0})}), weights(0, {0, 0, 0, 0})},
        {"six weights keep the heaviest four", 0,
         vertices({WeightedVertex({0.1f, 0.3f, 0.1f, 0.2f, 0.2f, 0.1f})}),
         [](CPOLReader& reader) {
             // Ids 2, 4 and 5 carry 0.3, 0.2 and 0.2. Ids 1, 3 and 6 tie at 0.1 for the last
             // place, and the earliest wins. The kept sum is 0.8, so 0.3 becomes 0.3 / 0.8 = 0.375
             // and 0.1 becomes 0.125.
             const auto& kept = reader.GetObjects()[0].vertices[0].weights;
             ASSERT_EQ(kept.size(), 4u);
             const std::int32_t ids[] = {2, 4, 5, 1};
             const float expected[] = {0.375f, 0.25f, 0.25f, 0.125f};
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(kept[i].boneId, ids[i]);
                 EXPECT_FLOAT_EQ(kept[i].weight, expected[i]);
             }
         }},
        {"five weights whose heaviest four sum to 0 stay 0", 3, vertices({WeightedVertex({0, 0, 0, 0, 0})}),
         weights(0, {0, 0, 0, 0})},
        {"an empty colour list with an alpha list", 2,
         [](SPOLFile& file) {
             // With no colours to index, each corner is white and takes just its alpha from the
             // list: indices 1, 0, 1 pick 0x22, 0x11, 0x22 for the top byte.
             file.objects[0].colours.clear();
             file.objects[0].alphas = {0x11, 0x22};
             for (SPOLFileFace& face : file.objects[0].faces)
                 face.alphas = {1, 0, 1};
         },
         [](CPOLReader& reader) {
             EXPECT_EQ(reader.GetObjects()[0].faces[0].colours,
                       (std::array<std::uint32_t, 3>{0x22FFFFFFu, 0x11FFFFFFu, 0x22FFFFFFu}));
         }},
        {"version 0 float colours", 0,
         [](SPOLFile& file) {
             // The channels are cut down, not rounded: 0.5 x 255 = 127.5 gives 0x7F. Float colours
             // carry no alpha, so the top byte is 0xFF.
             file.objects[0].floatColours.assign(4, {1.0f, 0.5f, 0.0f});
         },
         [](CPOLReader& reader) { EXPECT_EQ(reader.GetObjects()[0].faces[0].colours[0], 0xFFFF7F00u); }},
        {"corner bytes and the third UV set", 3,
         [](SPOLFile& file) {
             SPOLFileObject& mesh = file.objects[0];
             // The reader joins the three UV sets in one list and shifts the face indices to
             // match. Set 1 fills places 0 to 3, this single entry is place 4, and the third set
             // takes 5 and 6. Third-set indices 1, 0, 1 therefore read as 6, 5, 6.
             mesh.uv2 = {{7, 7}};
             mesh.uv3 = {{8, 8}, {9, 9}};
             mesh.cornerBytes = {5, 6};
             for (SPOLFileFace& face : mesh.faces) {
                 face.uv3 = {1, 0, 1};
                 face.cornerBytes = {1, 1, 0};
             }
         },
         [](CPOLReader& reader) {
             const SPOLObject& mesh = reader.GetObjects()[0];
             EXPECT_TRUE(mesh.hasUVSet2);
             EXPECT_TRUE(mesh.hasUVSet3);
             EXPECT_EQ(mesh.faces[0].uv2, (SPOLTriple{4, 4, 4}));
             EXPECT_EQ(mesh.faces[0].uv3, (SPOLTriple{6, 5, 6}));
             EXPECT_EQ(mesh.uvs.at(6).x, 9.0f);
             EXPECT_EQ(mesh.faces[0].cornerBytes, (std::array<std::uint8_t, 3>{6, 6, 5}));
         }},
        {"the face with the lower corner comes first", 4,
         [](SPOLFile& file) { file.objects[0].vertices[3].position.y = -1.0f; },
         [](CPOLReader& reader) {
             // Vertex 3 belongs to the file's second face alone. Lowering it to -1 gives that face
             // the smaller key and moves it to the front.
             EXPECT_EQ(reader.GetObjects()[0].faces[0].vertices, (SPOLTriple{0, 2, 3}));
             EXPECT_EQ(reader.GetObjects()[0].faces[0].sortKey, -1.0f);
         }},
        {"a face of NaN corners sorts last", 4,
         [](SPOLFile& file) {
             // Face (0, 1, 2) now has nothing but NaN heights, while face (0, 2, 3) still has
             // vertex 3 at 5. NaN corners are passed over when the lowest y is sought, so the
             // second face gets the key 5 rather than NaN.
             for (int i = 0; i < 3; ++i)
                 file.objects[0].vertices[i].position.y = std::numeric_limits<float>::quiet_NaN();
             file.objects[0].vertices[3].position.y = 5.0f;
         },
         [](CPOLReader& reader) {
             EXPECT_EQ(reader.GetObjects()[0].faces[0].sortKey, 5.0f);
             EXPECT_EQ(reader.GetObjects()[0].faces[1].vertices, (SPOLTriple{0, 1, 2}));
         }},
        {"faces of equal lowest y keep their file order", 4,
         [](SPOLFile& file) {
             constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
             // The faces added below have vertices without weights, and a file with bones is
             // refused for those.
             file.bones.clear();
             SPOLFileObject& mesh = file.objects[0];
             mesh.vertices.clear();
             mesh.faces.clear();
             mesh.colours.clear();
             // Each face starts at its given y and rises from there, so that y is its lowest. The
             // NaN face has no usable height at all.
             for (float y : {3.0f, 1.0f, kNaN, 2.0f, 1.0f, 0.0f, 2.0f})
                 modeltool::AddFace(mesh, {0, y, 0}, {1, y + 1, 0}, {0, y + 2, 1});
         },
         [](CPOLReader& reader) {
             const auto& faces = reader.GetObjects()[0].faces;
             ASSERT_EQ(faces.size(), 7u);
             // Heights 0, 1, 1, 2, 2, 3 and NaN belong to faces 5, 1, 4, 3, 6, 0 and 2. The pairs
             // 1, 4 and 3, 6 keep their file order, which an unstable sort might not do.
             const std::int32_t order[] = {5, 1, 4, 3, 6, 0, 2};
             // Each added face appends three vertices of its own, so the first vertex index
             // divided by 3 is the face's number in the file.
             for (std::size_t i = 0; i < faces.size(); ++i)
                 EXPECT_EQ(faces[i].vertices[0], order[i] * 3) << i;
         }},
        {"unmatched parent and bone ids give -1", 5,
         [](SPOLFile& file) {
             file.bones[1].parentId = 99;
             // The bone index starts as 0 here and must come back as -1, which shows that the
             // reader finds it from the id instead of passing on a stale value.
             file.objects[0].vertices[0].weights = {{98, 1.0f, 0}};
         },
         [](CPOLReader& reader) {
             EXPECT_EQ(reader.GetBones()[1].parentIndex, -1);
             EXPECT_EQ(reader.GetObjects()[0].vertices[0].weights[0].boneIndex, -1);
         }},
        {"empty entries and counts of 0 or less", 1,
         [](SPOLFile& file) {
             SPOLFileObject empty;
             // An entry with marker -1 holds no object. It stands before the real one to show that
             // the reader steps over it correctly and adds nothing to the object list.
             empty.marker = -1;
             file.objects.insert(file.objects.begin(), empty);
             file.materials[1].children.clear();
         },
         [](CPOLReader& reader) {
             EXPECT_EQ(reader.GetObjects().size(), 1u);
             EXPECT_TRUE(reader.GetMaterials()[1].multiMaterial);
             EXPECT_TRUE(reader.GetMaterials()[1].children.empty());
         }},
        {"a negative material count in version 3 means none", 3,
         [](SPOLFile& file) {
             file.materials.clear();
             // Overrides the count written to the file. Version 3 takes a negative count as an
             // empty list, while version 4 refuses it, as the table of damaged files shows.
             file.materialCount = -5;
         },
         [](CPOLReader& reader) { EXPECT_TRUE(reader.GetMaterials().empty()); }},
        {"nested objects are read and dropped", 1,
         [](SPOLFile& file) {
             SPOLFileObject nested = file.objects[0];
             nested.vertices[0].position = {100, 0, 0};
             file.objects[0].nested = {nested, nested};
         },
         [](CPOLReader& reader) {
             EXPECT_EQ(reader.GetObjects().size(), 1u);
             // The nested objects don't reach the object list, yet their vertices still count for
             // the radius: 100 squared is 10000.
             EXPECT_EQ(reader.GetMaxSquaredRadius(), 10000.0f);
         }},
    };
    for (const SReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPOLFile file = modeltool::MakeSampleModel(c.version);
        c.change(file);
        CPOLReader reader;
        ASSERT_TRUE(ReadPOL(file, reader));
        c.check(reader);
    }
}

// A model's build reads the vertices and faces where the image holds them:
// it must see the records the lists hold, whatever mix of weights and face
// order the file has.
TEST(POLReader, RecordsReadInPlaceMatchTheLists)
{
    std::vector<SPOLFile> files;
    for (std::int32_t version = 0; version <= 5; ++version)
        files.push_back(modeltool::MakeSampleModel(version));
    // Weightless vertices before and after one of six weights, and faces
    // out of order.
    for (std::int32_t version : {1, 3}) {
        SPOLFile mixed = modeltool::MakeSampleModel(version);
        std::vector<SPOLVertex>& vertices = mixed.objects[0].vertices;
        // Without this the weightless vertices below would make the read fail, because a file with
        // bones needs a weight on every vertex.
        mixed.bones.clear();
        vertices[0].weights.clear();
        // Neighbouring vertices now hold 0, 6 and 0 weights, so a wrong step from one record to
        // the next shows up in the positions as well. The six are also cut to four and rescaled,
        // which reading in place has to repeat.
        vertices[1].weights = WeightedVertex({0.1f, 0.3f, 0.1f, 0.2f, 0.2f, 0.1f}).weights;
        vertices[2].weights.clear();
        vertices[3].position.y = -1.0f;
        files.push_back(mixed);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // Must outlive the in-place reader's use below: ReadVertex and ReadFace decode from these
        // bytes each time they are called.
        const Bytes image = WritePOLFile(files[i], 1.0f);
        CPOLReader lists;
        CPOLReader inPlace;
        lists.SetScale(0.5f);
        inPlace.SetScale(0.5f);
        // Set before Read, since it decides whether the read fills the lists or just notes the
        // runs.
        inPlace.SetRecordsInPlace(true);
        ASSERT_TRUE(lists.Read(image.data(), static_cast<int>(image.size())));
        ASSERT_TRUE(inPlace.Read(image.data(), static_cast<int>(image.size())));
        EXPECT_EQ(inPlace.GetMaxSquaredRadius(), lists.GetMaxSquaredRadius());
        ASSERT_EQ(inPlace.GetObjects().size(), lists.GetObjects().size());
        for (std::size_t o = 0; o < lists.GetObjects().size(); ++o) {
            const SPOLObject& x = lists.GetObjects()[o];
            const SPOLObject& y = inPlace.GetObjects()[o];
            EXPECT_TRUE(y.vertices.empty() && y.faces.empty());
            ASSERT_EQ(y.vertexRun.count, x.vertices.size());
            // One vertex is reused for the whole loop, so ReadVertex has to replace the old
            // weights. In the mixed files a weightless vertex follows one with four kept weights,
            // and leftovers would fail the comparison.
            SPOLVertex vertex;
            for (std::size_t v = 0; v < x.vertices.size(); ++v) {
                // Called on the reader rather than the class because the position still needs the
                // reader's scale: the lists hold points already multiplied by 0.5.
                inPlace.ReadVertex(y.vertexRun, v, vertex);
                ExpectPoint(vertex.position, x.vertices[v].position);
                EXPECT_EQ(vertex.weights, x.vertices[v].weights) << v;
            }
            ASSERT_EQ(y.faceRun.count, x.faces.size());
            SPOLFace face;
            for (std::size_t f = 0; f < x.faces.size(); ++f) {
                // The index counts in sorted order, not file order. In the mixed files the second
                // face of the image must come out at index 0.
                CPOLReader::ReadFace(y.faceRun, f, face);
                EXPECT_EQ(face.vertices, x.faces[f].vertices) << f;
                EXPECT_EQ(face.uv1, x.faces[f].uv1) << f;
                EXPECT_EQ(face.colours, x.faces[f].colours) << f;
            }
        }
    }
}

// Builds a chain in which each material has one child, depth levels below the top one, so a depth
// of 0 is a single material without children.
SPOLMaterial NestedMaterial(int depth)
{
    SPOLMaterial material{"m", false, {}, {}};
    if (depth > 0)
        material.children = {NestedMaterial(depth - 1)};
    return material;
}

TEST(POLReader, DamagedFilesAreRefused)
{
    // Damages the second face, so checking just the first face of a list would not be enough to
    // refuse the file.
    const auto face = [](std::function<void(SPOLFileFace&)> change) {
        return [change](SPOLFile& file) { change(file.objects[0].faces[1]); };
    };
    const SReadCase cases[] = {
        {"a version 0 nested block starting 0", 0, [](SPOLFile& file) { file.objects[0].nestedTag = 0; }, {}},
        {"a nested marker other than 0", 1,
         [](SPOLFile& file) {
             // The copy is made before the marker below changes, so the nested object itself is
             // whole and the block's own marker is the sole fault.
             file.objects[0].nested = {file.objects[0]};
             file.objects[0].nestedMarker = -1;
         },
         {}},
        {"an object marker other than 0 and -1", 4, [](SPOLFile& file) { file.objects[0].marker = 1; }, {}},
        {"version 6", 6, [](SPOLFile&) {}, {}},
        {"version -1", -1, [](SPOLFile&) {}, {}},
        {"a negative face count", 4, [](SPOLFile& file) { file.objects[0].faceCount = -1; }, {}},
        {"a face count beyond the bytes", 4, [](SPOLFile& file) { file.objects[0].faceCount = 0x7FFFFFFF; }, {}},
        {"a negative bone count", 4, [](SPOLFile& file) { file.boneCount = -1; }, {}},
        {"a negative material count in version 4", 4, [](SPOLFile& file) { file.materialCount = -1; }, {}},
        {"a vertex index outside the list", 4, face([](SPOLFileFace& f) { f.vertices[2] = 4; }), {}},
        {"a negative vertex index", 2, face([](SPOLFileFace& f) { f.vertices[0] = -1; }), {}},
        {"a UV index outside the list", 4, face([](SPOLFileFace& f) { f.uv1[1] = 4; }), {}},
        {"a colour index outside the list", 0, face([](SPOLFileFace& f) { f.colours[0] = 4; }), {}},
        {"an alpha index outside the list", 2,
         [](SPOLFile& file) {
             // One alpha makes 0 the only valid index, so the 1 in the last corner is the first
             // value out of range.
             file.objects[0].alphas = {1};
             file.objects[0].faces[0].alphas = {0, 0, 1};
         },
         {}},
        {"a corner-byte index outside the list", 3,
         [](SPOLFile& file) {
             file.objects[0].cornerBytes = {1};
             file.objects[0].faces[1].cornerBytes = {0, 1, 0};
         },
         {}},
        {"materials nested deeper than 64", 4, [](SPOLFile& file) { file.materials = {NestedMaterial(65)}; }, {}},
    };
    for (const SReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPOLFile file = modeltool::MakeSampleModel(c.version);
        c.change(file);
        CPOLReader reader;
        EXPECT_FALSE(ReadPOL(file, reader));
    }
    SPOLFile deep = modeltool::MakeSampleModel(4);
    // The boundary from the other side: 64 levels below the top still read, while the table's 65
    // are refused. The limit also bounds how deep a recursive read can go.
    deep.materials = {NestedMaterial(64)};
    CPOLReader reader;
    EXPECT_TRUE(ReadPOL(deep, reader));

    // Every cut of a whole file is refused.
    for (std::int32_t version : {0, 3, 5}) {
        const Bytes image = WritePOLFile(modeltool::MakeSampleModel(version), 1.0f);
        // Starts with an empty image, whose data pointer may be null, and stops one byte short of
        // the whole. Each cut is copied to a buffer of its own, so the bytes after the cut really
        // are absent.
        for (std::size_t size = 0; size < image.size(); ++size) {
            CPOLReader cut;
            const Bytes head(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_FALSE(cut.Read(head.data(), static_cast<int>(head.size()))) << version << " " << size;
        }
    }
}

class POLReaderReport : public CResourceFixture {};

TEST_F(POLReaderReport, AWeightlessVertexInABonedFileIsReported)
{
    // The bones stay in the file here, so the one vertex without weights makes the read fail. The
    // message names the object, not the vertex.
    SPOLFile file = modeltool::MakeSampleModel(4);
    file.objects[0].name = "hand";
    file.objects[0].vertices[2].weights.clear();
    CPOLReader reader;
    EXPECT_FALSE(ReadPOL(file, reader));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{FormatString(texts::kWeightlessVertex, "hand")});

    // Without bones a weightless vertex is fine.
    file.bones.clear();
    CPOLReader boneless;
    EXPECT_TRUE(ReadPOL(file, boneless));
    // TakeBoxes hands over the messages gathered so far and empties the list, so this sees only
    // what the second read reported.
    EXPECT_TRUE(TakeBoxes().empty());
}

} // namespace
