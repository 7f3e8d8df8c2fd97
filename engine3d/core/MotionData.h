#pragma once

#include "engine3d/core/MotionKeys.h"
#include "engine3d/core/ResourceCache.h"
#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IEXTreeReader;

namespace sealengine {

struct SPolyMotionEntry;

// One bone's pose: a rotation quaternion (x, y, z, w) and a position in
// metres.
struct SMotionKey {
    math3d::SFloat4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
    math3d::S3D position;

    // The rotation with the position as its translation row.
    math3d::SMatrix ToMatrix() const;
};

struct SMotionBone {
    std::string name;
    std::int32_t id = -1;
    std::int32_t parentId = -1;
    // In the motion's bone table; -1 for a root.
    std::int32_t parentIndex = -1;
    // One per frame, or none.
    std::vector<SMotionKey> keys;
};

// A skeletal motion read from a MOT file, with the colour, alpha and
// texture-animation keys its model's definitions give it; shared through
// the resource manager's motion cache under "folder/motion".
class CMotionData final : public CResourceCacheObject<CMotionData> {
public:
    using MeshVectorKeys = std::map<std::string, std::vector<SVectorKey>>;
    using MeshFloatKeys = std::map<std::string, std::vector<SFloatKey>>;
    using MeshIntKeys = std::map<std::string, std::vector<SIntKey>>;

    CMotionData(std::string key, CResourceCache<CMotionData>* owner)
        : CResourceCacheObject(std::move(key), owner)
    {
    }

    // The MOT image, then the additional data of the definition node (null
    // for none), whose failure leaves the motion usable. False, the motion
    // empty, when the image does not read.
    bool Load(const std::uint8_t* data, int size, IEXTreeReader* definitions);
    void Clear();

    // One key per bone, interpolated at a fractional frame.
    void GetPose(float frame, std::vector<SMotionKey>& out) const;
    // The model-space matrix of every bone of this motion at frame, blended
    // by rate with the bone of the same index in other at otherFrame.
    void GetBlendedBoneMatrices(float frame, const CMotionData& other, float otherFrame, float rate,
                                std::vector<math3d::SMatrix>& out) const;
    // The first bone of the name; -1 for none.
    int FindBone(const std::string& name) const;

    // Appends the keys of the motion's node below the definitions and
    // sorts them; false for null and for a frame name that is no number
    // (reported).
    bool ReadAdditionalData(IEXTreeReader* definitions);
    bool ReloadAdditionalData(IEXTreeReader* definitions);

    std::int32_t GetFrameCount() const { return m_frameCount; }
    const std::vector<SMotionBone>& GetBones() const { return m_bones; }
    // The name it was asked for: the key after its first "/".
    std::string GetMotionName() const;

    const std::vector<SVectorKey>& GetObjectDiffuseKeys() const { return m_objectDiffuse; }
    const std::vector<SVectorKey>& GetObjectAmbientKeys() const { return m_objectAmbient; }
    const std::vector<SFloatKey>& GetObjectAlphaKeys() const { return m_objectAlpha; }
    const MeshVectorKeys& GetMeshDiffuseKeys() const { return m_meshDiffuse; }
    const MeshVectorKeys& GetMeshAmbientKeys() const { return m_meshAmbient; }
    const MeshFloatKeys& GetMeshAlphaKeys() const { return m_meshAlpha; }
    const MeshIntKeys& GetMeshTextureAnimationKeys() const { return m_meshTextureAnimation; }

private:
    ~CMotionData() override = default;

    bool ReadImage(const std::uint8_t* data, int size);
    void ResolveParents();
    void ClearAdditionalData();
    void SortAdditionalData();
    // The key of a bone between two frames; the default key for a bone
    // without keys.
    SMotionKey Interpolate(std::size_t bone, std::int32_t f0, std::int32_t f1, float t) const;

    std::int32_t m_frameCount = 0;
    std::vector<SMotionBone> m_bones;
    // Every bone after its parent: the blend composes each bone's matrix
    // onto its parent's, once per bone.
    std::vector<std::int32_t> m_parentsFirst;
    std::vector<SVectorKey> m_objectDiffuse;
    std::vector<SVectorKey> m_objectAmbient;
    std::vector<SFloatKey> m_objectAlpha;
    MeshVectorKeys m_meshDiffuse;
    MeshVectorKeys m_meshAmbient;
    MeshFloatKeys m_meshAlpha;
    MeshIntKeys m_meshTextureAnimation;
};

// Position linear, rotation by slerp.
SMotionKey InterpolateMotionKey(const SMotionKey& a, const SMotionKey& b, float t);

// The first entry of the motion's name; null for none.
const SPolyMotionEntry* FindPolyMotionEntry(const std::vector<SPolyMotionEntry>& entries,
                                            const std::string& motionName);

} // namespace sealengine
