/*
 * Holds the values of a layer that survive in its state image, and the arithmetic that keeps two
 * of them in form. Save writes the fields in a fixed order and Load reads them back in the same
 * order, passing angles through WrapAngle and rebuilding the projection with MakeProjection from
 * its five inputs. Load writes into the record as it goes, so a caller that must keep its old
 * settings on failure loads into a separate record first, as CLayerScene::Load does.
 */
#include "engine3d/core/vuza/LayerSettings.h"

#include "engine3d/scene/EngineRecords.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/SurfaceLimit.h"

#include <cmath>

namespace sealengine {

namespace {

// The same size as the default viewport in SViewportRect, so a new layer's projection and viewport
// agree.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr float kDefaultNear = 10.0f;
constexpr float kDefaultFar = 70.0f;
constexpr float kDefaultFieldOfView = 45.0f;

float Quotient(float numerator, float denominator)
{
    // Gives 0 instead of an infinity or NaN, so a degenerate view gets a flat matrix and not one
    // that spoils every later product.
    return denominator == 0.0f ? 0.0f : numerator / denominator;
}

bool ReadFloats(fileimage::CFileImageAnalyser& reader, float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        // Stops at the first failure; the values before it have already been overwritten.
        if (!reader.ReadFloat(values[i]))
            return false;
    }
    return true;
}

bool ReadAngle(fileimage::CFileImageAnalyser& reader, float& angle)
{
    // Goes through a local, so the angle keeps its old value when the read fails or the number is
    // not finite.
    float read = 0.0f;
    return reader.ReadFloat(read) && WrapAngle(read, angle);
}

} // namespace

SProjectionRecord MakeProjection(std::int32_t width, std::int32_t height, float nearDistance, float farDistance,
                                 float fieldOfView)
{
    SProjectionRecord out;
    math3d::SMatrix& m = out.matrix;
    m = math3d::SMatrix{};
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float n = nearDistance;
    const float f = farDistance;
    // Tangent of half the angle; the constant turns degrees into radians. The angle spans the
    // width, and the height follows from the aspect ratio. For 45 degrees this is about 0.414.
    const float t = std::tan(fieldOfView * 0.5f * 0.017453292f);
    // With the defaults (1280 x 720, 10 to 70, 45 degrees) the x scale is about 2.414 and the y
    // scale about 4.292. The depth terms are 70/60 and -700/60, so a point at distance 10 gets
    // depth 0 and one at 70 gets 70/70 = 1 after the division by w, which m(2, 3) makes the
    // distance.
    if (fieldOfView > 0.0f) {
        m(0, 0) = Quotient(1.0f, t);
        m(1, 1) = Quotient(w, h * t);
        m(2, 2) = Quotient(f, f - n);
        m(2, 3) = 1.0f;
        m(3, 2) = f == n ? 0.0f : -f * n / (f - n);
    } else {
        // Here w stays 1 and size does not shrink with distance. A field of view of -0.1 scales x
        // by 0.1, so 10 units to either side fill the width; depth still runs from 0 at near to 1
        // at far.
        const float s = -fieldOfView;
        m(0, 0) = s;
        m(1, 1) = Quotient(w * s, h);
        m(2, 2) = Quotient(1.0f, f - n);
        m(3, 2) = f == n ? 0.0f : -n / (f - n);
        m(3, 3) = 1.0f;
    }
    out.width = width;
    out.height = height;
    out.nearDistance = n;
    out.farDistance = f;
    out.fieldOfView = fieldOfView;
    // For a perspective view these are half the width and half the height at the near plane, then
    // the same two at the far plane. The defaults give about 4.14 and 2.33, then 28.99 and 16.31.
    out.derived[0] = n * t;
    out.derived[1] = Quotient(h * n * t, w);
    out.derived[2] = f * t;
    out.derived[3] = Quotient(h * f * t, w);
    return out;
}

bool WrapAngle(float degrees, float& wrapped)
{
    // Leaves the output untouched, so callers keep their old angle.
    if (!std::isfinite(degrees))
        return false;
    // The remainder keeps the sign of its input, so negatives are lifted by one turn: 725 becomes
    // 5, and -90 becomes 270.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    // A tiny negative angle rounds up to 360 when it is lifted.
    wrapped = angle >= 360.0f ? 0.0f : angle;
    return true;
}

SLayerSettings::SLayerSettings()
    : projection(MakeProjection(kDefaultWidth, kDefaultHeight, kDefaultNear, kDefaultFar, kDefaultFieldOfView))
{
}

void SLayerSettings::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteFloat(camera.position.x);
    maker.WriteFloat(camera.position.y);
    maker.WriteFloat(camera.position.z);
    maker.WriteFloat(camera.yaw);
    maker.WriteFloat(camera.pitch);
    depthOfField.Save(maker);
    shadow.Save(maker);
    maker.WriteInt32(renderA.A0);
    maker.WriteFloat(renderA.A1);
    maker.WriteFloat(renderA.A2);
    for (const float component : renderA.ColorA)
        maker.WriteFloat(component);
    maker.WriteFloat(renderA.A3);
    edge.Save(maker);
    // Only the inputs of the projection are saved; Load computes the matrix and derived values
    // again.
    maker.WriteInt32(projection.width);
    maker.WriteInt32(projection.height);
    maker.WriteFloat(projection.nearDistance);
    maker.WriteFloat(projection.farDistance);
    maker.WriteFloat(projection.fieldOfView);
    maker.WriteInt32(viewport.x);
    maker.WriteInt32(viewport.y);
    maker.WriteInt32(viewport.width);
    maker.WriteInt32(viewport.height);
    maker.WriteInt32(drawMode);
    switches.Save(maker);
    maker.WriteInt32(wordZ);
    maker.WriteInt32(wordX);
    maker.WriteInt32(wordY);
    lights.Save(maker);
    // Written with its own length, which is why Load has to cope with a shorter list.
    WriteIntVector(maker, nineValues);
}

bool SLayerSettings::Load(fileimage::CFileImageAnalyser& reader)
{
    // Read aside first, so the camera's position changes only when both angles after it are good
    // too.
    float position[3];
    if (!ReadFloats(reader, position, 3) || !ReadAngle(reader, camera.yaw) || !ReadAngle(reader, camera.pitch))
        return false;
    camera.position = {position[0], position[1], position[2]};
    if (!depthOfField.Load(reader) || !shadow.Load(reader))
        return false;
    if (!reader.ReadInt32(renderA.A0) || !reader.ReadFloat(renderA.A1) || !reader.ReadFloat(renderA.A2) ||
        !ReadFloats(reader, renderA.ColorA, 4) || !reader.ReadFloat(renderA.A3) || !edge.Load(reader))
        return false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Near distance, far distance and field of view, in the order Save writes them.
    float planes[3];
    // A view beyond the surface limits is damaged data: every frame of the
    // layer is drawn at its size.
    if (!reader.ReadInt32(width) || !reader.ReadInt32(height) || !ReadFloats(reader, planes, 3) ||
        !graphics::AcceptSurfaceSize(width, height))
        return false;
    projection = MakeProjection(width, height, planes[0], planes[1], planes[2]);
    if (!reader.ReadInt32(viewport.x) || !reader.ReadInt32(viewport.y) || !reader.ReadInt32(viewport.width) ||
        !reader.ReadInt32(viewport.height) || !reader.ReadInt32(drawMode) || !switches.Load(reader) ||
        !reader.ReadInt32(wordZ) || !reader.ReadInt32(wordX) || !reader.ReadInt32(wordY) || !lights.Read(reader) ||
        !ReadIntVector(reader, nineValues))
        return false;
    // The renderer reads all nine.
    if (nineValues.size() < kNineValueCount)
        nineValues.resize(kNineValueCount, 0.0f);
    return true;
}

} // namespace sealengine
