/*
 * Builds rotation matrices from degrees and keeps a drawable's world matrix up to date. The
 * setters store a part, rebuild that part's matrix and mark the world matrix dirty; GetWorldMatrix
 * multiplies the parts only when it is asked for and something has changed, so several changes
 * cost one product.
 */
#include "engine3d/core/ObjectTransform.h"

#include "foundation/fileimage/FileImageAnalyser.h"

#include <cmath>

namespace sealengine {

math3d::SMatrix MakeRotationMatrixDegrees(float a, float b, float c)
{
    // The x in ax names the argument's place, not the axis: with a at 90 and the others 0 the rows
    // are (0, 0, -1), (0, 1, 0) and (1, 0, 0), a turn about Y.
    const float ax = a * math3d::kDegreesToRadians;
    const float ay = b * math3d::kDegreesToRadians;
    const float az = c * math3d::kDegreesToRadians;
    const float cx = std::cos(ax);
    const float sx = std::sin(ax);
    const float cy = std::cos(ay);
    const float sy = std::sin(ay);
    const float cz = std::cos(az);
    const float sz = std::sin(az);
    return {{cz * cx - sy * sx * sz, sy * sx * cz + sz * cx, -cy * sx, 0.0f,
             -sz * cy, cz * cy, sy, 0.0f,
             sy * cx * sz + cz * sx, sz * sx - sy * cx * cz, cy * cx, 0.0f,
             0.0f, 0.0f, 0.0f, 1.0f}};
}

bool SRotationAngles::Read(fileimage::CFileImageAnalyser& analyser)
{
    // Checking all 12 bytes at once keeps the angles and the matrix in step: either all three are
    // read or none is touched.
    if (analyser.Remaining() < 12)
        return false;
    analyser.ReadFloat(angles.x);
    analyser.ReadFloat(angles.y);
    analyser.ReadFloat(angles.z);
    UpdateMatrix();
    return true;
}

void SRotationAngles::UpdateMatrix()
{
    matrix = MakeRotationMatrixDegrees(angles.x, angles.y, angles.z);
}

CObjectTransform::CObjectTransform()
{
    math3d::MatrixIdentity(m_rotation);
    math3d::MatrixIdentity(m_uniformScaleMatrix);
    math3d::MatrixIdentity(m_offsetMatrix);
    math3d::MatrixIdentity(m_scaleMatrix);
    math3d::MatrixIdentity(m_positionMatrix);
    math3d::MatrixIdentity(m_world);
}

void CObjectTransform::SetUniformScale(float scale)
{
    if (scale == m_uniformScale)
        return;
    m_uniformScale = scale;
    math3d::MatrixScaling(m_uniformScaleMatrix, {scale, scale, scale});
    m_worldDirty = true;
}

void CObjectTransform::SetVector(math3d::S3D& stored, math3d::SMatrix& matrix, const math3d::S3D& value,
                                 void (*make)(math3d::SMatrix&, const math3d::S3D&))
{
    if (value.x == stored.x && value.y == stored.y && value.z == stored.z)
        return;
    stored = value;
    make(matrix, value);
    m_worldDirty = true;
}

void CObjectTransform::SetOffset(const math3d::S3D& offset)
{
    SetVector(m_offset, m_offsetMatrix, offset, math3d::MatrixTranslation);
}

void CObjectTransform::SetScale(const math3d::S3D& scale)
{
    SetVector(m_scale, m_scaleMatrix, scale, math3d::MatrixScaling);
}

void CObjectTransform::SetPosition(const math3d::S3D& position)
{
    SetVector(m_position, m_positionMatrix, position, math3d::MatrixTranslation);
}

void CObjectTransform::SetRotation(const math3d::SMatrix& rotation)
{
    if (math3d::MatrixEqual(rotation, m_rotation))
        return;
    m_rotation = rotation;
    m_worldDirty = true;
}

// The reference is to a member, so its contents change when a later call rebuilds the matrix.
const math3d::SMatrix& CObjectTransform::GetWorldMatrix()
{
    if (m_worldDirty) {
        // With row vectors the leftmost factor acts first. For uniform scale 2, offset 1, scale 3,
        // no rotation and position 10 on x, a point at 1 goes to 2, 3, 9 and then 19.
        math3d::MatrixMultiply(m_world, m_uniformScaleMatrix, m_offsetMatrix);
        math3d::MatrixMultiply(m_world, m_world, m_scaleMatrix);
        math3d::MatrixMultiply(m_world, m_world, m_rotation);
        math3d::MatrixMultiply(m_world, m_world, m_positionMatrix);
        m_worldDirty = false;
    }
    return m_world;
}

} // namespace sealengine
