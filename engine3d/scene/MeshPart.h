#pragma once

#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/MatrixIndexList.h"

#include "foundation/math3d/Matrix.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IMatrixList;

namespace sealengine {

class CDrawParam;
class CMaterial;
class CPolyMesh;
class ShadowMap;
struct SPolyVertex;
struct SSceneRenderParam;

// The drawable piece of one mesh inside a mesh list: a range of the shared
// index buffer, the mesh's one or two materials and, in a skinned list, the
// palette that numbers the bones the mesh uses from 0.
class CMeshPart {
public:
    // Bone numbers are below this; the palette build checks them.
    static constexpr std::int32_t kBoneTableSize = 1024;

    CMeshPart(const CPolyMesh& mesh, const CConstMeshList& list, std::vector<SPartTriangle> triangles, bool skinned,
              CMaterial* first, CMaterial* second, std::int32_t startIndex);
    CMeshPart(const CMeshPart&) = delete;
    CMeshPart& operator=(const CMeshPart&) = delete;

    // Gives each distinct bone of the mesh a slot, in order of first
    // appearance, and, when skinned, every corner key the slots of the
    // bones that move its position (-1 for a bone the mesh has not, or a
    // number outside 0 to 1023, which gets no slot); vertex indices must be
    // inside vertices.
    void BuildPalette(const std::vector<SPolyVertex>& vertices);

    bool BindBuffers();
    bool Draw(const CDrawParam& draw, const SSceneRenderParam& render);
    bool DrawShadow(ShadowMap& map, const math3d::SMatrix& world, IMatrixList* bones, const CDrawParam& draw);
    // One draw of every world matrix the parameters carry.
    bool DrawInstanced(const CDrawParam& draw, const SSceneRenderParam& render);
    bool DrawShadowInstanced(ShadowMap& map, IMatrixList* bones, const CDrawParam& draw);

    std::vector<SPartTriangle>& GetTriangles() { return m_triangles; }
    const std::vector<SPartTriangle>& GetTriangles() const { return m_triangles; }
    int GetTriangleCount() const { return static_cast<int>(m_triangles.size()); }
    const CPolyMesh& GetMesh() const { return m_mesh; }
    CMaterial* GetFirstMaterial() const { return m_first; }
    CMaterial* GetSecondMaterial() const { return m_second; }
    CMatrixIndexList& GetPalette() { return m_palette; }
    const std::map<std::int32_t, std::int32_t>& GetBoneMap() const { return m_boneMap; }
    std::int32_t GetStartIndex() const { return m_startIndex; }
    bool IsSkinned() const { return m_skinned; }
    std::int32_t GetLowestVertex() const { return m_lowestVertex; }
    std::int32_t GetVertexSpan() const { return m_vertexSpan; }
    void SetVertexRange(std::int32_t lowest, std::int32_t span)
    {
        m_lowestVertex = lowest;
        m_vertexSpan = span;
    }

private:
    bool DrawTriangles(const CDrawParam& draw, bool instanced);
    bool DrawCaster(ShadowMap& map, const math3d::SMatrix& world, bool instanced, IMatrixList* bones,
                    const CDrawParam& draw);

    const CPolyMesh& m_mesh;
    const CConstMeshList& m_list;
    std::string m_name;
    std::vector<SPartTriangle> m_triangles;
    std::map<std::int32_t, std::int32_t> m_boneMap;
    CMatrixIndexList m_palette;
    std::int32_t m_startIndex;
    std::int32_t m_lowestVertex = 0;
    std::int32_t m_vertexSpan = 0;
    bool m_skinned;
    CMaterial* m_first;
    CMaterial* m_second;
};

} // namespace sealengine
