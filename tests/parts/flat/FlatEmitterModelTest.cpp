// A second, plain reading of how a Flat emitter places its particles,
// written here step by step from the particle rules, against which the
// emitter view's particles are compared value by value for emitters of
// every emission shape, direction type and path type.
#include "foundation/math/GFSRRand.h"
#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Quaternion.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/BezierPath.h"
#include "tests/parts/flat/FlatEmitterSupport.h"
#include "tests/support/PartsFrameFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace flattest;
using math3d::S3D;
using partsengine::CPartsModelBlender;
using partsengine::SPartsModelValues;

// A zero vector comes back as it is instead of dividing by zero, so a layer that does not move or
// an offset at the centre stays a zero direction, which At checks for before it turns the picture.
S3D Unit(S3D v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

// v turned by degrees about the axis through a unit quaternion; a zero axis
// gives the zero quaternion.
S3D Turn(S3D v, S3D axis, float degrees)
{
    math3d::SFloat4 q{0, 0, 0, 0};
    // The check keeps all four parts zero for a zero axis. Without it Unit would hand back the
    // zero vector but the last part would still become cos(half), which is a different quaternion.
    if (axis.x != 0 || axis.y != 0 || axis.z != 0) {
        const S3D n = Unit(axis);
        // A quaternion holds the half angle in radians: 90 degrees gives about 0.785, whose sine
        // and cosine are both about 0.707.
        const float half = degrees * (3.14159265358979f / 180.0f) * 0.5f;
        q = {n.x * std::sin(half), n.y * std::sin(half), n.z * std::sin(half), std::cos(half)};
    }
    math3d::SMatrix m;
    math3d::QuaternionToMatrix(m, q);
    S3D out;
    math3d::TransformCoord(out, v, m);
    return out;
}

// The key the layer has at a frame it covers.
CFlatKeyDataGraphic KeyAt(const SEmitterFlat& spec, int frame)
{
    // The key function and the keyless set both count from the layer's first frame. With first 3,
    // the keyless offset 6 is frame 9. The function is called unchecked, so the spec must set one.
    return spec.keyless.count(frame - spec.first) ? CFlatKeyDataGraphic() : spec.key(frame - spec.first);
}

// The particles of one frame, as the rules say, each as the draw state it
// is folded into.
class CEmitterModel {
public:
    // The spec and the Flat are held by reference, and m_e points into the spec, so both must
    // outlive the model.
    CEmitterModel(const SEmitterFlat& spec, partsengine::CFlatData& flat) : m_spec(spec), m_e(spec.emitter), m_flat(flat)
    {
    }

    // state(age) is the emitter's recorded state of that age.
    std::vector<std::pair<int, CPartsModelBlender>> At(int frame,
                                                        const std::function<CPartsModelBlender(int)>& state)
    {
        std::vector<std::pair<int, CPartsModelBlender>> particles;
        const int first = m_spec.first;
        // A birth is allowed only where a whole life still fits in the layer. 30 frames with a
        // life of 12 leave 19 birth frames: from first 3 the last birth is at frame 21, and that
        // particle's last frame is 32, the layer's last.
        const int window = m_spec.frames - m_e.life + 1;
        const std::vector<std::int32_t> schedule = Schedule(m_e.particleCount, window);
        int width = 0, height = 0;
        m_flat.GetCGSize(m_e.particleItem, width, height);
        // Origin positions run 1 to 9 row by row from the top left. 6 gives column 2 and row 1, so
        // a 4 x 4 picture pivots at (4, 2).
        const int column = (m_e.originPosition - 1) % 3;
        const int row = (m_e.originPosition - 1) / 3;
        const int pivotX = column == 1 ? width / 2 : column == 2 ? width : 0;
        const int pivotY = row == 1 ? height / 2 : row == 2 ? height : 0;
        const float g = m_flat.GetPixelsPerMetre();
        const float spf = m_flat.GetSecondsPerFrame();
        const S3D emitterNow = Key(frame);
        // Births run oldest first, and the test pairs particles by index, so this order has to
        // match the slot order of the view. At frame 22 with a life of 12 the births still alive
        // are 11 to 21: frame 22 itself lies past the window.
        for (int b = std::max(frame - m_e.life + 1, first); b <= std::min(frame, first + window - 1); ++b) {
            const int k = schedule[std::size_t(b - first)];
            // A birth frame without a key loses its scheduled particles; they are not moved to a
            // later frame.
            if (k <= 0 || !HasKey(b))
                continue;
            const int age = frame - b;
            S3D movement;
            // The layer's movement is taken from the frame before the birth, or from the frame
            // after when that one has no key. At frame 3, the first, it comes from the keys (20,
            // 30) and (23, 32), which is (3, 2) made unit length.
            if (HasKey(b - 1))
                movement = Unit({Key(b).x - Key(b - 1).x, Key(b).y - Key(b - 1).y, 0});
            else if (HasKey(b + 1))
                movement = Unit({Key(b + 1).x - Key(b).x, Key(b + 1).y - Key(b).y, 0});
            int alpha = 255;
            // With fadeIn 3, ages 0, 1 and 2 give 0, 85 and 170. With life 12 and fadeOut 4, ages
            // 9, 10 and 11 give 191, 127 and 63. Where the two overlap the fade in wins, and a
            // fade of 0 frames never reaches its division.
            if (age < m_e.fadeIn)
                alpha = int(float(age) * 255.0f * (1.0f / float(m_e.fadeIn)));
            else if (age > m_e.life - m_e.fadeOut)
                alpha = int(float(m_e.life - age) * 255.0f * (1.0f / float(m_e.fadeOut)));
            float fall = 0;
            if (m_e.gravity) {
                const float t = float(age) * spf;
                // Without a mass or without drag the fall is half of g times t squared. This
                // branch also keeps the drag formula from dividing by zero.
                if (m_e.mass == 0 || m_e.airResistance == 0) {
                    fall = 4.903325f * t * t;
                } else {
                    const float m = m_e.mass;
                    const float c = m_e.airResistance;
                    // Fall against drag proportional to speed, in metres: the speed nears m *
                    // 9.80665 / c, about 19.6 m/s for mass 1 and drag 0.5, and the exponential
                    // takes off the distance lost while getting there.
                    fall = (t - m * (1.0f / c) * (1.0f - std::exp(-c * t * (1.0f / m)))) * (m * 9.80665f * (1.0f / c));
                }
            }
            // Fall and state depend only on the age, so one base serves all particles of this
            // birth frame and each folds its own values into a copy.
            CPartsModelBlender base;
            base.Translate(0, fall * g);
            base.BlendParent(state(age));
            S3D anchor;
            // The anchor matters to curved paths only: link 1 takes the emitter's position now,
            // link 2 its position at the birth.
            if (m_e.positionLink == 1)
                anchor = emitterNow;
            else if (m_e.positionLink == 2)
                anchor = Key(b);
            // Reseeding for each birth frame gives its particles the same draws whatever frame is
            // asked for. The product must wrap in 32 unsigned bits: seed 0x7FFFFFF1 times 3
            // becomes 0x7FFFFFD3, where a signed product would overflow.
            m_random.Seed(std::uint32_t(m_e.randomSeed) * std::uint32_t(b - first + 1));
            const float u = float(age) * (1.0f / float(m_e.life));
            for (int i = 0; i < k; ++i) {
                // From here to the speed jitter and the mask pixels in Movement, the order of the
                // draws is part of the rules. One draw added, dropped or moved shifts every later
                // value of this particle and of those after it in the same birth frame.
                const float overall = Jittered(m_e.scale, m_e.sameScaleJitter, u);
                const float sx = Jittered(m_e.scaleX, m_e.sameScaleJitter, u);
                const float sy = Jittered(m_e.scaleY, m_e.sameScaleJitter, u);
                const S3D offset = Offset();
                const float rx = Jittered(m_e.rotationX, m_e.sameRotationJitter, u);
                const float ry = Jittered(m_e.rotationY, m_e.sameRotationJitter, u);
                const float rz = Jittered(m_e.rotationZ, m_e.sameRotationJitter, u);
                const S3D direction = Direction(movement, offset);
                float turn = rz;
                // A direction along +x gives 90 degrees plus rz, one along -y gives rz alone. A
                // zero direction has no angle, so the picture then keeps its own rotation.
                if ((direction.x != 0 || direction.y != 0 || direction.z != 0) && m_e.turnToDirection)
                    turn = std::atan2(direction.y, direction.x) * 57.2957763671875f + 90.0f + rz;
                // A jitter of 20 makes the factor 1.1 for a draw of 0, 1 for 0.5 and 0.9 for 1.
                // The draw is spent even when the jitter is 0.
                const float s = 1.0f - (R() - 0.5f) * m_e.speedJitter * 0.01f;
                const S3D moved = Movement(s, offset, anchor, direction, age);
                SPartsModelValues values;
                // Offset and movement are both in metres here and become pixels together; z is
                // dropped.
                values.x = (offset.x + moved.x) * g;
                values.y = (offset.y + moved.y) * g;
                values.scaleX = sx * overall;
                values.scaleY = sy * overall;
                values.rotationX = rx;
                values.rotationY = ry;
                values.rotationZ = turn;
                values.originX = pivotX;
                values.originY = pivotY;
                values.drawFilter = m_e.drawFilter;
                values.alpha = alpha;
                CPartsModelBlender folded = base;
                folded.ApplyModel(values);
                // The age goes along because the reference sprite is updated with it.
                particles.emplace_back(age, folded);
            }
        }
        return particles;
    }

    bool HasKey(int frame) const
    {
        return frame >= m_spec.first && frame < m_spec.first + m_spec.frames &&
               !m_spec.keyless.count(frame - m_spec.first);
    }
    S3D Key(int frame) const
    {
        // A frame without a key counts as the origin, so At asks HasKey before it takes a movement
        // from two keys.
        if (!HasKey(frame))
            return {};
        const CFlatKeyDataGraphic key = KeyAt(m_spec, frame);
        return {key.positionX, key.positionY, 0};
    }

private:
    static std::vector<std::int32_t> Schedule(int total, int n)
    {
        std::vector<std::int32_t> out(std::size_t(std::max(n, 0)), 0);
        if (n == 1) {
            out[0] = total;
        } else if (total == 1) {
            out[0] = 1;
        } else if (n > total) {
            // The first particle is born at once and the other total - 1 are spread over the
            // remaining frames, one whenever the running product passes a whole number. 9 over 19
            // frames step by 0.444, so births fall on offsets 0, 3, 5 and so on.
            const float q = float(total - 1) / float(n - 1);
            out[0] = 1;
            for (int j = 1; j < n; ++j)
                out[std::size_t(j)] = int(float(j) * q) - int(float(j - 1) * q);
        } else if (n < total) {
            // With more particles than frames each frame gets the whole numbers its step passes:
            // 40 over 19 steps by 2.105, so the first nine frames get 2 and the tenth gets 3 (21 -
            // 18).
            const float q = float(total) / float(n);
            for (int j = 1; j <= n; ++j)
                out[std::size_t(j - 1)] = int(float(j) * q) - int(float(j - 1) * q);
        } else {
            out.assign(out.size(), 1);
        }
        return out;
    }

    float R() { return m_random.NextFloat(); }

    float Jittered(const partsengine::SFlatJitteredRange& range, bool same, float u)
    {
        const float r = R();
        // The second draw is taken even when the flag makes it unused, so the flag does not shift
        // the draws that follow.
        const float r2 = R();
        const float start = range.start + (r - 0.5f) * range.startJitter;
        // With the flag set the end is moved by the same amount as the start: start 1 with
        // startJitter 0.4 and a draw of 0.75 adds 0.1 to both, and endJitter plays no part.
        const float end = same ? range.end + (r - 0.5f) * range.startJitter : range.end + (r2 - 0.5f) * range.endJitter;
        return start + (end - start) * u;
    }

    S3D Offset()
    {
        // A rectangle centred on the emitter, shapeSize1 wide and shapeSize2 high. It returns
        // before the radius draw below, so it spends two draws in all.
        if (m_e.emissionShape == 3) {
            const float a = R();
            const float b = R();
            return {(a - 0.5f) * m_e.shapeSize1, (b - 0.5f) * m_e.shapeSize2, 0};
        }
        S3D p;
        // Shape 1 picks a direction in space and shape 2 one in the plane. Shapes 0 and 4 take
        // neither branch but still spend the radius draw.
        if (m_e.emissionShape == 1) {
            const float a = R(), b = R(), c = R();
            p = Unit({a - 0.5f, b - 0.5f, c - 0.5f});
        } else if (m_e.emissionShape == 2) {
            const float a = R(), b = R();
            p = Unit({a - 0.5f, b - 0.5f, 0});
        }
        // The draw runs from shapeSize2 to shapeSize1: with 0.2 and 0.5 a draw of 0.5 gives a
        // radius of 0.35.
        const float radius = m_e.shapeSize2 + (m_e.shapeSize1 - m_e.shapeSize2) * R();
        return {p.x * radius, p.y * radius, p.z * radius};
    }

    S3D Direction(S3D movement, S3D offset)
    {
        const S3D axis{m_e.directionX, m_e.directionY, m_e.directionZ};
        S3D v;
        // Types 0 and 5 return at once and get no spread, so they spend no spread draws. The
        // others, type 6 included, go on to the spread below.
        switch (m_e.directionType) {
        case 0: {
            const float a = R(), b = R(), c = R();
            return Unit({a - 0.5f, b - 0.5f, c - 0.5f});
        }
        case 1: v = axis; break;
        case 2: v = movement; break;
        case 3: v = {-movement.x, -movement.y, -movement.z}; break;
        case 4:
            // The vector built from the differences is at right angles to the axis, as their dot
            // product cancels out: the axis (1, 0.5, 0.25) gives (2.5, -7.5, 5). Turning it by a
            // random whole degree picks one direction from the ring around the axis.
            v = Turn({10 * (axis.y - axis.z), 10 * (axis.z - axis.x), 10 * (axis.x - axis.y)}, axis,
                     float(m_random.Next() % 360));
            break;
        case 5: return Unit(offset);
        default: break;
        }
        if (m_flat.GetVersion() >= 14) {
            // From version 14 on, v is tipped about a random axis at right angles to it by up to
            // half the spread either way. Spread 40 and a draw of 0.75 tip it by 10 degrees.
            const S3D across = Turn({10 * (v.y - v.z), 10 * (v.z - v.x), 10 * (v.x - v.y)}, v,
                                    float(m_random.Next() % 360));
            v = Turn(v, across, m_e.spread * R() - m_e.spread * 0.5f);
        } else {
            v = Unit(v);
            // Before version 14 a half angle of up to half the spread is drawn first, in radians.
            // Random directions are then tried until one lies within it of v.
            const float h = R() * m_e.spread * 3.14159265358979f / 360.0f;
            if (h > 0) {
                // Each try spends six draws, so the number of tries shifts what follows. If none
                // of the 1000 fits, v stays as it is.
                for (int i = 0; i < 1000; ++i) {
                    const float a = R(), b = R(), c = R(), d = R(), e = R(), f = R();
                    const S3D w = Unit({a - b, c - d, e - f});
                    if (w.x * v.x + w.y * v.y + w.z * v.z >= std::cos(h)) {
                        v = w;
                        break;
                    }
                }
            }
        }
        return Unit(v);
    }

    float Distance(float s, int age) const
    {
        const float u = float(age) * (1.0f / float(m_e.life));
        float t = float(age) * m_flat.GetSecondsPerFrame();
        const float a = m_e.acceleration * s, v = m_e.speed * s, e = m_e.extraDistance * s,
                    p = m_e.extraDistanceExponent * s;
        // A decelerating particle stops when its speed reaches zero. With speed 4 and acceleration
        // -2 time is held at 2 s; beyond that the formula would carry it back.
        if (a < 0 && t > -v / a)
            t = -v / a;
        const float d = a * t * t / 2 + v * t;
        if (e == 0)
            return d;
        // The exponent eases the extra distance over the life. Halfway, 2 gives a quarter of it,
        // -2 three quarters and 0.5, which falls between the limits, just half. The exponent is
        // compared after s has scaled it.
        if (p > 1)
            return d + e * std::pow(u, p);
        if (p < -1)
            return d + e * (1 - std::pow(1 - u, -p));
        return d + e * u;
    }

    S3D Movement(float s, S3D offset, S3D anchor, S3D v, int age)
    {
        if (m_e.pathType == 0) {
            const float d = Distance(s, age);
            return {v.x * d, v.y * d, v.z * d};
        }
        const float g = m_flat.GetPixelsPerMetre();
        const float mpp = m_flat.GetMetresPerPixel();
        // The distance of a whole life, not of the current age, sets how far ahead the curve's
        // middle point lies, so the curve keeps its shape while the particle moves along it.
        const float full = Distance(s, m_e.life);
        S3D q{m_e.targetX, m_e.targetY, m_e.targetZ};
        if (m_e.pathType == 2) {
            ISurface* mask = m_flat.GetTexture(m_e.maskImage);
            // Up to 100 tries look for a pixel that is not fully transparent, two draws each. When
            // none is found, or there is no mask, the plain target stays.
            for (int i = 0; mask && i < 100; ++i) {
                // The upper bound keeps a draw that rounds up to the full width on the last
                // column.
                const int x = std::min(int(float(mask->GetWidth()) * R()), mask->GetWidth() - 1);
                const int y = std::min(int(float(mask->GetHeight()) * R()), mask->GetHeight() - 1);
                if (mask->GetPixelAddress(x, y)[3] != 0) {
                    q = {q.x + float(x) * mpp, q.y + float(y) * mpp, q.z};
                    break;
                }
            }
        }
        if (m_e.positionLink == 1)
            q = {q.x + anchor.x, q.y + anchor.y, q.z + anchor.z};
        const S3D p0{anchor.x + offset.x * g, anchor.y + offset.y * g, anchor.z + offset.z * g};
        const S3D p1{p0.x + v.x * full * g, p0.y + v.y * full * g, p0.z + v.z * full * g};
        const float lifeTime = float(m_e.life) * m_flat.GetSecondsPerFrame();
        const float t = float(age) * m_flat.GetSecondsPerFrame();
        // The share of the curve covered: at half the life it is 0.5 at even speed, 0.25 when
        // accelerating and 0.75 when decelerating.
        float c = float(age) * (1.0f / float(m_e.life));
        if (m_e.acceleration * s > 0)
            c = (t / lifeTime) * (t / lifeTime);
        else if (m_e.acceleration * s < 0)
            c = 1 - ((lifeTime - t) / lifeTime) * ((lifeTime - t) / lifeTime);
        const S3D point = partsengine::GetBezierPointAtLength(p0, p1, q, std::max(int(c * 1024), 0));
        // The start point is taken off again because At adds the offset itself.
        return {(point.x - offset.x * g - anchor.x) * mpp, (point.y - offset.y * g - anchor.y) * mpp,
                (point.z - offset.z * g - anchor.z) * mpp};
    }

    const SEmitterFlat& m_spec;
    const SFlatEmitterValues& m_e;
    partsengine::CFlatData& m_flat;
    math::CGFSRRand m_random;
};

class FlatEmitterModel : public ::testing::Test {
protected:
    FlatEmitterModel() : m_frame(testsupport::CPartsFrameFixture::SOptions()) {}
    void SetUp() override { ASSERT_TRUE(m_frame.IsStarted()); }

    testsupport::CPartsFrameFixture m_frame;
};

// An emitter of the shape, direction type and path type, its other values
// varied with them so that the cases between them cover both spread forms,
// both jitter flags, turning, gravity with and without drag, acceleration
// and deceleration, every easing of the extra distance and both follow
// modes that keep the layer's state as given.
SEmitterFlat Case(int shape, int direction, int path)
{
    // A different number for each combination, 0 to 104. As 21 and 3 are multiples of 3, index % 3
    // equals the path type, so the count, acceleration, exponent, turning and rotation jitter flag
    // below go with the path.
    const int index = shape * 21 + direction * 3 + path;
    SEmitterFlat spec;
    spec.header.version = index % 2 ? 13 : 15;
    // A first frame other than 0 keeps frame numbers and key offsets apart.
    spec.first = 3;
    spec.frames = 30;
    // Versions before key counts keep a key on every frame.
    if (spec.header.version >= 15)
        spec.keyless = {6};
    spec.key = [](int i) {
        CFlatKeyDataGraphic key;
        key.positionX = 20.0f + 3.0f * float(i);
        // The y position climbs for three frames and then drops back, so the direction of movement
        // differs between birth frames.
        key.positionY = 30.0f + 2.0f * float(i % 4);
        key.rotationZ = 5.0f * float(i);
        key.scaleX = 1.0f + 0.02f * float(i);
        key.alpha = 250 - i;
        return key;
    };
    SFlatEmitterValues& e = spec.emitter;
    e.particleItem = "dot";
    e.originPosition = 1 + index % 9;
    e.emissionShape = shape;
    e.shapeSize1 = 0.5f;
    e.shapeSize2 = 0.2f;
    e.particleCount = index % 3 ? 9 : 40;
    e.life = 12;
    e.scale = {1.0f, 0.4f, 0.5f, 0.2f};
    e.scaleX = {1.2f, 0.1f, 0.8f, 0.3f};
    e.scaleY = {0.9f, 0.2f, 1.1f, 0.1f};
    e.sameScaleJitter = index % 2 == 0;
    e.directionType = direction;
    e.directionX = 1.0f;
    e.directionY = 0.5f;
    e.directionZ = 0.25f;
    e.spread = 40.0f;
    e.followMode = 1 + index % 2;
    e.positionLink = 1 + index % 2;
    e.speed = 2.0f;
    e.acceleration = float(index % 3 - 1) * 1.5f;
    e.extraDistance = index % 5 == 0 ? 0.0f : 1.0f;
    e.extraDistanceExponent = std::vector<float>{2.0f, -2.0f, 0.5f}[std::size_t(index % 3)];
    e.speedJitter = 20.0f;
    e.gravity = index % 4 != 0;
    e.mass = index % 4 == 1 ? 0.0f : 1.0f;
    e.airResistance = 0.5f;
    e.turnToDirection = index % 3 == 1;
    e.rotationX = {0.0f, 10.0f, 20.0f, 5.0f};
    e.rotationY = {5.0f, 0.0f, -10.0f, 10.0f};
    e.rotationZ = {0.0f, 90.0f, 180.0f, 45.0f};
    e.sameRotationJitter = index % 3 == 0;
    e.fadeIn = 3;
    e.fadeOut = 4;
    e.drawFilter = index % 2 ? 2 : 0;
    // From index 15 on the sum passes 0x7FFFFFFF and is stored as a negative seed, so both signs
    // go through the seeding.
    e.randomSeed = static_cast<std::int32_t>(0x7FFFFFF1u + std::uint32_t(index));
    e.pathType = path;
    e.targetX = 3.0f;
    e.targetY = -2.0f;
    e.maskImage = "mask";
    return spec;
}

TEST_F(FlatEmitterModel, EveryParticleIsFoldedAsTheRulesSay)
{
    int compared = 0;
    for (int shape = 0; shape <= 4; ++shape) {
        for (int direction = 0; direction <= 6; ++direction) {
            for (int path = 0; path <= 2; ++path) {
                const SEmitterFlat spec = Case(shape, direction, path);
                const FlatRef flat = LoadFlat(WriteEmitterFlat(spec));
                ASSERT_TRUE(flat);
                partsengine::CFlatLayerView view(nullptr, nullptr, nullptr, nullptr);
                view.SetData(flat.Get(), flat->GetMainTimeLine());
                CEmitterModel model(spec, *flat);
                // The layer's state of each frame: its key over a plain part.
                const auto layerState = [&](int frame) {
                    // Only the values that the key function of Case sets are carried over.
                    CPartsModelBlender state;
                    const CFlatKeyDataGraphic key = KeyAt(spec, frame);
                    SPartsModelValues values;
                    values.x = key.positionX;
                    values.y = key.positionY;
                    values.scaleX = key.scaleX;
                    values.rotationZ = key.rotationZ;
                    values.alpha = key.alpha;
                    state.ApplyModel(values);
                    return state;
                };
                // The emitter restarts after the frame without a key.
                const int restart = spec.keyless.empty() ? spec.first : spec.first + 7;
                for (int frame = 0; frame <= 30; ++frame) {
                    view.Advance(false, CPartsModelBlender(), true);
                    ASSERT_EQ(view.GetCurrentFrame(), frame);
                    // At frame 14 births from both sides of the keyless frame are alive, at 22 the
                    // window has just closed, and at 30 only births 19 to 21 are left, all fading
                    // out. The frames between are still stepped, since the view records its states
                    // step by step.
                    if (frame != 14 && frame != 22 && frame != 30)
                        continue;
                    const auto expected = model.At(frame, [&](int age) {
                        // Follow mode 1 uses the state of the current frame for every age. Mode 2
                        // uses the state at the birth, but none older than the restart: at frame
                        // 14 a particle of age 11 gets the state of frame 10, not of frame 3.
                        return layerState(spec.emitter.followMode == 1 ? frame : std::max(frame - age, restart));
                    });
                    const auto shown = ShownParticles(view);
                    const std::string where = "shape " + std::to_string(shape) + ", direction " +
                                              std::to_string(direction) + ", path " + std::to_string(path) +
                                              ", frame " + std::to_string(frame);
                    // The counts must agree before the loop, which uses one index for both lists.
                    ASSERT_EQ(shown.size(), expected.size()) << where;
                    for (std::size_t i = 0; i < shown.size(); ++i) {
                        // The reference picture takes the model's state the
                        // way a particle's picture takes its own.
                        partsengine::CFlatSpriteView reference(nullptr);
                        reference.SetCG(flat.Get(), "dot", 0, partsengine::CFlatSpriteView::kFirstOnly);
                        reference.Update(expected[i].first, expected[i].second);
                        const ririduri::CSprite& want = *reference.GetPicture(0).GetSprite();
                        const ririduri::CSprite& got = *shown[i];
                        for (int c = 0; c < 4; ++c) {
                            // Rounding grows with the size of the coordinates, so the tolerance
                            // does too: a corner at (200, 100) may be off by 0.04 pixels.
                            const float tolerance = 0.01f + 1e-4f * std::fabs(want.projected[c].x) +
                                                    1e-4f * std::fabs(want.projected[c].y);
                            EXPECT_NEAR(got.projected[c].x, want.projected[c].x, tolerance) << where << " #" << i;
                            EXPECT_NEAR(got.projected[c].y, want.projected[c].y, tolerance) << where << " #" << i;
                        }
                        EXPECT_EQ(got.alpha, want.alpha) << where << " #" << i;
                        EXPECT_EQ(got.blendType, want.blendType) << where << " #" << i;
                        EXPECT_FLOAT_EQ(got.scale[0], want.scale[0]) << where << " #" << i;
                        EXPECT_FLOAT_EQ(got.scale[1], want.scale[1]) << where << " #" << i;
                        ++compared;
                    }
                }
                // All mismatches of one combination are reported, then the test stops instead of
                // repeating them for the rest.
                if (HasFailure())
                    return;
            }
        }
    }
    // Two empty lists would agree as well, so the number of particles compared must show that the
    // emitters really emitted.
    EXPECT_GT(compared, 2000);
}

} // namespace
