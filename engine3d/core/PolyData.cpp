/*
 * Turns a POL image into the engine's model and answers questions about it, such as bone names,
 * bounds, collision triangles and texture memory. Build drives the work: a reader supplies
 * materials, bones and objects, and each object's faces become meshes that point by index into
 * vertex and normal lists shared by the whole model. Later steps rework those meshes in place, so
 * their order matters: tangents, definitions, back faces, atlas, sorting, merging and finally the
 * ground grid. A step that fails ends Build with false and leaves the model partly filled until
 * the next Clear.
 */
#include "engine3d/core/PolyData.h"

#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/POLReader.h"
#include "engine3d/core/PolyNormalIndex.h"
#include "engine3d/core/TriangleMath.h"
#include "foundation/common/HugePages.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace sealengine {

namespace {

// Case-sensitive match anywhere in the name, so "Root" is also found inside "Bip (Root)".
bool NameHas(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

} // namespace

math3d::SMatrix InverseBindMatrix(const SPolyBone& bone)
{
    math3d::SMatrix move, turn, out;
    math3d::MatrixTranslation(move, bone.position);
    math3d::QuaternionToMatrix(turn, bone.rotation);
    // The move is the left factor and so applies first; with the factors swapped, the position
    // would be added after the turn and the bind pose would no longer cancel out.
    math3d::MatrixMultiply(out, move, turn);
    return out;
}

// The texture cache is held as a plain pointer and is used when Build loads the materials, so it
// has to be alive then.
CPolyData::CPolyData(std::string key, CGameTextureCache* textureCache, CResourceCache<CPolyData>* owner)
    : CResourceCacheObject<CPolyData>(std::move(key), owner), m_textureCache(textureCache)
{
}

// Lets Build run again on the same object. Meshes and normals refer to vertices by index, so these
// lists are emptied together. The polygon count and bounding radius are not touched here; Build
// assigns both on its way.
void CPolyData::Clear()
{
    m_heightGrid.Build({});
    m_tangents.clear();
    m_bones.clear();
    m_meshes.clear();
    m_vertices.clear();
    m_normals.clear();
    m_materials.Clear();
    m_motionEntries.clear();
    m_path.clear();
}

bool CPolyData::Build(const std::uint8_t* data, int size, IEXTreeReader* definitions, const std::string& path,
                      CModelResourceManager* manager, ISurfaceFactory* surfaceFactory, IGraph* graph, bool merge)
{
    Clear();
    // Set after Clear, which empties it, and before BuildMaterials, which takes the texture folder
    // from it.
    m_path = path;
    {
        // The reader lives only in this block, so its records are freed before the tangent, atlas
        // and merge steps need memory.
        CPOLReader reader;
        reader.SetScale(formats::kInchesToMetres);
        // Vertices and faces stay in the image and are read from it during BuildMeshes, so data
        // has to remain valid and unchanged until that call returns.
        reader.SetRecordsInPlace(true);
        if (!reader.Read(data, size) || !BuildMaterials(reader))
            return false;
        // Bones are copied before the meshes are built, because TakeWeights checks every bone
        // index against m_bones and may ask FindRootBone for a substitute.
        for (const SPOLBone& bone : reader.GetBones()) {
            SPolyBone copy;
            copy.name = bone.name;
            copy.parentIndex = bone.parentIndex;
            copy.rotation = bone.rotation;
            copy.position = bone.position;
            m_bones.push_back(std::move(copy));
        }
        if (!BuildMeshes(reader))
            return false;
        m_boundingRadius = std::sqrt(reader.GetMaxSquaredRadius());
    }
    // Tangents are summed over the mesh triangles, so they are taken before AddBackFaces adds
    // reversed copies; each face then counts once.
    if (m_materials.HasNormalTexture())
        BuildTangents();
    // The result is ignored on purpose of the null case: a model without a definition node still
    // builds. The settings come before the steps that look at them, such as AddBackFaces with
    // doubleSided.
    ReadDefinitions(definitions);
    AddBackFaces();
    CountPolygons();
    if (!CombineTextures(manager, surfaceFactory, graph))
        return false;
    // Sorting follows the atlas step because that step gives meshes new material numbers, and the
    // material number is the first sort key.
    SortMeshesForDrawing();
    if (merge)
        MergeMeshes();
    return BuildHeightGrid();
}

// Materials are numbered from 0 in file order, the numbers by which objects name them; the first
// failure ends the build, so no number is skipped.
bool CPolyData::BuildMaterials(CPOLReader& reader)
{
    // Only a backslash separates folders here: "models\tree\oak.pol" gives "models\tree", and a
    // path without one gives an empty folder.
    const std::size_t slash = m_path.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : m_path.substr(0, slash);
    std::int32_t number = 0;
    for (const SPOLMaterial& record : reader.GetMaterials()) {
        std::unique_ptr<CPolyMaterial> material = CPolyMaterial::Build(record);
        if (!material || !material->LoadTextures(folder, m_textureCache))
            return false;
        m_materials.Insert(number++, std::move(material));
    }
    return true;
}

// Adds up all vertices and corners first so that the big lists are reserved once, then builds the
// objects grouped by material. One normal index serves all objects, and its vertex numbers are
// those of the whole model.
bool CPolyData::BuildMeshes(CPOLReader& reader)
{
    m_meshes.clear();
    std::vector<SPOLObject>& objects = reader.GetObjects();
    std::size_t vertices = 0;
    std::size_t corners = 0;
    for (const SPOLObject& object : objects) {
        vertices += object.vertexRun.count;
        corners += object.faceRun.count * 3;
    }
    common::ReserveInHugePages(m_vertices, vertices);
    // Every corner may bring a normal of its own; untouched room costs
    // nothing.
    common::ReserveInHugePages(m_normals, corners);
    CPolyNormalIndex normalIndex;
    normalIndex.Reset(vertices, corners);
    bool droppedWeights = false;
    // The ordered map makes meshes come out by ascending material, with file order kept inside a
    // group. Objects with materials 2, 0, 2 are built in the order 1, 0, 2, and their vertices
    // land in m_vertices in that order too.
    std::map<std::int32_t, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < objects.size(); ++i)
        groups[objects[i].material].push_back(i);
    for (const auto& [group, members] : groups) {
        // Faces are split by sub-material only when the object's material exists and has children.
        // Otherwise, also for an unknown material number, the whole object goes under key 0.
        const auto whole = m_materials.GetMaterials().find(group);
        const bool subMaterials = whole != m_materials.GetMaterials().end() && whole->second &&
                                  !whole->second->GetChildren().empty();
        for (std::size_t objectIndex : members) {
            if (!BuildObjectMeshes(reader, objects[objectIndex], static_cast<std::int32_t>(objectIndex), group,
                                   subMaterials, normalIndex, droppedWeights))
                return false;
        }
    }
    // One line for the whole model, however many vertices lost a weight.
    if (droppedWeights)
        WriteDebugLogLine(FormatString(texts::kBonelessWeightsDropped, GetKey().c_str()));
    return true;
}

// Packs the usable weights to the front of the vertex and rescales them only when one was dropped.
// With weights 0.5, 0.3 and 0.2 where the last names a missing bone, the sum is 0.8 and the vertex
// keeps 0.625 and 0.375. If the kept weights do not sum to more than zero they stay as they are,
// which avoids dividing by zero.
bool CPolyData::TakeWeights(const std::vector<SPOLBoneWeight>& weights, SPolyVertex& vertex) const
{
    // A file without bones names none: its weights stay as they are.
    const bool checked = !m_bones.empty();
    bool dropped = false;
    float sum = 0.0f;
    std::uint32_t count = 0;
    // The reader cut every list to four.
    for (std::size_t i = 0; i < std::min(weights.size(), SPolyVertex::kMaxWeights); ++i) {
        const SPOLBoneWeight& weight = weights[i];
        if (checked && (weight.boneIndex < 0 || static_cast<std::size_t>(weight.boneIndex) >= m_bones.size())) {
            dropped = true;
            continue;
        }
        vertex.boneIndices[count] = weight.boneIndex;
        vertex.weights[count] = weight.weight;
        sum += weight.weight;
        ++count;
    }
    vertex.weightCount = count;
    if (!dropped)
        return false;
    // What is left carries the whole vertex, or the root bone does.
    if (count == 0) {
        // A weight is dropped only when the model has bones, and FindRootBone never returns less
        // than 0, so this index is inside the list.
        vertex.boneIndices[0] = FindRootBone();
        vertex.weights[0] = 1.0f;
        vertex.weightCount = 1;
    } else if (sum > 0.0f) {
        for (std::uint32_t i = 0; i < count; ++i)
            vertex.weights[i] /= sum;
    }
    return true;
}

// Goes over the faces several times: to count them per sub-material, to note their corners in the
// normal index, and to build the triangles. Each key's list is then handed to BuildMesh.
bool CPolyData::BuildObjectMeshes(const CPOLReader& reader, SPOLObject& object, std::int32_t objectIndex,
                                  std::int32_t group, bool subMaterials, CPolyNormalIndex& normalIndex,
                                  bool& droppedWeights)
{
    // Face indices count from the object's first vertex. With 100 vertices already in the model,
    // index 3 of this object becomes 103.
    const auto base = static_cast<std::int32_t>(m_vertices.size());
    bool weighted = false;
    // One record, its weight list reused, carries each vertex from the
    // image into the model.
    SPOLVertex vertex;
    for (std::size_t i = 0; i < object.vertexRun.count; ++i) {
        reader.ReadVertex(object.vertexRun, i, vertex);
        SPolyVertex& converted = m_vertices.emplace_back();
        converted.position = vertex.position;
        if (vertex.weights.empty())
            continue;
        weighted = true;
        droppedWeights |= TakeWeights(vertex.weights, converted);
    }
    // Swapping with an empty temporary frees the memory, where clear would keep the capacity. The
    // offsets are not needed once the vertices are read.
    std::vector<std::uint32_t>().swap(object.vertexRun.offsets);
    const SPOLFaceRun& run = object.faceRun;
    // An object without faces still leaves its vertices in the model but makes no mesh. Past this
    // point byKey has at least one entry, which the use of begin() below relies on.
    if (run.count == 0)
        return true;
    // The faces' keys, each list sized before it is filled.
    SPOLFace face;
    std::map<std::int32_t, std::vector<SPolyTriangle>> byKey;
    if (subMaterials) {
        std::map<std::int32_t, std::size_t> counts;
        for (std::size_t i = 0; i < run.count; ++i) {
            CPOLReader::ReadFace(run, i, face);
            ++counts[face.subMaterial];
        }
        for (const auto& [key, count] : counts)
            common::ReserveInHugePages(byKey[key], count);
    } else {
        common::ReserveInHugePages(byKey[0], run.count);
    }
    // A face's corners use only its object's vertices.
    for (std::size_t i = 0; i < run.count; ++i) {
        // All corners of the object are noted before the first Share below, so that the index can
        // tell a vertex used by one corner alone from one used by several.
        for (std::int32_t vertex : CPOLReader::ReadFaceVertices(run, i))
            normalIndex.NoteCorner(vertex + base);
    }
    // All three UV sets index the same list. V is raised by one, so -0.25 becomes 0.75; an object
    // without UVs gives (0, 1) for every corner and its indices are not looked at.
    const auto uv = [&object](std::int32_t index) {
        math3d::SFloat2 pair = object.uvs.empty() ? math3d::SFloat2{} : object.uvs[static_cast<std::size_t>(index)];
        pair.y += 1.0f;
        return pair;
    };
    // Remembers the list of the last key, so the map is searched only when the key changes. The
    // pointer stays good because map nodes do not move, and every key was already entered by the
    // counting pass.
    std::vector<SPolyTriangle>* triangles = &byKey.begin()->second;
    std::int32_t listKey = byKey.begin()->first;
    for (std::size_t i = 0; i < run.count; ++i) {
        CPOLReader::ReadFace(run, i, face);
        const std::int32_t key = subMaterials ? face.subMaterial : 0;
        if (key != listKey) {
            triangles = &byKey[key];
            listKey = key;
        }
        SPolyTriangle& triangle = triangles->emplace_back();
        for (int corner = 0; corner < 3; ++corner) {
            // The engine turns the file's corners around.
            const int from = 2 - corner;
            // Every value is taken at from, so colour, UVs and normal travel with their vertex:
            // corner 0 takes the file's corner 2, corner 1 stays, corner 2 takes corner 0.
            SPolyCorner& out = triangle.corners[static_cast<std::size_t>(corner)];
            out.vertexIndex = face.vertices[from] + base;
            out.colour = face.colours[from];
            out.cornerByte = face.cornerBytes[from];
            out.uv1 = uv(face.uv1[from]);
            out.uv2 = uv(face.uv2[from]);
            out.uv3 = uv(face.uv3[from]);
            out.normalIndex = normalIndex.Share(m_normals, {face.normals[from], out.vertexIndex, objectIndex, key});
        }
    }
    // The uv lambda reads this list, so it must not be called after this point. Freeing it here
    // keeps the memory peak down while the meshes are made.
    std::vector<math3d::SFloat2>().swap(object.uvs);
    for (auto& [key, list] : byKey) {
        if (!BuildMesh(object.name, group, key, object.hasUVSet2, object.hasUVSet3, weighted, std::move(list)))
            return false;
    }
    return true;
}

// Walks the triangles in order and gathers their bones until one takes the mesh past kBoneLimit,
// then closes the mesh before that triangle. If triangles 0 to 99 use 250 bones and triangle 100
// brings 8 new ones, 258 exceeds 256: the first mesh gets 0 to 99 and the next starts at 100.
bool CPolyData::BuildMesh(const std::string& name, std::int32_t material, std::int32_t subKey, bool uvSet2,
                          bool uvSet3, bool weighted, std::vector<SPolyTriangle>&& triangles)
{
    const std::int32_t subIndex = m_materials.ValidSubIndex(material, subKey);
    const CPolyMaterial* found = m_materials.Find(material, subIndex);
    const bool sprite = found && found->IsSprite();
    const auto start = [&] { return std::make_unique<CPolyMesh>(name, material, subIndex, uvSet2, uvSet3, sprite); };
    // The distinct bones of the mesh being filled, ascending.
    std::vector<std::int32_t> bones;
    std::size_t first = 0;
    // Without weights no corner brings a bone and the list stays whole; the
    // reader checked every corner's vertex, so the triangles need no pass.
    for (std::size_t i = 0; weighted && i < triangles.size();) {
        for (const SPolyCorner& corner : triangles[i].corners) {
            const auto index = static_cast<std::size_t>(corner.vertexIndex);
            if (index >= m_vertices.size())
                return false;
            for (std::int32_t bone : m_vertices[index].GetBoneIndices()) {
                // Inserting at the lower bound keeps the list sorted and free of duplicates, so
                // its size is the number of distinct bones.
                const auto at = std::lower_bound(bones.begin(), bones.end(), bone);
                if (at == bones.end() || *at != bone)
                    bones.insert(at, bone);
            }
        }
        // A triangle that takes a started mesh past the limit opens the
        // next mesh; one that passes it alone (it cannot: twelve bones at
        // most) still gets a mesh.
        if (bones.size() > static_cast<std::size_t>(kBoneLimit) && i > first) {
            std::unique_ptr<CPolyMesh> mesh = start();
            mesh->triangles.assign(triangles.begin() + static_cast<std::ptrdiff_t>(first),
                                   triangles.begin() + static_cast<std::ptrdiff_t>(i));
            // The running list already contains bones of the triangle that went over the limit, so
            // the closed mesh collects its own from its triangles.
            mesh->bones = mesh->CollectBones(m_vertices);
            m_meshes.push_back(std::move(mesh));
            first = i;
            bones.clear();
            // i is not advanced: the same triangle is visited again so that its bones enter the
            // emptied list of the next mesh.
            continue;
        }
        ++i;
    }
    std::unique_ptr<CPolyMesh> mesh = start();
    // When nothing was split off, the whole list is moved without a copy; otherwise the rest from
    // first onward is copied.
    if (first == 0)
        mesh->triangles = std::move(triangles);
    else
        mesh->triangles.assign(triangles.begin() + static_cast<std::ptrdiff_t>(first), triangles.end());
    // The set holds exactly the last mesh's bones.
    mesh->bones = std::move(bones);
    m_meshes.push_back(std::move(mesh));
    return true;
}

// Gives each vertex one tangent: the sum of the tangents of all triangles that use it, over all
// meshes, brought to unit length. The face tangents come from the positions and the V coordinates
// of the first UV set.
void CPolyData::BuildTangents()
{
    m_tangents.assign(m_vertices.size(), math3d::S3D{});
    for (const auto& mesh : m_meshes) {
        for (const SPolyTriangle& triangle : mesh->triangles) {
            const auto& c = triangle.corners;
            const auto position = [&](int corner) {
                return m_vertices[static_cast<std::size_t>(c[static_cast<std::size_t>(corner)].vertexIndex)].position;
            };
            const math3d::S3D t =
                TriangleTangent(position(0), position(1), position(2), c[0].uv1.y, c[1].uv1.y, c[2].uv1.y);
            for (const SPolyCorner& corner : c) {
                math3d::S3D& sum = m_tangents[static_cast<std::size_t>(corner.vertexIndex)];
                sum = {sum.x + t.x, sum.y + t.y, sum.z + t.z};
            }
        }
    }
    for (math3d::S3D& tangent : m_tangents) {
        // A usable tangent has a squared length near 1 after this, so 0.25 separates it clearly
        // from a failed one. The negated comparison below also catches NaN, which a plain "less
        // than" would let through.
        math3d::Normalize(tangent, tangent);
        // A sum of nothing, or of opposites.
        if (!(Dot(tangent, tangent) >= 0.25f))
            tangent = {1.0f, 0.0f, 0.0f};
    }
}

// Counts the front corners of the double-sided meshes to size the index, as each may need a
// negated normal of its own: 10 triangles without back faces give 30.
void CPolyData::AddBackFaces()
{
    std::size_t backCorners = 0;
    for (const auto& mesh : m_meshes) {
        if (mesh->doubleSided)
            backCorners += (mesh->triangles.size() - mesh->GetBackFaceCount()) * 3;
    }
    if (backCorners == 0)
        return;
    // The build's index knew which vertices one corner alone used; the
    // back faces break that.
    CPolyNormalIndex normalIndex;
    normalIndex.Rebuild(m_normals, m_vertices.size(), backCorners);
    for (const auto& mesh : m_meshes) {
        if (!mesh->doubleSided)
            continue;
        mesh->AddBackFaces([this, &normalIndex](std::int32_t index) {
            // Taken by value because Share is handed m_normals to add to, and growth could move
            // the list and leave a reference dangling. The other fields of the record are kept, so
            // the negated normal still belongs to the same vertex.
            SPolyNormal negated = m_normals[static_cast<std::size_t>(index)];
            negated.normal = {negated.normal.x * -1.0f, negated.normal.y * -1.0f, negated.normal.z * -1.0f};
            return normalIndex.Share(m_normals, negated);
        });
    }
}

// Counts back faces as well once AddBackFaces has run, so a double-sided mesh weighs in with both
// sides.
void CPolyData::CountPolygons()
{
    m_polygonCount = 0;
    for (const auto& mesh : m_meshes)
        m_polygonCount += static_cast<std::int32_t>(mesh->triangles.size());
}

// Orders by material, then sub-material, and only within those puts meshes without alpha before
// those with it, so an alpha mesh of material 0 still precedes an opaque one of material 1. Atlas
// pages number from kFirstAtlasMaterial and sort behind lower file materials. The stable sort
// keeps the build order among equals.
void CPolyData::SortMeshesForDrawing()
{
    std::stable_sort(m_meshes.begin(), m_meshes.end(), [](const auto& a, const auto& b) {
        return std::tie(a->materialNumber, a->subMaterialIndex, a->alpha, a->sprite) <
               std::tie(b->materialNumber, b->subMaterialIndex, b->alpha, b->sprite);
    });
}

bool CPolyData::BuildHeightGrid()
{
    // A model without ground meshes is no failure; its grid stays as Clear left it, built from no
    // triangles.
    const std::vector<CPolyMesh*> ground = SelectMeshes(&CPolyMesh::IsHeightCollision);
    if (ground.empty())
        return true;
    std::vector<STriangleCorners> triangles;
    if (!GetTriangles(ground, triangles))
        return false;
    m_heightGrid.Build(triangles);
    return true;
}

// An index outside the list returns false and leaves the output as it was; GetBoneParent behaves
// the same way.
bool CPolyData::GetBoneName(int index, std::string& name) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_bones.size())
        return false;
    name = m_bones[static_cast<std::size_t>(index)].name;
    return true;
}

bool CPolyData::GetBoneParent(int index, std::int32_t& parent) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_bones.size())
        return false;
    parent = m_bones[static_cast<std::size_t>(index)].parentIndex;
    return true;
}

// Tries three rules in turn and takes the first match in bone order. A name with "(Root)" wins
// whatever its parent; next comes a parentless bone with "Root" in its name, then the first
// parentless bone. Only a parent of exactly -1 counts as parentless.
std::int32_t CPolyData::FindRootBone() const
{
    const auto position = [this](auto found) {
        return found == m_bones.end() ? -1 : static_cast<std::int32_t>(found - m_bones.begin());
    };
    const std::int32_t marked = position(
        std::find_if(m_bones.begin(), m_bones.end(), [](const SPolyBone& b) { return NameHas(b.name, "(Root)"); }));
    if (marked >= 0)
        return marked;
    const std::int32_t named = position(std::find_if(m_bones.begin(), m_bones.end(), [](const SPolyBone& b) {
        return b.parentIndex == -1 && NameHas(b.name, "Root");
    }));
    if (named >= 0)
        return named;
    const std::int32_t top =
        position(std::find_if(m_bones.begin(), m_bones.end(), [](const SPolyBone& b) { return b.parentIndex == -1; }));
    // Falls back to 0 when nothing matched, also for a model without bones, so a caller has to
    // know that bones exist before using the result as an index.
    return std::max(top, 0);
}

// Covers the stored vertex positions, including vertices that no face uses; m_scale and m_offset
// are not applied. Without vertices it returns false and leaves both outputs alone.
bool CPolyData::GetBoundingBox(math3d::S3D& minimum, math3d::S3D& maximum) const
{
    if (m_vertices.empty())
        return false;
    // The box starts inside out, so the first vertex sets both ends. A NaN coordinate fails the
    // comparisons and leaves the box as it was.
    constexpr float kHuge = std::numeric_limits<float>::max();
    math3d::S3D low{kHuge, kHuge, kHuge};
    math3d::S3D high{-kHuge, -kHuge, -kHuge};
    for (const SPolyVertex& vertex : m_vertices) {
        const math3d::S3D& p = vertex.position;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    minimum = low;
    maximum = high;
    return true;
}

bool CPolyData::HasCollisionMesh() const
{
    return !SelectMeshes(&CPolyMesh::IsCollision).empty();
}

// The pointers are borrowed from m_meshes and are good only while those meshes exist, so they must
// not be kept across a Clear or a rebuild.
std::vector<CPolyMesh*> CPolyData::SelectMeshes(bool (CPolyMesh::*predicate)() const) const
{
    std::vector<CPolyMesh*> selected;
    for (const auto& mesh : m_meshes) {
        if ((mesh.get()->*predicate)())
            selected.push_back(mesh.get());
    }
    return selected;
}

// On failure, out keeps the triangles appended before the bad index.
bool CPolyData::GetTriangles(const std::vector<CPolyMesh*>& meshes, std::vector<STriangleCorners>& out) const
{
    for (const CPolyMesh* mesh : meshes) {
        for (const SPolyTriangle& triangle : mesh->triangles) {
            STriangleCorners corners;
            for (std::size_t i = 0; i < 3; ++i) {
                const auto index = static_cast<std::size_t>(triangle.corners[i].vertexIndex);
                if (index >= m_vertices.size())
                    return false;
                corners[i] = m_vertices[index].position;
            }
            out.push_back(corners);
        }
    }
    return true;
}

std::string CPolyData::Dump() const
{
    std::string text = FormatString(texts::kDumpCounts, static_cast<int>(m_vertices.size()),
                                    static_cast<int>(m_normals.size()), static_cast<int>(m_bones.size()),
                                    static_cast<int>(m_meshes.size()));
    for (std::size_t i = 0; i < m_meshes.size(); ++i) {
        text += FormatString("[%3d]", static_cast<int>(i));
        const CPolyMesh* mesh = m_meshes[i].get();
        if (!mesh) {
            text += "\n";
            continue;
        }
        // Exactly 0 and exactly 1 count as outside, and so does NaN; a single such corner in the
        // first UV set marks the whole mesh as wrapping.
        const auto outside = [](float value) { return !(value > 0.0f && value < 1.0f); };
        bool wraps = false;
        for (const SPolyTriangle& triangle : mesh->triangles) {
            for (const SPolyCorner& corner : triangle.corners)
                wraps = wraps || outside(corner.uv1.x) || outside(corner.uv1.y);
        }
        text += FormatString(texts::kDumpMesh, mesh->name.c_str(), mesh->combinedCount, mesh->materialNumber,
                             mesh->subMaterialIndex, mesh->alpha ? 1 : 0, mesh->sprite ? 1 : 0, wraps ? 1 : 0,
                             static_cast<int>(mesh->CollectBones(m_vertices).size()),
                             static_cast<int>(mesh->triangles.size()));
    }
    return text;
}

std::string CPolyData::DumpMaterials() const
{
    std::string text;
    for (const auto& [number, material] : m_materials.GetMaterials()) {
        if (material)
            text += material->Dump(0);
    }
    return text;
}

// Collects the textures into a set first, so one shared by several materials is counted once. A
// 1024 by 1024 texture adds 1024 * 1024 * 4 * 1.5 = 6291456 bytes; one without a surface adds
// nothing.
std::int32_t CPolyData::EstimateTextureMemory() const
{
    std::set<const CGameTexture*> textures;
    for (const auto& [number, material] : m_materials.GetMaterials()) {
        if (material)
            material->CollectTextures(textures);
    }
    std::int64_t bytes = 0;
    for (const CGameTexture* texture : textures) {
        if (texture && texture->GetSurface().Get())
            bytes += static_cast<std::int64_t>(static_cast<float>(texture->GetWidth()) *
                                               static_cast<float>(texture->GetHeight()) * 4.0f * 1.5f);
    }
    // The sum is kept in 64 bits and capped here, so 400 such textures, 2516582400 bytes, report
    // 2147483647 and not a negative number.
    return static_cast<std::int32_t>(std::min<std::int64_t>(bytes, std::numeric_limits<std::int32_t>::max()));
}

} // namespace sealengine
