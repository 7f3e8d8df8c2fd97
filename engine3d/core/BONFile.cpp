/*
 * Turns bone physics and collision shapes into a byte image and back. The image holds tag,
 * version, bone count, bones, shape count and shapes, each shape ending in its own index list. The
 * writer and the Read helpers must keep the same field order, since nothing in the image marks a
 * field. The writer checks nothing, while the reader tests every count first and builds its
 * results in local vectors.
 */
#include "engine3d/core/BONFile.h"

#include "engine3d/core/ModelFormats.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <algorithm>

namespace sealengine {

namespace {

using fileimage::CFileImageAnalyser;

void WritePoint(fileimage::CFileImageMaker& maker, const math3d::S3D& p)
{
    maker.WriteFloat(p.x);
    maker.WriteFloat(p.y);
    maker.WriteFloat(p.z);
}

// The && chain reads x, y and z in file order and stops at the first failure, as the longer
// conditions below do.
bool ReadPoint(CFileImageAnalyser& in, math3d::S3D& p)
{
    return in.ReadFloat(p.x) && in.ReadFloat(p.y) && in.ReadFloat(p.z);
}

bool ReadBone(CFileImageAnalyser& in, SBonePhysics& bone)
{
    std::int32_t enabled = 0;
    if (!in.ReadInt32(enabled) || !ReadPoint(in, bone.minAngles) || !ReadPoint(in, bone.maxAngles) ||
        !in.ReadFloat(bone.damping) || !in.ReadFloat(bone.mass) || !in.ReadFloat(bone.pushFactor))
        return false;
    // Any nonzero value counts as enabled, although the writer stores only 0 or 1.
    bone.enabled = enabled != 0;
    return true;
}

bool ReadShape(CFileImageAnalyser& in, SSkeletonShape& shape)
{
    std::int32_t length = 0;
    if (!in.ReadInt32(shape.kind) || !ReadPoint(in, shape.pointA) || !ReadPoint(in, shape.pointB) ||
        !in.ReadFloat(shape.radius) || !in.ReadInt32(shape.boneIndex) || !in.ReadInt32(length))
        return false;
    // The sign is tested before the cast, which would turn -1 into a huge size. An index takes
    // four bytes, so with 10 bytes left a length of 3 is refused before the resize.
    if (length < 0 || static_cast<std::size_t>(length) > in.Remaining() / 4)
        return false;
    shape.indices.resize(static_cast<std::size_t>(length));
    for (std::int32_t& index : shape.indices) {
        if (!in.ReadInt32(index))
            return false;
    }
    // Once, rather than after every value: the same list.
    std::sort(shape.indices.begin(), shape.indices.end());
    // unique drops only neighbouring repeats, so it relies on the sort: 5, 2, 5 becomes 2, 5, 5
    // and then 2, 5.
    shape.indices.erase(std::unique(shape.indices.begin(), shape.indices.end()), shape.indices.end());
    return true;
}

} // namespace

std::vector<std::uint8_t> WriteBONFile(const SBONFile& file)
{
    fileimage::CFileImageMaker maker;
    maker.WriteString(file.tag);
    maker.WriteInt32(file.version);
    // A set boneCount replaces the real number only in this field: two bones with boneCount 5
    // write a 5 followed by two bones. The shape count works the same way.
    maker.WriteInt32(file.boneCount.value_or(static_cast<std::int32_t>(file.bones.size())));
    for (const SBonePhysics& bone : file.bones) {
        maker.WriteInt32(bone.enabled ? 1 : 0);
        WritePoint(maker, bone.minAngles);
        WritePoint(maker, bone.maxAngles);
        maker.WriteFloat(bone.damping);
        maker.WriteFloat(bone.mass);
        maker.WriteFloat(bone.pushFactor);
    }
    maker.WriteInt32(file.shapeCount.value_or(static_cast<std::int32_t>(file.shapes.size())));
    for (const SSkeletonShape& shape : file.shapes) {
        maker.WriteInt32(shape.kind);
        WritePoint(maker, shape.pointA);
        WritePoint(maker, shape.pointB);
        maker.WriteFloat(shape.radius);
        maker.WriteInt32(shape.boneIndex);
        maker.WriteInt32(static_cast<std::int32_t>(shape.indices.size()));
        for (const std::int32_t index : shape.indices)
            maker.WriteInt32(index);
    }
    return std::vector<std::uint8_t>(maker.GetData(), maker.GetData() + maker.GetSize());
}

bool ReadBONFile(const std::uint8_t* data, int size, std::size_t boneCount, std::vector<SBonePhysics>& bones,
                 std::vector<SSkeletonShape>& shapes)
{
    // A negative size becomes an empty range, and null data gives two null pointers, so no
    // arithmetic is done on null.
    CFileImageAnalyser in(data, data ? data + std::max(size, 0) : nullptr);
    std::string tag;
    std::int32_t version = -1;
    std::int32_t count = 0;
    // The stored count must equal the caller's boneCount. Dividing the bytes left, rather than
    // multiplying the count, keeps the size test from overflowing.
    if (!in.ReadCString(tag) || tag != formats::kBonTag || !in.ReadInt32(version) || version != formats::kBonVersion ||
        !in.ReadInt32(count) || count < 0 || static_cast<std::size_t>(count) != boneCount ||
        boneCount > in.Remaining() / formats::kBonBoneSize)
        return false;
    std::vector<SBonePhysics> readBones(boneCount);
    for (SBonePhysics& bone : readBones) {
        if (!ReadBone(in, bone))
            return false;
    }
    std::int32_t shapeCount = 0;
    if (!in.ReadInt32(shapeCount))
        return false;
    // A negative count is no shapes.
    const std::size_t shapesLeft = shapeCount > 0 ? static_cast<std::size_t>(shapeCount) : 0;
    if (shapesLeft > in.Remaining() / formats::kBonShapeSize)
        return false;
    std::vector<SSkeletonShape> readShapes(shapesLeft);
    for (SSkeletonShape& shape : readShapes) {
        if (!ReadShape(in, shape))
            return false;
    }
    // Reached only when everything was read, so the caller's vectors are unchanged on every false
    // return. Bytes after the last shape are ignored.
    bones = std::move(readBones);
    shapes = std::move(readShapes);
    return true;
}

} // namespace sealengine
