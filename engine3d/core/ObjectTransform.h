#pragma once

#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace sealengine {

// RotationY(a) x RotationX(b) x RotationZ(c) of row-vector matrices, the
// angles in degrees. Instances pass their (x, y, z) angles in this order;
// effect keys pass (y, x, z).
math3d::SMatrix MakeRotationMatrixDegrees(float a, float b, float c);

// A saved instance rotation: three angles in degrees and their matrix.
struct SRotationAngles {
    math3d::S3D angles;
    math3d::SMatrix matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

    // Three floats; false, nothing read, when fewer than 12 bytes remain.
    bool Read(fileimage::CFileImageAnalyser& analyser);
    void UpdateMatrix();
};

// Where a drawable places its model: uniform scale, offset, per-axis
// scale, rotation and position, each with its matrix, and the world matrix
// made from them when a part changed.
class CObjectTransform {
public:
    CObjectTransform();

    // Each setter rebuilds its matrix only for a value that differs.
    void SetUniformScale(float scale);
    void SetOffset(const math3d::S3D& offset);
    void SetScale(const math3d::S3D& scale);
    void SetPosition(const math3d::S3D& position);
    // The owner's rotation matrix, taken when it differs.
    void SetRotation(const math3d::SMatrix& rotation);

    // Uniform scale x offset x scale x rotation x position.
    const math3d::SMatrix& GetWorldMatrix();
    bool IsWorldDirty() const { return m_worldDirty; }

    float GetUniformScale() const { return m_uniformScale; }
    const math3d::S3D& GetOffset() const { return m_offset; }
    const math3d::S3D& GetScale() const { return m_scale; }
    const math3d::SMatrix& GetRotation() const { return m_rotation; }
    const math3d::S3D& GetPosition() const { return m_position; }

private:
    // Stores a value that differs and rebuilds its matrix with make.
    void SetVector(math3d::S3D& stored, math3d::SMatrix& matrix, const math3d::S3D& value,
                   void (*make)(math3d::SMatrix&, const math3d::S3D&));

    float m_uniformScale = 1.0f;
    math3d::S3D m_offset;
    math3d::S3D m_scale{1.0f, 1.0f, 1.0f};
    math3d::SMatrix m_rotation;
    math3d::S3D m_position;
    math3d::SMatrix m_uniformScaleMatrix;
    math3d::SMatrix m_offsetMatrix;
    math3d::SMatrix m_scaleMatrix;
    math3d::SMatrix m_positionMatrix;
    bool m_worldDirty = true;
    math3d::SMatrix m_world;
};

} // namespace sealengine
