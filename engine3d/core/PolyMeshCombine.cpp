/*
 * Judges whether a mesh fits a texture atlas, rescales its coordinates for one, and joins two
 * compatible meshes. CanMerge has to be asked before Merge, which repeats none of its tests. Both
 * need ascending bone lists, and Merge leaves the joined list ascending, so a merged mesh can be
 * tested and merged again.
 */
#include "engine3d/core/PolyMaterialMap.h"
#include "engine3d/core/PolyMesh.h"

#include <algorithm>
#include <iterator>
#include <tuple>

// What the atlas and the merge steps of the model build ask of a mesh.
namespace sealengine {

bool CPolyMesh::CanUseAtlas(const CPolyMaterialMap& materials) const
{
    return CanUseAtlas(materials.Find(materialNumber, subMaterialIndex));
}

bool CPolyMesh::CanUseAtlas(const CPolyMaterial* material) const
{
    if (uvScroll.x != 0.0f || uvScroll.y != 0.0f)
        return false;
    if (!material || material->GetColourTextures().GetCount() > 1)
        return false;
    // The bounds themselves are refused, so a corner at exactly 0 or 1 keeps the mesh out; a NaN
    // coordinate fails both comparisons and does the same.
    const auto inside = [](float value) { return value > 0.0f && value < 1.0f; };
    for (const SPolyTriangle& triangle : triangles) {
        for (const SPolyCorner& corner : triangle.corners) {
            if (!inside(corner.uv1.x) || !inside(corner.uv1.y))
                return false;
        }
    }
    return !environmentMapping;
}

// Maps u to u * a + b and v to v * c + d in the first UV set alone: with a = 0.5 and b = 0.5, u =
// 0.25 becomes 0.625.
void CPolyMesh::RemapUV(float a, float b, float c, float d)
{
    for (SPolyTriangle& triangle : triangles) {
        for (SPolyCorner& corner : triangle.corners)
            corner.uv1 = {corner.uv1.x * a + b, corner.uv1.y * c + d};
    }
}

bool CPolyMesh::CanMerge(const CPolyMesh& other, std::size_t boneLimit) const
{
    if (!combineAllowed || !other.combineAllowed)
        return false;
    if (std::tie(materialNumber, subMaterialIndex, hasUVSet2, hasUVSet3, sprite, skyDome) !=
        std::tie(other.materialNumber, other.subMaterialIndex, other.hasUVSet2, other.hasUVSet3, other.sprite,
                 other.skyDome))
        return false;
    // The size of the union of two ascending lists.
    std::size_t shared = 0;
    // {1, 3, 5} and {3, 5, 7} share 2, so the union has 3 + 3 - 2 = 4 bones and passes a boneLimit
    // of 4. In an unsorted list shared bones could be missed and the union counted too large.
    for (auto a = bones.begin(), b = other.bones.begin(); a != bones.end() && b != other.bones.end();) {
        if (*a < *b) {
            ++a;
        } else if (*b < *a) {
            ++b;
        } else {
            ++shared;
            ++a;
            ++b;
        }
    }
    if (bones.size() + other.bones.size() - shared > boneLimit)
        return false;
    // Floats compare with ==, so a NaN setting never merges.
    const auto settings = [](const CPolyMesh& m) {
        return std::make_tuple(m.shadowDraw, m.shadowDrawValue, m.zWrite, m.parallaxScale, m.reliefScale,
                               m.uvScroll.x, m.uvScroll.y, m.specularColour.x, m.specularColour.y,
                               m.specularColour.z, m.specularColour.w, m.specularStrength, m.heightCollision,
                               m.collision, m.blendMode, m.lighting, m.makeShadow, m.alpha, m.environmentMapping,
                               m.doubleSided);
    };
    return settings(*this) == settings(other);
}

void CPolyMesh::Merge(const CPolyMesh& other)
{
    // The other's faces go after ours, its back-face copies after ours, so
    // that the copies stay together at the end, where a re-apply of the
    // definitions removes exactly them.
    const auto ownFront = static_cast<std::ptrdiff_t>(triangles.size() - m_backCount);
    const auto otherFront = static_cast<std::ptrdiff_t>(other.triangles.size() - other.m_backCount);
    // With 10 triangles of which 2 are back copies, and 6 in the other of which 1 is, the order
    // becomes 8 + 5 front, then 2 + 1 back, and m_backCount becomes 3.
    triangles.insert(triangles.begin() + ownFront, other.triangles.begin(), other.triangles.begin() + otherFront);
    triangles.insert(triangles.end(), other.triangles.begin() + otherFront, other.triangles.end());
    m_backCount += other.m_backCount;

    std::vector<std::int32_t> together;
    together.reserve(bones.size() + other.bones.size());
    std::set_union(bones.begin(), bones.end(), other.bones.begin(), other.bones.end(), std::back_inserter(together));
    bones = std::move(together);
    ++combinedCount;
}

} // namespace sealengine
