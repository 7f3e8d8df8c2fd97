#pragma once

#include "foundation/math3d/Matrix.h"

#include <cstdint>

namespace partsengine {

// The camera of the parts: a left-handed perspective with near 10 and far
// 30 that puts the plane of the parts at view depth 20, where one unit of
// the plane is a whole number of view pixels apart in x and y, so that a
// part that is not turned keeps its exact pixel place and size. A field of
// view of zero or below gives the flat form, scaled by its negation.
//
// A view of 0 x 0 (a part made before the window is ready) gives a camera
// that maps everything to its centre instead of dividing by zero: every
// value stays finite.
class CProjection {
public:
    static constexpr float kPlaneZ = 20.0f;
    static constexpr float kNear = 10.0f;
    static constexpr float kFar = 30.0f;
    static constexpr float kDefaultFieldOfView = 30.0f;

    // A 0 x 0 view with the default field of view.
    CProjection();
    CProjection(int width, int height, float fieldOfView);
    virtual ~CProjection() = default;
    CProjection(const CProjection&) = default;
    CProjection& operator=(const CProjection&) = default;

    // Rebuilds every value for the view size and field of view (degrees).
    void Setup(int width, int height, float fieldOfView);

    const math3d::SMatrix& GetMatrix() const { return m_matrix; }
    const math3d::SMatrix& GetInverse() const { return m_inverse; }
    // The projected depth of the plane point (0, 0, 20).
    float GetPlaneDepth() const { return m_planeDepth; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    float GetHalfWidth() const { return m_halfWidth; }
    float GetHalfHeight() const { return m_halfHeight; }
    // 2 / width and 2 / height: view pixels to device units (0 for an empty
    // side).
    float GetPixelToDeviceX() const { return m_pixelToDeviceX; }
    float GetPixelToDeviceY() const { return m_pixelToDeviceY; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    float GetFieldOfView() const { return m_fieldOfView; }
    float GetNearHalfWidth() const { return m_nearHalfWidth; }
    float GetNearHalfHeight() const { return m_nearHalfHeight; }
    float GetFarHalfWidth() const { return m_farHalfWidth; }
    float GetFarHalfHeight() const { return m_farHalfHeight; }
    // View units per view pixel on the plane of the parts; y is negative
    // because view y points up.
    float GetUnitsPerPixelX() const { return m_unitsPerPixelX; }
    float GetUnitsPerPixelY() const { return m_unitsPerPixelY; }

    // The screen projections work in double with the unrounded values, so
    // that a point of the plane comes back to its exact pixel: the units per
    // pixel, and the w the camera gives a point of the plane.
    double GetPlaneUnitsPerPixelX() const { return m_planeUnitsX; }
    double GetPlaneUnitsPerPixelY() const { return m_planeUnitsY; }
    double GetPlaneW() const { return m_planeW; }

private:
    math3d::SMatrix m_matrix;
    math3d::SMatrix m_inverse;
    float m_planeDepth = 0.0f;
    int m_width = 0;
    int m_height = 0;
    float m_halfWidth = 0.0f;
    float m_halfHeight = 0.0f;
    float m_pixelToDeviceX = 0.0f;
    float m_pixelToDeviceY = 0.0f;
    float m_near = kNear;
    float m_far = kFar;
    float m_fieldOfView = kDefaultFieldOfView;
    float m_nearHalfWidth = 0.0f;
    float m_nearHalfHeight = 0.0f;
    float m_farHalfWidth = 0.0f;
    float m_farHalfHeight = 0.0f;
    float m_unitsPerPixelX = 0.0f;
    float m_unitsPerPixelY = 0.0f;
    double m_planeUnitsX = 0.0;
    double m_planeUnitsY = 0.0;
    double m_planeW = 1.0;
};

// The engine-wide camera of every part whose blender holds none of its own.
// Replaced by the parts engine's start with the view size and the default
// field of view; before that a 0 x 0 camera.
void SetDefaultProjection(int width, int height);
const CProjection& GetDefaultProjection();
// Changes whenever SetDefaultProjection replaces the camera: what was worked
// out with the default camera holds while this stays the same.
std::uint64_t GetDefaultProjectionSerial();

} // namespace partsengine
