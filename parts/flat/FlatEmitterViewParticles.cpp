// The particle model: what one particle looks like at an age, from the
// emitter's values and the random numbers of its birth frame, each step
// drawing its numbers in a fixed order whether it uses them or not.
#include "parts/flat/FlatEmitterView.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/math/GFSRRand.h"
#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Quaternion.h"
#include "parts/flat/FlatProxyData.h"
#include "parts/sprites/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace partsengine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Equals 180 / kPi worked out in single precision. Rounding the exact 180/pi gives the next float
// up, so swapping it in could change headings in their last digit.
constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr std::int32_t kFlatVersionSpreadByTurn = 14;
// Each try draws six random numbers, so one particle may use up to 6000 here, besides the one that
// picks the cone.
constexpr int kLegacySpreadTries = 1000;
constexpr int kMaskTries = 100;

enum EShape : std::int32_t { kSphereShell = 1, kCircleRing = 2, kRectangle = 3 };
enum EDirection : std::int32_t {
    kRandomDirection = 0,
    kFixedDirection = 1,
    kAlongMovement = 2,
    kAgainstMovement = 3,
    kAroundAxis = 4,
    kFromOffset = 5,
};
// BornParticle looks at the mask for kCurveToMask alone, but ComputeMovement takes the curve for
// each value other than kStraight. A path type of 1 thus curves to the emitter's plain target.
enum EPath : std::int32_t { kStraight = 0, kCurveToMask = 2 };

math3d::S3D Scaled(const math3d::S3D& v, float factor)
{
    return {v.x * factor, v.y * factor, v.z * factor};
}

math3d::S3D Plus(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

math3d::S3D Minus(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

math3d::S3D Normalized(const math3d::S3D& v)
{
    math3d::S3D out;
    math3d::Normalize(out, v);
    return out;
}

bool IsZero(const math3d::S3D& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// A vector across v: 10 x (v.y - v.z, v.z - v.x, v.x - v.y).
math3d::S3D Across(const math3d::S3D& v)
{
    // The dot product with v cancels to 0, so the result is at right angles to v: (0, 1, 0) gives
    // (10, 0, -10). Its length does not matter, as callers normalize it or use it as an axis.
    return {10.0f * (v.y - v.z), 10.0f * (v.z - v.x), 10.0f * (v.x - v.y)};
}

// v turned about the axis by the angle; an axis of length 0 makes the
// all-zero quaternion, which leaves v as it is.
math3d::S3D RotateAbout(const math3d::S3D& v, const math3d::S3D& axis, float degrees)
{
    math3d::SFloat4 q;
    if (!IsZero(axis)) {
        const math3d::S3D unit = Normalized(axis);
        // A quaternion holds half the turn: for 180 degrees the sine is 1 and the cosine about 0.
        const float half = degrees * (kPi / 180.0f) * 0.5f;
        const float sine = std::sin(half);
        q = {unit.x * sine, unit.y * sine, unit.z * sine, std::cos(half)};
    }
    math3d::SMatrix rotation;
    math3d::QuaternionToMatrix(rotation, q);
    math3d::S3D out;
    math3d::TransformCoord(out, v, rotation);
    return out;
}

// The alpha byte of the pixel; a picture without alpha is opaque.
std::uint8_t AlphaAt(ICGSurface& picture, int x, int y)
{
    if (picture.GetBitsPerPixel() == 32) {
        // A pixel without an address counts as transparent here, so MaskTarget goes on to its next
        // try. Below, a missing alpha address means opaque instead.
        const std::uint8_t* pixel = picture.GetPixelAddress(x, y);
        return pixel ? pixel[3] : 0;
    }
    const std::uint8_t* alpha = picture.GetAlphaAddress(x, y);
    return alpha ? *alpha : 255;
}

// int(extent x r) kept on the picture: r may be exactly 1.
int SampleCoordinate(int extent, float r)
{
    // With an extent of 100, r = 0.5 gives 50 and r = 1 gives 100, clamped to 99. The extent must
    // be at least 1, or the clamp's bounds cross; MaskTarget checks that first.
    return std::clamp(TruncateFloatToInt(static_cast<float>(extent) * r), 0, extent - 1);
}

} // namespace

std::vector<std::int32_t> CFlatEmitterView::BuildSchedule(std::int32_t total, std::int32_t frames)
{
    if (frames < 1)
        return {};
    std::vector<std::int32_t> schedule(static_cast<std::size_t>(frames), 0);
    // No particles asked for gives none, not the one a spread would put
    // at the start.
    if (total < 1)
        return schedule;
    // A frame's share is the difference of two truncated running totals, so the shares add up to
    // the last total and rounding does not pile up. For 5 particles in 2 frames q is 2.5, and the
    // shares are 2 - 0 = 2 and 5 - 2 = 3.
    const auto spread = [&](std::size_t index, std::int32_t j, float q) {
        schedule[index] = TruncateFloatToInt(static_cast<float>(j) * q) -
                          TruncateFloatToInt(static_cast<float>(j - 1) * q);
    };
    if (frames == 1) {
        // Set without going through float, which cannot hold each whole number above 16777216.
        schedule[0] = total;
    } else if (total == 1) {
        schedule[0] = 1;
    } else if (frames > total) {
        // The first frame emits one and the other total - 1 are spread over the frames after it,
        // so that emission reaches to the window's end. For 3 particles in 5 frames q is 0.5 and
        // the schedule is 1, 0, 1, 0, 1.
        const float q = static_cast<float>(total - 1) / static_cast<float>(frames - 1);
        schedule[0] = 1;
        for (std::int32_t j = 1; j < frames; ++j)
            spread(static_cast<std::size_t>(j), j, q);
    } else if (frames < total) {
        const float q = static_cast<float>(total) / static_cast<float>(frames);
        for (std::int32_t j = 1; j <= frames; ++j)
            spread(static_cast<std::size_t>(j - 1), j, q);
    } else {
        std::fill(schedule.begin(), schedule.end(), 1);
    }
    return schedule;
}

float CFlatEmitterView::NextRandom()
{
    // Each call moves the shared sequence on, so an added, dropped or reordered call changes what
    // is drawn after it. Without a generator the draw is 0, which puts a jittered value at the
    // edge of its range, not in the middle.
    return m_random ? m_random->NextFloat() : 0.0f;
}

std::uint32_t CFlatEmitterView::NextRandomWord()
{
    return m_random ? m_random->Next() : 0u;
}

// The order of the steps is part of the result: the offset draws between the scales and the
// rotations, and moving it would change the look of existing Flats. The direction needs the offset
// for kFromOffset. Some steps draw a varying count of numbers, so the particles of one birth frame
// must be made in sequence from the first.
CFlatEmitterView::SBornParticle CFlatEmitterView::BornParticle(const math3d::S3D& emitterMovement)
{
    const CFlatEmitterData& emitter = *m_emitter;
    SBornParticle particle;
    particle.scale = JitteredRange(emitter.scale, emitter.sameScaleJitter);
    particle.scaleX = JitteredRange(emitter.scaleX, emitter.sameScaleJitter);
    particle.scaleY = JitteredRange(emitter.scaleY, emitter.sameScaleJitter);
    particle.offset = ComputeEmissionOffset();
    particle.rotationX = JitteredRange(emitter.rotationX, emitter.sameRotationJitter);
    particle.rotationY = JitteredRange(emitter.rotationY, emitter.sameRotationJitter);
    particle.rotationZ = JitteredRange(emitter.rotationZ, emitter.sameRotationJitter);
    particle.direction = ComputeDirection(emitterMovement, particle.offset);
    // A zero direction has no heading, so such a particle keeps its own rotation.
    if (!IsZero(particle.direction) && emitter.turnToDirection) {
        particle.turns = true;
        // The added 90 makes a picture that points to negative y the unturned one: direction (0,
        // -1) gives -90 + 90 = 0, and (1, 0) gives 90. The z part plays no role.
        particle.heading = std::atan2(particle.direction.y, particle.direction.x) * kDegreesPerRadian + 90.0f;
    }
    // The jitter is the full width in percent: 20 gives factors from 0.9 to 1.1, a draw of 0 being
    // the fastest.
    particle.speedFactor = 1.0f - (NextRandom() - 0.5f) * emitter.speedJitter * 0.01f;
    particle.target = {emitter.targetX, emitter.targetY, emitter.targetZ};
    // Comes last because the count of mask tries varies: another mask then leaves this particle's
    // other values as they were.
    if (emitter.pathType == kCurveToMask)
        particle.target = MaskTarget(particle.target, MaskSurface());
    return particle;
}

CFlatEmitterView::SRange CFlatEmitterView::JitteredRange(const SFlatJitteredRange& range, bool sameJitter)
{
    // Both numbers are drawn even when the end shares the start's jitter, so the flag does not
    // shift later draws.
    const float r = NextRandom();
    const float rEnd = NextRandom();
    const float start = range.start + (r - 0.5f) * range.startJitter;
    // With the shared jitter the whole range moves and endJitter is ignored: 1 to 2 with a
    // startJitter of 0.4 and r = 1 becomes 1.2 to 2.2.
    const float end = sameJitter ? range.end + (r - 0.5f) * range.startJitter
                                 : range.end + (rEnd - 0.5f) * range.endJitter;
    return {start, end};
}

math3d::S3D CFlatEmitterView::ComputeEmissionOffset()
{
    const CFlatEmitterData& emitter = *m_emitter;
    math3d::S3D point;
    switch (emitter.emissionShape) {
    case kRectangle: {
        const float x = NextRandom();
        const float y = NextRandom();
        // The sizes are full side lengths around the centre: 200 gives -100 to 100. The rectangle
        // returns here, without the radius draw of the other shapes.
        return {(x - 0.5f) * emitter.shapeSize1, (y - 0.5f) * emitter.shapeSize2, 0.0f};
    }
    case kSphereShell: {
        const float x = NextRandom();
        const float y = NextRandom();
        const float z = NextRandom();
        point = Normalized({x - 0.5f, y - 0.5f, z - 0.5f});
        break;
    }
    case kCircleRing: {
        const float x = NextRandom();
        const float y = NextRandom();
        point = Normalized({x - 0.5f, y - 0.5f, 0.0f});
        break;
    }
    // An unlisted shape still makes the radius draw below.
    default: break;
    }
    // Between the inner and the outer radius.
    const float radius = emitter.shapeSize2 + (emitter.shapeSize1 - emitter.shapeSize2) * NextRandom();
    // shapeSize1 is the radius at a draw of 1 and shapeSize2 at 0: sizes 10 and 4 with a draw of
    // 0.5 give 4 + 6 x 0.5 = 7.
    return Scaled(point, radius);
}

math3d::S3D CFlatEmitterView::ComputeDirection(const math3d::S3D& emitterMovement, const math3d::S3D& offset)
{
    const CFlatEmitterData& emitter = *m_emitter;
    const math3d::S3D fixed{emitter.directionX, emitter.directionY, emitter.directionZ};
    math3d::S3D direction;
    switch (emitter.directionType) {
    // This type and kFromOffset return at once, so the emitter's spread has no effect on them and
    // its numbers are not drawn.
    case kRandomDirection: {
        const float x = NextRandom();
        const float y = NextRandom();
        const float z = NextRandom();
        return Normalized({x - 0.5f, y - 0.5f, z - 0.5f});
    }
    case kFromOffset: return Normalized(offset);
    case kFixedDirection: direction = fixed; break;
    case kAlongMovement: direction = emitterMovement; break;
    case kAgainstMovement: direction = Scaled(emitterMovement, -1.0f); break;
    case kAroundAxis:
        // Picks a direction in the plane at right angles to the fixed one, in whole degrees from 0
        // to 359.
        direction = RotateAbout(Across(fixed), fixed, static_cast<float>(NextRandomWord() % 360u));
        break;
    default: break;
    }
    // The two ways draw different counts of numbers, so the version decides the particle's later
    // values as well as its direction.
    direction = m_flatVersion >= kFlatVersionSpreadByTurn ? SpreadDirection(direction)
                                                          : SpreadDirectionLegacy(direction);
    // Takes out the length of the emitter's direction values, so that distance depends on
    // ComputeDistance alone.
    return Normalized(direction);
}

math3d::S3D CFlatEmitterView::SpreadDirection(const math3d::S3D& direction)
{
    const float spread = m_emitter->spread;
    // The random turn picks which way the direction will lean; the axis stays at right angles to
    // it.
    const math3d::S3D axis =
        RotateAbout(Across(direction), direction, static_cast<float>(NextRandomWord() % 360u));
    // The spread is the full angle: 60 leans the direction by -30 to 30 degrees.
    return RotateAbout(direction, axis, spread * NextRandom() - spread * 0.5f);
}

math3d::S3D CFlatEmitterView::SpreadDirectionLegacy(const math3d::S3D& direction)
{
    const math3d::S3D unit = Normalized(direction);
    // Dividing by 360 and not 180 halves the spread while turning it into radians: a spread of 90
    // with a draw of 0.5 gives 22.5 degrees. This draw is made even when the spread is 0.
    const float halfAngle = NextRandom() * m_emitter->spread * kPi / 360.0f;
    if (halfAngle <= 0.0f)
        return unit;
    // The first random direction inside the cone of that half angle.
    const float least = std::cos(halfAngle);
    for (int i = 0; i < kLegacySpreadTries; ++i) {
        const math3d::S3D candidate = RandomUnitVector();
        // For unit vectors the dot product is the cosine of the angle between them, and a larger
        // cosine means a smaller angle.
        if (candidate.x * unit.x + candidate.y * unit.y + candidate.z * unit.z >= least)
            return candidate;
    }
    // A narrow cone can use up the tries; the particle then goes straight along the direction.
    return unit;
}

math3d::S3D CFlatEmitterView::RandomUnitVector()
{
    float r[6];
    for (float& value : r)
        value = NextRandom();
    // The difference of two draws is spread evenly about 0, so opposite directions are equally
    // likely.
    return Normalized({r[0] - r[1], r[2] - r[3], r[4] - r[5]});
}

float CFlatEmitterView::ComputeDistance(float speedFactor, std::int32_t age) const
{
    const CFlatEmitterData& emitter = *m_emitter;
    const float u = static_cast<float>(age) * emitter.lifeReciprocal;
    float t = static_cast<float>(age) * m_data->GetSecondsPerFrame();
    const float acceleration = emitter.acceleration * speedFactor;
    const float speed = emitter.speed * speedFactor;
    const float extra = emitter.extraDistance * speedFactor;
    // The factor scales the exponent too, which can change the case chosen below: 1.05 with a
    // factor of 0.9 is 0.945, and the extra distance grows linearly.
    const float exponent = emitter.extraDistanceExponent * speedFactor;
    // A deceleration stops the particle; it never comes back.
    if (acceleration < 0.0f && t > -speed / acceleration)
        t = -speed / acceleration;
    // With speed 10 and acceleration -5 the time is held at 2, so the distance stays at -10 + 20 =
    // 10 from then on.
    const float distance = acceleration * t * t / 2.0f + speed * t;
    if (extra == 0.0f)
        return distance;
    // An exponent above 1 starts slowly, one below -1 starts fast, and those between run evenly.
    // For an extra distance of 8 at u = 0.5, exponent 2 adds 2, exponent -2 adds 6 and exponent 1
    // adds 4.
    if (exponent > 1.0f)
        return distance + extra * std::pow(u, exponent);
    if (exponent < -1.0f)
        return distance + extra * (1.0f - std::pow(1.0f - u, -exponent));
    return distance + extra * u;
}

math3d::S3D CFlatEmitterView::ComputeMovement(const SBornParticle& particle, const math3d::S3D& anchor,
                                              std::int32_t age) const
{
    const CFlatEmitterData& emitter = *m_emitter;
    const float speedFactor = particle.speedFactor;
    const math3d::S3D& offset = particle.offset;
    const math3d::S3D& direction = particle.direction;
    if (emitter.pathType == kStraight)
        return Scaled(direction, ComputeDistance(speedFactor, age));
    // A curve in pixels from the emission point towards the target, bent
    // by the direction over the whole life's distance.
    const float pixelsPerMetre = m_data->GetPixelsPerMetre();
    // Taken at the full life and not at the age, so that the control point does not wander as the
    // particle grows older.
    const float fullDistance = ComputeDistance(speedFactor, emitter.life);
    math3d::S3D target = particle.target;
    if (emitter.positionLink == SPartsLinkFlags::kFollow)
        target = Plus(target, anchor);
    const math3d::S3D emitted = Scaled(offset, pixelsPerMetre);
    const math3d::S3D start = Plus(anchor, emitted);
    const math3d::S3D control = Plus(start, Scaled(direction, fullDistance * pixelsPerMetre));
    const float secondsPerFrame = m_data->GetSecondsPerFrame();
    const float lifeTime = static_cast<float>(emitter.life) * secondsPerFrame;
    const float time = static_cast<float>(age) * secondsPerFrame;
    float along = static_cast<float>(age) * emitter.lifeReciprocal;
    // Only the sign counts on a curve. At half the life, a positive acceleration has covered 0.25
    // of the curve, a negative one 0.75 and none 0.5.
    const float acceleration = emitter.acceleration * speedFactor;
    if (acceleration > 0.0f) {
        along = (time / lifeTime) * (time / lifeTime);
    } else if (acceleration < 0.0f) {
        const float left = (lifeTime - time) / lifeTime;
        along = 1.0f - left * left;
    }
    const int position = std::max(TruncateFloatToInt(along * static_cast<float>(kBezierLengthSteps)), 0);
    const math3d::S3D point = particle.curve.PointAtLength(start, control, target, position);
    // Taking the start away again and going back to metres gives a movement from the emission
    // point, the same measure the straight path returns.
    return Scaled(Minus(Minus(point, emitted), anchor), m_data->GetMetresPerPixel());
}

ICGSurface* CFlatEmitterView::MaskSurface() const
{
    const std::string& name = m_emitter->maskImage;
    // A replacement picture goes before the Flat's own of that name. The result may be null, which
    // MaskTarget accepts.
    return m_proxy && m_proxy->HasCGProxy(name) ? m_proxy->GetCGTexture(name) : m_data->GetTexture(name);
}

void CFlatEmitterView::ForgetBornParticlesUnlessMaskIs(ICGSurface* mask)
{
    // The counted reference keeps the old mask alive, so a new surface cannot turn up at its
    // address and pass for it.
    if (m_bornMask.Get() == mask)
        return;
    m_born.clear();
    m_bornMask.Reset(mask);
}

math3d::S3D CFlatEmitterView::MaskTarget(math3d::S3D target, ICGSurface* mask)
{
    // Without a usable mask the target stays as given and no numbers are drawn.
    if (!mask)
        return target;
    const int width = mask->GetWidth();
    const int height = mask->GetHeight();
    if (width < 1 || height < 1)
        return target;
    for (int i = 0; i < kMaskTries; ++i) {
        const int x = SampleCoordinate(width, NextRandom());
        const int y = SampleCoordinate(height, NextRandom());
        // Faintly visible pixels count as well: an alpha of 1 is enough.
        if (AlphaAt(*mask, x, y) != 0) {
            const float metresPerPixel = m_data->GetMetresPerPixel();
            return {target.x + static_cast<float>(x) * metresPerPixel,
                    target.y + static_cast<float>(y) * metresPerPixel, target.z};
        }
    }
    // A mostly transparent mask can miss on each try; the emitter's plain target then stands.
    return target;
}

} // namespace partsengine
