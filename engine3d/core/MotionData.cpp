/*
 * Loads a skeletal motion from its binary image and samples it at fractional frames. Loading reads
 * the bone table, turns parent ids into table indices with a parents-first order, and then adds
 * the keys of the definition node. Sampling cuts a frame into two key indices and a fraction,
 * which are the same for every bone, and interpolates each bone's keys; the blend does this for
 * two motions and then composes the matrices down the hierarchy. This indexing rests on each
 * loaded bone having exactly as many keys as the frame count says.
 */
#include "engine3d/core/MotionData.h"

#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/ParentLinks.h"
#include "engine3d/core/PolyRecords.h"
#include "engine3d/scene/SceneGeometry.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace sealengine {

namespace {

// The two keys a fractional frame lies between and the fraction past the
// first. Frames are cut toward zero and clamped in float before any
// conversion; a frame that is no finite number samples frame 0.
struct SFrameSpan {
    std::int32_t f0 = 0;
    std::int32_t f1 = 0;
    float t = 0.0f;
};

SFrameSpan SpanOf(float frame, std::int32_t frameCount)
{
    if (frameCount <= 0 || !std::isfinite(frame))
        return {};
    const std::int32_t last = frameCount - 1;
    const float whole = std::trunc(frame);
    SFrameSpan span;
    // The bounds are compared as floats because converting a float outside the integer's range is
    // undefined.
    span.f0 = whole <= 0.0f ? 0 : whole >= static_cast<float>(last) ? last : static_cast<std::int32_t>(whole);
    span.f1 = std::min(span.f0 + 1, last);
    // Not limited to 0..1. With 10 keys, frame 3.25 gives keys 3 and 4 at 0.25, and frame -0.5
    // gives keys 0 and 1 at -0.5. Frame 12.5 gives key 9 twice at 3.5, where Interpolate ignores
    // the fraction.
    span.t = frame - static_cast<float>(span.f0);
    return span;
}

bool ReadKey(fileimage::CFileImageAnalyser& in, SMotionKey& key)
{
    math3d::S3D& p = key.position;
    math3d::SFloat4& q = key.rotation;
    // The image stores the quaternion's w before x, y and z, so the order of these reads matters.
    if (!(in.ReadFloat(p.x) && in.ReadFloat(p.y) && in.ReadFloat(p.z) && in.ReadFloat(q.w) && in.ReadFloat(q.x) &&
          in.ReadFloat(q.y) && in.ReadFloat(q.z) && in.Skip(formats::kMotKeyUnreadSize)))
        return false;
    p.x *= formats::kInchesToMetres;
    p.y *= formats::kInchesToMetres;
    p.z *= formats::kInchesToMetres;
    return true;
}

} // namespace

math3d::SMatrix SMotionKey::ToMatrix() const
{
    return MatrixFromQuaternionTranslation(rotation, position);
}

SMotionKey InterpolateMotionKey(const SMotionKey& a, const SMotionKey& b, float t)
{
    SMotionKey key;
    // A fraction outside 0..1 extrapolates: from 2 to 4 at -0.5 gives 1.
    key.position = {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t,
                    a.position.z + (b.position.z - a.position.z) * t};
    math3d::QuaternionSlerp(key.rotation, a.rotation, b.rotation, t);
    return key;
}

void CMotionData::Clear()
{
    m_frameCount = 0;
    m_bones.clear();
    m_parentsFirst.clear();
    ClearAdditionalData();
}

bool CMotionData::Load(const std::uint8_t* data, int size, IEXTreeReader* definitions)
{
    Clear();
    if (!ReadImage(data, size)) {
        // ReadImage sets the frame count and sizes the bone table before it can fail, so a
        // half-read motion has to be dropped here.
        Clear();
        return false;
    }
    ResolveParents();
    ReadAdditionalData(definitions);
    return true;
}

bool CMotionData::ReadImage(const std::uint8_t* data, int size)
{
    fileimage::CFileImageAnalyser in(data, data ? data + std::max(size, 0) : nullptr);
    std::string tag;
    std::int32_t version = -1;
    std::int32_t frameCount = 0;
    std::int32_t boneCount = 0;
    if (!in.ReadCString(tag) || tag != formats::kMotTag || !in.ReadInt32(version) || version != formats::kMotVersion ||
        !in.ReadInt32(frameCount) || !in.ReadInt32(boneCount))
        return false;
    // A count of 0 or less stores no keys.
    const std::uint64_t keyCount = frameCount > 0 ? static_cast<std::uint64_t>(frameCount) : 0;
    // Kept in 64 bits, since the product of a large frame count and the key size need not fit into
    // 32.
    const std::uint64_t keyBytes = keyCount * formats::kMotKeySize;
    m_frameCount = static_cast<std::int32_t>(keyCount);
    // A motion without bones is valid and keeps its frame count.
    if (boneCount <= 0)
        return true;
    // A bone takes at least its name's NUL, two ids and its keys: the count
    // is checked against the bytes left before the table is sized.
    if (static_cast<std::uint64_t>(boneCount) > in.Remaining() / (1 + 8 + keyBytes))
        return false;
    m_bones.resize(static_cast<std::size_t>(boneCount));
    for (SMotionBone& bone : m_bones) {
        // The bytes left are checked again for each bone, because names longer than the assumed
        // single NUL use up more than the first check counted.
        if (!in.ReadCString(bone.name) || !in.ReadInt32(bone.id) || !in.ReadInt32(bone.parentId) ||
            in.Remaining() < keyBytes)
            return false;
        bone.keys.resize(keyCount);
        for (SMotionKey& key : bone.keys) {
            if (!ReadKey(in, key))
                return false;
        }
    }
    return true;
}

void CMotionData::ResolveParents()
{
    // The first bone of each id.
    std::unordered_map<std::int32_t, std::int32_t> byId;
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        byId.try_emplace(m_bones[i].id, static_cast<std::int32_t>(i));
    std::vector<std::int32_t> parents(m_bones.size(), -1);
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        // -1 is never looked up, so a bone that itself has the id -1 does not become the parent of
        // the roots. A parent id that no bone has also leaves a root.
        if (m_bones[i].parentId == -1)
            continue;
        const auto found = byId.find(m_bones[i].parentId);
        if (found != byId.end())
            parents[i] = found->second;
    }
    // Ids may name each other in a ring; its bones become roots, so that
    // every walk up a chain ends.
    BreakParentCycles(parents);
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        m_bones[i].parentIndex = parents[i];
    // Built only after the rings are broken, from the same links that were stored in the bones.
    m_parentsFirst = ParentsFirstOrder(parents);
}

// The frames must come from SpanOf with this motion's own frame count; they index the keys
// unchecked.
SMotionKey CMotionData::Interpolate(std::size_t bone, std::int32_t f0, std::int32_t f1, float t) const
{
    if (bone >= m_bones.size())
        return SMotionKey();
    const std::vector<SMotionKey>& keys = m_bones[bone].keys;
    if (keys.empty())
        return SMotionKey();
    if (f0 == f1)
        return keys[static_cast<std::size_t>(f0)];
    return InterpolateMotionKey(keys[static_cast<std::size_t>(f0)], keys[static_cast<std::size_t>(f1)], t);
}

void CMotionData::GetPose(float frame, std::vector<SMotionKey>& out) const
{
    out.resize(m_bones.size());
    // A frame of 0 or less, or NaN, gives the first key exactly, so a pose is not extrapolated the
    // way the blend is.
    const SFrameSpan span = frame > 0.0f ? SpanOf(frame, m_frameCount) : SFrameSpan();
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        out[i] = Interpolate(i, span.f0, span.f1, span.t);
}

void CMotionData::GetBlendedBoneMatrices(float frame, const CMotionData& other, float otherFrame, float rate,
                                         std::vector<math3d::SMatrix>& out) const
{
    if (out.size() != m_bones.size())
        out.resize(m_bones.size());
    // A negative frame keeps its fraction: the keys are extrapolated
    // before frame 0, as the blend has always done.
    const SFrameSpan a = SpanOf(frame, m_frameCount);
    const SFrameSpan b = SpanOf(otherFrame, other.m_frameCount);
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        const SMotionKey keyA = Interpolate(i, a.f0, a.f1, a.t);
        // Bones are matched by index, not by name. Where other has fewer bones, Interpolate
        // returns the default key and the blend moves towards that.
        const SMotionKey keyB = other.Interpolate(i, b.f0, b.f1, b.t);
        out[i] = InterpolateMotionKey(keyA, keyB, rate).ToMatrix();
    }
    // Local x parent's model matrix, parents first.
    for (const std::int32_t bone : m_parentsFirst) {
        // The parent's matrix is already in model space here, thanks to the order. The product is
        // written over one of its own factors.
        const std::int32_t parent = m_bones[static_cast<std::size_t>(bone)].parentIndex;
        if (parent >= 0)
            math3d::MatrixMultiply(out[static_cast<std::size_t>(bone)], out[static_cast<std::size_t>(bone)],
                                   out[static_cast<std::size_t>(parent)]);
    }
}

int CMotionData::FindBone(const std::string& name) const
{
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        if (m_bones[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::string CMotionData::GetMotionName() const
{
    const std::string& key = GetKey();
    const std::size_t slash = key.find('/');
    // Only the first slash splits: "a/b/c" gives "b/c", and a key without a slash is returned
    // whole.
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// The result points into entries and is valid only while that vector is left unchanged.
const SPolyMotionEntry* FindPolyMotionEntry(const std::vector<SPolyMotionEntry>& entries,
                                            const std::string& motionName)
{
    for (const SPolyMotionEntry& entry : entries) {
        if (entry.motionName == motionName)
            return &entry;
    }
    return nullptr;
}

} // namespace sealengine
