/*
 * Derives a mesh's settings from its name and material, and manages the mirrored triangles kept at
 * the end of its list. ResetFlags gives the baseline that definition rules then overwrite, so it
 * has to run before them.
 */
#include "engine3d/core/PolyMesh.h"

#include <algorithm>

namespace sealengine {

// Members are initialised in declaration order, so collision compares the finished name member,
// not the moved-from parameter. The whole name must match, and ResetFlags leaves the result alone.
CPolyMesh::CPolyMesh(std::string meshName, std::int32_t material, std::int32_t subMaterial, bool uvSet2, bool uvSet3,
                     bool materialSprite)
    : name(std::move(meshName)), materialNumber(material), subMaterialIndex(subMaterial), hasUVSet2(uvSet2),
      hasUVSet3(uvSet3), collision(name == "collision")
{
    ResetFlags(materialSprite);
}

void CPolyMesh::ResetFlags(bool materialSprite)
{
    RemoveBackFaces();
    sprite = materialSprite || HasFlag("(sprite)");
    skyDome = false;
    shadowDraw = true;
    shadowDrawValue = 1.0f;
    makeShadow = !HasFlag("(nomakeshadow)");
    zWrite = true;
    parallaxScale = 0.1f;
    reliefScale = 0.1f;
    uvScroll = {0.0f, 0.0f};
    specularColour = {1.0f, 1.0f, 1.0f, 0.0f};
    specularStrength = 0.0f;
    heightCollision = false;
    blendMode = 0;
    lighting = !HasFlag("(nolighting)");
    // For example "glass(alpha)(both)" turns on alpha and doubleSided and leaves lighting on.
    alpha = HasFlag("(alpha)");
    environmentMapping = HasFlag("(env)");
    doubleSided = HasFlag("(both)");
    combineAllowed = true;
}

void CPolyMesh::RemoveBackFaces()
{
    // The min keeps the unsigned subtraction from wrapping if the list has become shorter than the
    // count.
    triangles.resize(triangles.size() - std::min(m_backCount, triangles.size()));
    m_backCount = 0;
}

std::vector<std::int32_t> CPolyMesh::CollectBones(const std::vector<SPolyVertex>& vertices) const
{
    std::vector<std::int32_t> found;
    for (const SPolyTriangle& triangle : triangles) {
        for (const SPolyCorner& corner : triangle.corners) {
            // A negative index turns into a huge unsigned value, so the one range check below
            // skips it as well.
            const auto index = static_cast<std::size_t>(corner.vertexIndex);
            if (index >= vertices.size())
                continue;
            const std::span<const std::int32_t> bones = vertices[index].GetBoneIndices();
            found.insert(found.end(), bones.begin(), bones.end());
        }
    }
    // unique drops just adjacent repeats, hence the sort: 3, 1, 3 becomes 1, 3.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace sealengine
