#include "parts/core/Projection.h"

#include "parts/core/PartsMatrix.h"

#include <cmath>
#include <memory>

namespace partsengine {

namespace {

// 1 / value, or 0 where that would be infinite or undefined: the camera of
// an empty view must stay finite.
double Reciprocal(double value)
{
    return value != 0.0 && std::isfinite(value) ? 1.0 / value : 0.0;
}

float Finite(double value)
{
    const float f = static_cast<float>(value);
    return std::isfinite(f) ? f : 0.0f;
}

std::unique_ptr<CProjection>& DefaultProjection()
{
    static std::unique_ptr<CProjection> projection;
    return projection;
}

std::uint64_t g_defaultProjectionSerial = 0;

} // namespace

CProjection::CProjection()
{
    // Every part's model starts with one: the values are worked out once,
    // into a camera never destroyed, so that one made while the program
    // ends still finds it.
    static const CProjection* const empty = new CProjection(0, 0, kDefaultFieldOfView);
    *this = *empty;
}

CProjection::CProjection(int width, int height, float fieldOfView)
{
    Setup(width, height, fieldOfView);
}

void CProjection::Setup(int width, int height, float fieldOfView)
{
    m_width = width;
    m_height = height;
    m_fieldOfView = fieldOfView;
    m_near = kNear;
    m_far = kFar;
    const bool hasArea = width > 0 && height > 0;
    // Height over width; a view without area keeps square pixels.
    const double aspect = hasArea ? static_cast<double>(height) / width : 1.0;
    m_halfWidth = width > 0 ? width * 0.5f : 0.0f;
    m_halfHeight = height > 0 ? height * 0.5f : 0.0f;
    m_pixelToDeviceX = width > 0 ? Finite(2.0 / width) : 0.0f;
    m_pixelToDeviceY = height > 0 ? Finite(2.0 / height) : 0.0f;

    const double tangent = std::tan(fieldOfView * 0.5 * 0.017453292519943295);
    m_nearHalfWidth = Finite(tangent * kNear);
    m_nearHalfHeight = Finite(tangent * kNear * aspect);
    m_farHalfWidth = Finite(tangent * kFar);
    m_farHalfHeight = Finite(tangent * kFar * aspect);

    math3d::SMatrix& m = m_matrix;
    math3d::SMatrix& inv = m_inverse;
    m = {};
    inv = {};
    if (fieldOfView > 0.0f) {
        // Perspective: z' = 1.5 z - 15, w = z, so near 10 maps to 0 and far
        // 30 to 1.
        const double zScale = kFar / (kFar - kNear);
        const double zOffset = -kNear * kFar / (kFar - kNear);
        m(0, 0) = Finite(Reciprocal(tangent));
        m(1, 1) = Finite(Reciprocal(tangent * aspect));
        m(2, 2) = static_cast<float>(zScale);
        m(2, 3) = 1.0f;
        m(3, 2) = static_cast<float>(zOffset);
        inv(0, 0) = Finite(tangent);
        inv(1, 1) = Finite(tangent * aspect);
        inv(2, 3) = static_cast<float>(1.0 / zOffset);
        inv(3, 2) = 1.0f;
        inv(3, 3) = static_cast<float>(-zScale / zOffset);
    } else {
        const double scale = -static_cast<double>(fieldOfView);
        m(0, 0) = Finite(scale);
        m(1, 1) = Finite(scale / aspect);
        m(2, 2) = 0.05f;
        m(3, 3) = 1.0f;
        inv(0, 0) = Finite(Reciprocal(scale));
        inv(1, 1) = Finite(Reciprocal(scale / aspect));
        inv(2, 2) = 20.0f;
        inv(3, 3) = 1.0f;
    }

    m_planeDepth = ProjectPointPerspective({0.0f, 0.0f, kPlaneZ}, m).z;
    // The view depth of a point of the plane, back through the inverse.
    const double w = Reciprocal(static_cast<double>(inv(2, 3)) * m_planeDepth + inv(3, 3));
    const double toDeviceX = width > 0 ? 2.0 / width : 0.0;
    const double toDeviceY = height > 0 ? 2.0 / height : 0.0;
    if (fieldOfView > 0.0f) {
        m_planeUnitsX = toDeviceX * tangent * w;
        m_planeUnitsY = -toDeviceY * tangent * aspect * w;
        m_planeW = kPlaneZ;
    } else {
        const double scale = -static_cast<double>(fieldOfView);
        m_planeUnitsX = toDeviceX * Reciprocal(scale) * w;
        m_planeUnitsY = -toDeviceY * Reciprocal(scale / aspect) * w;
        m_planeW = 1.0;
    }
    if (!std::isfinite(m_planeUnitsX) || !std::isfinite(m_planeUnitsY)) {
        m_planeUnitsX = 0.0;
        m_planeUnitsY = 0.0;
    }
    m_unitsPerPixelX = Finite(m_planeUnitsX);
    m_unitsPerPixelY = Finite(m_planeUnitsY);
}

void SetDefaultProjection(int width, int height)
{
    DefaultProjection() = std::make_unique<CProjection>(width, height, CProjection::kDefaultFieldOfView);
    ++g_defaultProjectionSerial;
}

std::uint64_t GetDefaultProjectionSerial()
{
    return g_defaultProjectionSerial;
}

const CProjection& GetDefaultProjection()
{
    std::unique_ptr<CProjection>& projection = DefaultProjection();
    if (!projection)
        projection = std::make_unique<CProjection>();
    return *projection;
}

} // namespace partsengine
