#pragma once

#include "engine3d/core/PolyRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sealengine {

class CPolyMaterial;
class CPolyMaterialMap;

// One triangle list of a model with one material and one set of render
// settings. Name flags are case-sensitive parts of the name; the
// definition data changes the settings afterwards.
class CPolyMesh {
public:
    CPolyMesh(std::string name, std::int32_t materialNumber, std::int32_t subMaterialIndex, bool hasUVSet2,
              bool hasUVSet3, bool materialSprite);

    // The settings as the name and the material give them; double-sided
    // meshes lose the back faces added for them.
    void ResetFlags(bool materialSprite);
    // Appends a mirrored copy of every triangle that is not one already,
    // its normals from share (normal index, negated) and marked as such.
    template <class ShareNegated>
    void AddBackFaces(ShareNegated share);
    void RemoveBackFaces();

    bool IsHeightCollision() const { return heightCollision; }
    bool IsCollision() const { return collision; }
    std::size_t GetBackFaceCount() const { return m_backCount; }
    // The distinct bones of the triangles' vertices, ascending.
    std::vector<std::int32_t> CollectBones(const std::vector<SPolyVertex>& vertices) const;

    // Whether the mesh may draw from an atlas page: no scroll, no
    // environment mapping, one colour texture at most, and every UV of set
    // 1 strictly inside (0, 1).
    bool CanUseAtlas(const CPolyMaterialMap& materials) const;
    // The same with the mesh's material already found (null for none).
    bool CanUseAtlas(const CPolyMaterial* material) const;
    // UV set 1 of every corner := (u * a + b, v * c + d).
    void RemapUV(float a, float b, float c, float d);
    // Equal material and settings, both allowing it, and at most boneLimit
    // bones together.
    bool CanMerge(const CPolyMesh& other, std::size_t boneLimit) const;
    // Takes the other's triangles and bones.
    void Merge(const CPolyMesh& other);

    std::string name;
    std::int32_t materialNumber;
    std::int32_t subMaterialIndex;
    bool hasUVSet2;
    bool hasUVSet3;
    bool sprite = false;
    bool skyDome = false;
    std::vector<SPolyTriangle> triangles;
    std::vector<std::int32_t> bones;
    bool shadowDraw = true;
    bool makeShadow = true;
    float shadowDrawValue = 1.0f;
    bool zWrite = true;
    float parallaxScale = 0.1f;
    float reliefScale = 0.1f;
    math3d::SFloat2 uvScroll;
    math3d::SFloat4 specularColour{1.0f, 1.0f, 1.0f, 0.0f};
    float specularStrength = 0.0f;
    bool heightCollision = false;
    bool collision;
    // 0 normal, 1 additive.
    std::int32_t blendMode = 0;
    bool lighting = true;
    bool alpha = false;
    bool environmentMapping = false;
    bool doubleSided = false;
    bool combineAllowed = true;
    std::int32_t combinedCount = 0;

private:
    bool HasFlag(const char* flag) const { return name.find(flag) != std::string::npos; }

    // The mirrored copies at the end of the triangle list: they are always
    // appended after every real face, and removed by this count alone.
    std::size_t m_backCount = 0;
};

template <class ShareNegated>
void CPolyMesh::AddBackFaces(ShareNegated share)
{
    RemoveBackFaces();
    const std::size_t front = triangles.size();
    triangles.reserve(front * 2);
    for (std::size_t i = 0; i < front; ++i) {
        SPolyTriangle copy = triangles[i];
        for (SPolyCorner& corner : copy.corners)
            corner.normalIndex = share(corner.normalIndex);
        std::swap(copy.corners[1], copy.corners[2]);
        triangles.push_back(copy);
    }
    m_backCount = front;
}

} // namespace sealengine
