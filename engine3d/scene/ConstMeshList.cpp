/*
 * Turns a model's meshes into parts that share one vertex buffer and one index buffer. Build
 * checks the corners, finds the materials and merges corners with equal keys into single vertices;
 * the order of m_keys is the vertex order. CreateVertexBuffer and CreateIndexBuffer read that
 * result, so they come after Build. The keys point at corners inside the model, which is why a
 * reference to it is held until Clear.
 */
#include "engine3d/scene/ConstMeshList.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/scene/FloatOrder.h"
#include "engine3d/scene/MeshPart.h"
#include "engine3d/scene/MeshVertex.h"
#include "engine3d/scene/SceneTexts.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sealengine {
namespace {

template <class T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares what the corners contain, not their addresses, so equal corners of different triangles
// or meshes become one vertex. The slots count too: one corner used with different slots needs
// separate vertices, because the slots become its blend indices.
int CompareKeys(const SVertexKey& a, const SVertexKey& b)
{
    const SPolyCorner& x = *a.corner;
    const SPolyCorner& y = *b.corner;
    if (int c = Compare(x.vertexIndex, y.vertexIndex))
        return c;
    if (int c = Compare(x.normalIndex, y.normalIndex))
        return c;
    if (int c = Compare(x.colour, y.colour))
        return c;
    if (int c = Compare(static_cast<std::uint8_t>(x.cornerByte), static_cast<std::uint8_t>(y.cornerByte)))
        return c;
    const math3d::SFloat2* xs[] = {&x.uv1, &x.uv2, &x.uv3};
    const math3d::SFloat2* ys[] = {&y.uv1, &y.uv2, &y.uv3};
    for (int set = 0; set < 3; ++set) {
        // A plain less-than would make NaN equal to every number and break the strict order that
        // the key index relies on.
        if (int c = CompareFloats(xs[set]->x, ys[set]->x))
            return c;
        if (int c = CompareFloats(xs[set]->y, ys[set]->y))
            return c;
    }
    // Once the counts are known to be equal, the loop can read both slot arrays up to the same
    // end.
    if (int c = Compare(a.slotCount, b.slotCount))
        return c;
    for (std::uint8_t i = 0; i < a.slotCount; ++i) {
        if (int c = Compare(a.slots[i], b.slots[i]))
            return c;
    }
    return 0;
}

void CopyPoint(float* out, const math3d::S3D& point)
{
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}

void CopyUV(float* out, const math3d::SFloat2& uv)
{
    out[0] = uv.x;
    out[1] = uv.y;
}

bool AnyMesh(const CPolyData& data, bool CPolyMesh::*flag)
{
    for (const auto& mesh : data.GetMeshes()) {
        if (mesh && (*mesh).*flag)
            return true;
    }
    return false;
}

} // namespace

bool SVertexKeyLess::operator()(const SVertexKey& a, const SVertexKey& b) const
{
    return CompareKeys(a, b) < 0;
}

CConstMeshList::CConstMeshList(std::string key, CResourceCache<CConstMeshList>* owner)
    : CResourceCacheObject<CConstMeshList>(std::move(key), owner)
{
}

CConstMeshList::~CConstMeshList()
{
    // Clear leaves the two buffers alone, so they are released here.
    m_vertexBuffer.Release();
    m_indexBuffer.Release();
    Clear();
}

void CConstMeshList::Clear()
{
    // Keys and parts go before the model reference, since they point into the model's records.
    m_keyIndex.clear();
    m_keys.clear();
    m_parts.clear();
    m_materials = CMaterialList();
    m_skinned = false;
    m_buffersCreated = false;
    m_data = common::CCountedRef<CPolyData>();
}

bool CConstMeshList::Build(CPolyData& data, bool skinned, CSurfaceTextureCache* textures)
{
    Clear();
    // Keys and parts point into the model's records.
    m_data = common::CCountedRef<CPolyData>(&data);
    m_skinned = skinned;
    if (!m_materials.Build(data.GetMaterials(), textures) || !BuildParts(data))
        return false;
    // Runs after every part has its palette: a key, slots included, must not change once it is in
    // the index.
    AssignVertexIndices();
    return true;
}

bool CConstMeshList::BuildParts(CPolyData& data)
{
    const auto& meshes = data.GetMeshes();
    const std::size_t vertexCount = data.GetVertices().size();
    const std::size_t normalCount = data.GetNormals().size();
    m_parts.reserve(meshes.size());
    std::int64_t startIndex = 0;
    for (const auto& mesh : meshes) {
        if (!mesh)
            return false;
        // Empty meshes make no part, so a part's number can be lower than its mesh's number.
        if (mesh->triangles.empty())
            continue;
        std::vector<SPartTriangle> triangles(mesh->triangles.size());
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                const SPolyCorner& corner = mesh->triangles[t].corners[k];
                // The sign is tested before each cast. One bad corner in any mesh fails the whole
                // build.
                if (corner.vertexIndex < 0 || static_cast<std::size_t>(corner.vertexIndex) >= vertexCount ||
                    corner.normalIndex < 0 || static_cast<std::size_t>(corner.normalIndex) >= normalCount)
                    return false;
                // The address of the model's own corner is stored, so the model's triangle lists
                // must not be reallocated while the keys live.
                triangles[t].keys[k].corner = &corner;
            }
        }
        CMaterial* first = nullptr;
        CMaterial* second = nullptr;
        if (!m_materials.FindMaterial(mesh->materialNumber, mesh->subMaterialIndex, mesh->hasUVSet3, first, second))
            return ReportError(FormatString(texts::kMeshWithoutMaterial, mesh->name.c_str()));
        // Index buffer positions are ints for the graph engine.
        if (startIndex + 3 * static_cast<std::int64_t>(triangles.size()) > std::numeric_limits<std::int32_t>::max())
            return false;
        auto part = std::make_unique<CMeshPart>(*mesh, *this, std::move(triangles), m_skinned, first, second,
                                                static_cast<std::int32_t>(startIndex));
        // A first part of 100 triangles takes indices 0 to 299 and the next starts at 300. The
        // count comes from the part because the local triangle list has been moved into it.
        startIndex += 3 * static_cast<std::int64_t>(part->GetTriangleCount());
        part->BuildPalette(data.GetVertices());
        m_parts.push_back(std::move(part));
    }
    return true;
}

void CConstMeshList::AssignVertexIndices()
{
    // Triangles A B C and B C D show the merging: A, B and C get 0, 1 and 2, then B and C are
    // found again and only D is new, with 3. The part's range is then lowest 0 and count 4.
    for (const auto& part : m_parts) {
        std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
        std::int32_t highest = -1;
        for (SPartTriangle& triangle : part->GetTriangles()) {
            for (std::size_t k = 0; k < 3; ++k) {
                const auto next = static_cast<std::int32_t>(m_keys.size());
                // An existing entry is left untouched, so next is used only for a new key, where
                // it equals the position the key takes in m_keys.
                const auto [entry, inserted] = m_keyIndex.try_emplace(triangle.keys[k], next);
                if (inserted)
                    m_keys.push_back(triangle.keys[k]);
                triangle.vertices[k] = entry->second;
                lowest = std::min(lowest, entry->second);
                highest = std::max(highest, entry->second);
            }
        }
        // Both ends belong to the range: 4 to 9 gives a count of 6. The range may span vertices
        // the part doesn't use, because the numbering is shared by all parts. BuildParts skips
        // empty meshes, so highest has been set by now.
        part->SetVertexRange(lowest, highest - lowest + 1);
    }
}

bool CConstMeshList::CreateVertexBuffer(const CPolyData& data, bool tangentsWanted, bool skinned,
                                        IGraphEngine& engine)
{
    // A model without triangles succeeds here without making a buffer.
    if (m_keys.empty())
        return true;
    // Both flags are asked of the whole model because its meshes share one buffer: a single mesh
    // with the set makes it copied for all.
    const bool secondSet = AnyMesh(data, &CPolyMesh::hasUVSet2);
    const bool twoMaterials = AnyMesh(data, &CPolyMesh::hasUVSet3);
    const auto& positions = data.GetVertices();
    const auto& normals = data.GetNormals();
    const auto& tangents = data.GetTangents();
    std::vector<SMeshVertex> vertices(m_keys.size());
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const SVertexKey& key = m_keys[i];
        const SPolyCorner& corner = *key.corner;
        SMeshVertex& out = vertices[i];
        // Whatever is skipped below, such as a missing tangent or uv set, then reads as zero.
        std::memset(&out, 0, sizeof(out));
        const auto vertexIndex = static_cast<std::size_t>(corner.vertexIndex);
        const auto normalIndex = static_cast<std::size_t>(corner.normalIndex);
        // Build checked both against this model; another one may be shorter.
        const SPolyVertex* vertex = vertexIndex < positions.size() ? &positions[vertexIndex] : nullptr;
        if (vertex)
            CopyPoint(out.position, vertex->position);
        if (normalIndex < normals.size())
            CopyPoint(out.normal, normals[normalIndex].normal);
        if (tangentsWanted && vertexIndex < tangents.size())
            CopyPoint(out.tangent, tangents[vertexIndex]);
        out.colour = corner.colour;
        // The corner byte becomes the top byte: 0x80 gives 0x80000000. The mask removes the sign
        // extension of a negative byte, and the cast makes the shift unsigned.
        out.blendColour = twoMaterials ? static_cast<std::uint32_t>(corner.cornerByte & 0xFF) << 24 : 0xFFFFFFFFu;
        CopyUV(out.uv0, corner.uv1);
        if (secondSet)
            CopyUV(out.uv1, corner.uv2);
        if (twoMaterials)
            CopyUV(out.uv2, corner.uv3);
        for (std::uint8_t s = 0; s < key.slotCount; ++s)
            out.blendIndices[s] = static_cast<std::uint8_t>(key.slots[s]);
        const bool weighted = skinned && vertex && vertex->weightCount > 0;
        // A vertex without weights follows its first blend index completely.
        if (!weighted) {
            out.blendWeights[0] = 1.0f;
            continue;
        }
        const auto weights = vertex->GetWeights();
        // At most four weights are taken; with fewer, the rest stay zero.
        std::copy_n(weights.begin(), std::min<std::size_t>(weights.size(), 4), out.blendWeights);
    }
    m_vertexBuffer.Reset(engine.CreateVertexBuffer());
    IVertexBuffer* buffer = m_vertexBuffer.Get();
    return buffer && buffer->CreateWithData(static_cast<int>(vertices.size()), kMeshVertexElements,
                                            kMeshVertexElementCount, vertices.data());
}

bool CConstMeshList::CreateIndexBuffer(IGraphEngine& engine)
{
    std::size_t count = 0;
    for (const auto& part : m_parts)
        count += 3 * static_cast<std::size_t>(part->GetTriangleCount());
    // With 65535 vertices the highest index is 65534 and two bytes are used; from 65536 on each
    // index takes four. The value 0xFFFF thus never occurs in a narrow buffer.
    const bool wide = m_keys.size() > 0xFFFF;
    // Sized exactly, since the loop below writes without checking: 300 indices take 600 bytes
    // narrow or 1200 wide.
    std::vector<std::uint8_t> bytes(count * (wide ? 4 : 2));
    std::size_t at = 0;
    // The parts must be written in the order BuildParts made them, or their start indices would
    // point at other parts' triangles.
    for (const auto& part : m_parts) {
        for (const SPartTriangle& triangle : part->GetTriangles()) {
            for (std::int32_t vertex : triangle.vertices) {
                if (wide) {
                    const auto value = static_cast<std::uint32_t>(vertex);
                    std::memcpy(&bytes[at], &value, 4);
                    at += 4;
                } else {
                    const auto value = static_cast<std::uint16_t>(vertex);
                    std::memcpy(&bytes[at], &value, 2);
                    at += 2;
                }
            }
        }
    }
    m_indexBuffer.Reset(engine.CreateIndexBuffer());
    IIndexBuffer* buffer = m_indexBuffer.Get();
    return buffer && buffer->CreateWithData(static_cast<int>(count), wide, bytes.data());
}

bool CConstMeshList::IsReady() const
{
    // Asked for every shown object each frame, on the main thread, which
    // is also the only one that makes or replaces the buffer: no
    // reference of its own is needed to read it.
    IVertexBuffer* buffer = m_vertexBuffer.Get();
    return buffer && buffer->IsCreated() && buffer->IsFilled();
}

bool CConstMeshList::BindBuffers() const
{
    // Local references keep both buffers alive until binding is done.
    const common::CInterfacePtr<IIndexBuffer> indices(m_indexBuffer);
    const common::CInterfacePtr<IVertexBuffer> vertices(m_vertexBuffer);
    if (!indices.Get() || !vertices.Get())
        return false;
    return indices.Get()->Bind() && vertices.Get()->Bind();
}

} // namespace sealengine
