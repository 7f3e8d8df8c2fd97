#pragma once

#include "engine3d/core/MaterialList.h"
#include "engine3d/core/ResourceCache.h"
#include "foundation/common/CountedRef.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sealengine {

class CMeshPart;
class CPolyData;
class CSurfaceTextureCache;
struct SPolyCorner;

// One corner of a model triangle with the palette slots of the bones that
// move its position (none in a list that is not skinned). Equal keys make
// one vertex.
struct SVertexKey {
    const SPolyCorner* corner = nullptr;
    std::array<std::int32_t, 4> slots{};
    std::uint8_t slotCount = 0;
};

// Position, normal, colour, blend byte, the three texture sets and the
// slots, in that order. Floats that are not numbers sort after every number
// and tie with each other, so that a damaged model keeps the order a
// strict weak order.
struct SVertexKeyLess {
    bool operator()(const SVertexKey& a, const SVertexKey& b) const;
};

struct SPartTriangle {
    std::array<SVertexKey, 3> keys;
    std::array<std::int32_t, 3> vertices{-1, -1, -1};
};

// A model's polygon data as the card draws it: one vertex buffer and one
// index buffer shared by every object that shows the model, the model's
// drawing materials and one part per mesh with triangles. Built once, then
// read only; the resource manager's cache shares it by the model's name.
class CConstMeshList final : public CResourceCacheObject<CConstMeshList> {
public:
    CConstMeshList(std::string key, CResourceCache<CConstMeshList>* owner);

    // Parts, materials and the merged vertices of the model; textures come
    // from the layer's surface texture cache. False at a mesh without its
    // material (reported) or a corner that points outside the model's
    // lists. The list keeps the model alive: its keys point into it.
    bool Build(CPolyData& data, bool skinned, CSurfaceTextureCache* textures);

    // True without a buffer when there are no vertices; false when the
    // engine gives no buffer or it cannot be filled.
    bool CreateVertexBuffer(const CPolyData& data, bool tangentsWanted, bool skinned, IGraphEngine& engine);
    // One index per corner of every part, 16-bit while the vertices allow.
    bool CreateIndexBuffer(IGraphEngine& engine);
    // The vertex buffer is there and filled.
    bool IsReady() const;

    // Both buffers set on the device for the draws that follow; false
    // without either.
    bool BindBuffers() const;
    // Set by the owner once both buffers are made.
    bool AreBuffersCreated() const { return m_buffersCreated; }
    void SetBuffersCreated() { m_buffersCreated = true; }

    const std::vector<std::unique_ptr<CMeshPart>>& GetParts() const { return m_parts; }
    // The model built from; null before a build.
    CPolyData* GetPolyData() const { return m_data.Get(); }
    const CMaterialList& GetMaterials() const { return m_materials; }
    bool IsSkinned() const { return m_skinned; }
    const std::vector<SVertexKey>& GetVertexKeys() const { return m_keys; }
    const common::CInterfacePtr<IVertexBuffer>& GetVertexBuffer() const { return m_vertexBuffer; }
    const common::CInterfacePtr<IIndexBuffer>& GetIndexBuffer() const { return m_indexBuffer; }

private:
    ~CConstMeshList() override;

    void Clear();
    bool BuildParts(CPolyData& data);
    void AssignVertexIndices();

    CMaterialList m_materials;
    std::vector<std::unique_ptr<CMeshPart>> m_parts;
    std::vector<SVertexKey> m_keys;
    std::map<SVertexKey, std::int32_t, SVertexKeyLess> m_keyIndex;
    common::CInterfacePtr<IVertexBuffer> m_vertexBuffer;
    common::CInterfacePtr<IIndexBuffer> m_indexBuffer;
    bool m_skinned = false;
    bool m_buffersCreated = false;
    common::CCountedRef<CPolyData> m_data;
};

} // namespace sealengine
