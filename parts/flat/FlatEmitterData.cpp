#include "parts/flat/FlatEmitterData.h"

#include "parts/flat/FlatFields.h"
#include "parts/flat/FlatFormat.h"

namespace partsengine {

namespace {

// Reads fields in order until the first that does not fit; the rest are
// then left alone and the payload fails.
class CFieldReader {
public:
    explicit CFieldReader(fileimage::CFileImageAnalyser& reader) : m_reader(reader) {}

    void Int(std::int32_t& value) { m_ok = m_ok && m_reader.ReadInt32(value); }
    void Float(float& value) { m_ok = m_ok && m_reader.ReadFloat(value); }
    void Flag(bool& value) { m_ok = m_ok && flatfields::ReadFlag(m_reader, value); }
    void Text(std::string& value) { m_ok = m_ok && flatfields::ReadPaddedString(m_reader, value); }

    // Three ranges stored together, the first one's start always; from the
    // jitter version every value of the three in turn, before it the ends
    // and starts without jitters.
    void Ranges(SFlatJitteredRange& a, SFlatJitteredRange& b, SFlatJitteredRange& c, std::int32_t version)
    {
        Float(a.start);
        if (version >= flatformat::kVersionEmitterJitters) {
            Float(a.startJitter);
            Float(a.end);
            Float(a.endJitter);
            for (SFlatJitteredRange* range : {&b, &c}) {
                Float(range->start);
                Float(range->startJitter);
                Float(range->end);
                Float(range->endJitter);
            }
        } else {
            Float(a.end);
            Float(b.start);
            Float(b.end);
            Float(c.start);
            Float(c.end);
        }
    }

    bool Ok() const { return m_ok; }

private:
    fileimage::CFileImageAnalyser& m_reader;
    bool m_ok = true;
};

// Zero gives infinity, as IEEE division does; playback never divides by a
// reciprocal whose value was 0 (no life, no fade, the mass fall skipped).
float Reciprocal(float value)
{
    return 1.0f / value;
}

} // namespace

bool CFlatEmitterData::Read(std::int32_t version, fileimage::CFileImageAnalyser& reader)
{
    Clear();
    CFieldReader in(reader);
    in.Text(particleItem);
    if (version >= flatformat::kVersionEmitterJitters)
        in.Int(originPosition);
    in.Int(emissionShape);
    in.Float(shapeSize1);
    in.Float(shapeSize2);
    in.Int(particleCount);
    in.Int(life);
    in.Ranges(scale, scaleX, scaleY, version);
    if (version >= flatformat::kVersionEmitterSameJitter)
        in.Flag(sameScaleJitter);
    in.Int(directionType);
    in.Float(directionX);
    in.Float(directionY);
    in.Float(directionZ);
    in.Float(spread);
    in.Int(followMode);
    if (version >= flatformat::kVersionEmitterPositionLink)
        in.Int(positionLink);
    if (version >= flatformat::kVersionEmitterOriginLink)
        in.Int(originLink);
    if (version >= flatformat::kVersionEmitterLinks) {
        for (std::int32_t* link : {&alphaLink, &rotationLink, &scaleLink, &addColorLink, &multiplyColorLink,
                                   &drawFilterLink, &reverseLeftRightLink, &reverseTopBottomLink})
            in.Int(*link);
    }
    in.Float(speed);
    in.Float(acceleration);
    in.Float(extraDistance);
    in.Float(extraDistanceExponent);
    if (version >= flatformat::kVersionEmitterLinks)
        in.Float(speedJitter);
    in.Flag(gravity);
    in.Float(mass);
    in.Float(airResistance);
    if (version >= flatformat::kVersionEmitterLinks)
        in.Flag(turnToDirection);
    in.Ranges(rotationX, rotationY, rotationZ, version);
    if (version >= flatformat::kVersionEmitterSameJitter)
        in.Flag(sameRotationJitter);
    in.Int(fadeIn);
    in.Int(fadeOut);
    in.Int(drawFilter);
    in.Int(randomSeed);
    in.Int(pathType);
    in.Float(targetX);
    in.Float(targetY);
    in.Float(targetZ);
    in.Text(maskImage);
    if (!in.Ok())
        return false;
    lifeReciprocal = Reciprocal(static_cast<float>(life));
    massReciprocal = Reciprocal(mass);
    airResistanceReciprocal = Reciprocal(airResistance);
    fadeInReciprocal = Reciprocal(static_cast<float>(fadeIn));
    fadeOutReciprocal = Reciprocal(static_cast<float>(fadeOut));
    return true;
}

} // namespace partsengine
