#pragma once

#include "engine3d/core/HeightGrid.h"
#include "engine3d/core/PolyMaterialMap.h"
#include "engine3d/core/PolyMesh.h"
#include "engine3d/core/PolyRecords.h"
#include "engine3d/core/ResourceCache.h"
#include "foundation/math3d/Matrix.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IEXTreeReader;
class IGraph;
class ISurfaceFactory;

namespace sealengine {

class CGameTextureCache;
class CModelResourceManager;
class CPOLReader;
class CPolyNormalIndex;
struct SPOLBoneWeight;
struct SPOLObject;

// A bone record holds the inverse of the bone's bind pose: the move by its
// position, then the turn by its rotation. A skinned vertex is drawn
// unchanged while its bone stands in the bind pose.
math3d::SMatrix InverseBindMatrix(const SPolyBone& bone);

// A polygon model as the engine draws it: bones, weighted vertices, shared
// corner normals, meshes in draw order with their materials and render
// settings, the ground grid and the definition settings. Built once from a
// POL image and shared by name through the resource manager's cache.
class CPolyData final : public CResourceCacheObject<CPolyData> {
public:
    static constexpr std::int32_t kBoneLimit = 256;
    // The material number of the first atlas page; file materials number
    // from 0.
    static constexpr std::int32_t kFirstAtlasMaterial = 1000;
    static constexpr int kAtlasPageSize = 2048;

    CPolyData(std::string key, CGameTextureCache* textureCache, CResourceCache<CPolyData>* owner);

    // From the POL image and the model's definition node (null for none);
    // path names the file, its folder the textures. The surface factory,
    // the pixel operations and the merge switch serve the texture atlas.
    bool Build(const std::uint8_t* data, int size, IEXTreeReader* definitions, const std::string& path,
               CModelResourceManager* manager, ISurfaceFactory* surfaceFactory, IGraph* graph, bool merge);

    // The definition node's settings; false, nothing changed, for null.
    bool ReadDefinitions(IEXTreeReader* node);
    // The settings of a changed node on the built model.
    void ReapplyDefinitions(IEXTreeReader* node);

    bool GetBoneName(int index, std::string& name) const;
    bool GetBoneParent(int index, std::int32_t& parent) const;
    std::int32_t FindRootBone() const;
    bool GetBoundingBox(math3d::S3D& minimum, math3d::S3D& maximum) const;
    bool HasCollisionMesh() const;
    std::vector<CPolyMesh*> SelectMeshes(bool (CPolyMesh::*predicate)() const) const;
    // Appends the corner positions of the meshes' triangles; false at the
    // first vertex index outside the vertices.
    bool GetTriangles(const std::vector<CPolyMesh*>& meshes, std::vector<STriangleCorners>& out) const;
    std::string Dump() const;

    // Packs the single colour textures of simple meshes into atlas pages
    // with a material each and points the meshes at them; false when a
    // page cannot be made.
    bool CombineTextures(CModelResourceManager* manager, ISurfaceFactory* surfaceFactory, IGraph* graph);
    // Joins meshes of equal material and settings whose bones fit in one
    // list.
    void MergeMeshes();
    std::string DumpMaterials() const;
    std::int32_t EstimateTextureMemory() const;

    const math3d::S3D& GetOffset() const { return m_offset; }
    float GetScale() const { return m_scale; }
    float GetShadowBoneRadius() const { return m_shadowBoneRadius; }
    const std::vector<SPolyMotionEntry>& GetMotionEntries() const { return m_motionEntries; }
    const CPolyMaterialMap& GetMaterials() const { return m_materials; }
    const std::vector<SPolyBone>& GetBones() const { return m_bones; }
    const std::vector<std::unique_ptr<CPolyMesh>>& GetMeshes() const { return m_meshes; }
    const std::vector<SPolyVertex>& GetVertices() const { return m_vertices; }
    const std::vector<SPolyNormal>& GetNormals() const { return m_normals; }
    const std::vector<math3d::S3D>& GetTangents() const { return m_tangents; }
    const std::string& GetPath() const { return m_path; }
    std::int32_t GetPolygonCount() const { return m_polygonCount; }
    const CHeightGrid& GetHeightGrid() const { return m_heightGrid; }
    float GetBoundingRadius() const { return m_boundingRadius; }

private:
    ~CPolyData() override = default;

    void Clear();
    bool BuildMaterials(CPOLReader& reader);
    bool BuildMeshes(CPOLReader& reader);
    // The object's vertices, then its meshes, one list of triangles per
    // sub-material key in ascending order, both read from the image; the
    // object's vertex offsets and UV records are released once taken.
    bool BuildObjectMeshes(const CPOLReader& reader, SPOLObject& object, std::int32_t objectIndex,
                           std::int32_t group, bool subMaterials, CPolyNormalIndex& normalIndex,
                           bool& droppedWeights);
    // The vertex's weights; true when one naming a bone the model does not
    // have was left out.
    bool TakeWeights(const std::vector<SPOLBoneWeight>& weights, SPolyVertex& vertex) const;
    // Meshes of at most kBoneLimit bones from the triangles; weighted tells
    // whether any of their vertices has weights.
    bool BuildMesh(const std::string& name, std::int32_t material, std::int32_t subKey, bool uvSet2, bool uvSet3,
                   bool weighted, std::vector<SPolyTriangle>&& triangles);
    void BuildTangents();
    void AddBackFaces();
    void CountPolygons();
    void SortMeshesForDrawing();
    bool BuildHeightGrid();
    void ReadMeshSettings(IEXTreeReader& settings);
    void ReadMotionEntries(IEXTreeReader& motions);
    std::vector<CPolyMesh*> SelectMeshesByName(const std::string& name, bool partial) const;
    bool IsMaterialSprite(const CPolyMesh& mesh) const;
    // The mesh's material when the mesh may draw from an atlas page, else
    // null.
    CPolyMaterial* FindAtlasMaterial(const CPolyMesh& mesh) const;

    math3d::S3D m_offset;
    float m_scale = 1.0f;
    float m_shadowBoneRadius = 0.1f;
    std::vector<SPolyMotionEntry> m_motionEntries;
    CPolyMaterialMap m_materials;
    std::vector<SPolyBone> m_bones;
    std::vector<std::unique_ptr<CPolyMesh>> m_meshes;
    std::vector<SPolyVertex> m_vertices;
    std::vector<SPolyNormal> m_normals;
    std::string m_path;
    std::int32_t m_polygonCount = 0;
    CGameTextureCache* m_textureCache;
    std::vector<math3d::S3D> m_tangents;
    CHeightGrid m_heightGrid;
    float m_boundingRadius = 0.0f;
};

} // namespace sealengine
