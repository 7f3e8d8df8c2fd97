/*
 * Checks how CFlatEmitterData reads its payload at different versions. Distinct makes a set of
 * recognisable values, WriteEmitterPayload turns them into bytes for a version, ReadEmitter parses
 * these, and ExpectSame compares the outcome with what KeptAt says that version can hold. A new
 * field needs a line in Distinct and ExpectSame, and in KeptAt if older versions lack it, or these
 * tests will not notice it. Further tests cover flag words other than 0 and 1, payloads cut short,
 * and divisors of zero.
 */
#include "foundation/common/CountedRef.h"
#include "parts/flat/FlatEmitterData.h"
#include "tools/flat/FlatPayloads.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace flattool;
using partsengine::CFlatEmitterData;
using partsengine::SFlatEmitterValues;
using partsengine::SFlatJitteredRange;

// Every field away from its default and from every other field.
SFlatEmitterValues Distinct()
{
    SFlatEmitterValues e;
    float next = 0.5f;
    // Each call gives four new numbers: first 0.5, 0.625, 0.75 and 0.875, then the same plus 1. No
    // two of the six ranges share a value, so a swapped pair of fields or ranges is caught.
    // Eighths are exact in binary, so nothing is lost to rounding.
    auto range = [&next] {
        SFlatJitteredRange r{next, next + 0.125f, next + 0.25f, next + 0.375f};
        next += 1.0f;
        return r;
    };
    e.particleItem = "spark";
    e.originPosition = 9;
    e.emissionShape = 3;
    e.shapeSize1 = 1.25f;
    e.shapeSize2 = 2.5f;
    e.particleCount = 71;
    e.life = 30;
    e.scale = range();
    e.scaleX = range();
    e.scaleY = range();
    e.sameScaleJitter = true;
    e.directionType = 4;
    e.directionX = 0.1f;
    e.directionY = 0.2f;
    e.directionZ = 0.3f;
    e.spread = 45.0f;
    e.followMode = 2;
    e.positionLink = 1;
    e.originLink = 0;
    e.alphaLink = 11;
    e.rotationLink = 12;
    e.scaleLink = 13;
    e.addColorLink = 14;
    e.multiplyColorLink = 15;
    e.drawFilterLink = 16;
    e.reverseLeftRightLink = 17;
    e.reverseTopBottomLink = 18;
    e.speed = 4.0f;
    e.acceleration = -2.0f;
    e.extraDistance = 0.75f;
    e.extraDistanceExponent = 2.0f;
    e.speedJitter = 10.0f;
    e.gravity = true;
    e.mass = 4.0f;
    e.airResistance = 0.5f;
    e.turnToDirection = true;
    e.rotationX = range();
    e.rotationY = range();
    e.rotationZ = range();
    e.sameRotationJitter = true;
    e.fadeIn = 10;
    e.fadeOut = 8;
    e.drawFilter = 3;
    e.randomSeed = 12345;
    e.pathType = 2;
    e.targetX = 5.0f;
    e.targetY = 6.0f;
    e.targetZ = 7.0f;
    e.maskImage = "mask";
    return e;
}

// What a payload of the version keeps of the values: the fields it does not
// store at their defaults.
SFlatEmitterValues KeptAt(SFlatEmitterValues e, std::int32_t version)
{
    // The blocks below add up: version 0 passes through all of them, version 2 only through those
    // for 3, 6 and 10. Each limit is the first version that stores the fields named in its block.
    const SFlatEmitterValues defaults;
    if (version < 1) {
        e.originPosition = defaults.originPosition;
        // Only the jitters are lost; the start and end of each range are stored from version 0 on.
        for (SFlatJitteredRange* r : {&e.scale, &e.scaleX, &e.scaleY, &e.rotationX, &e.rotationY, &e.rotationZ})
            r->startJitter = r->endJitter = 0.0f;
    }
    if (version < 2) {
        // These go to a literal 0, while the position and origin links further down take whatever
        // default the structure gives them.
        e.alphaLink = e.rotationLink = e.scaleLink = e.addColorLink = e.multiplyColorLink = e.drawFilterLink =
            e.reverseLeftRightLink = e.reverseTopBottomLink = 0;
        e.speedJitter = 0.0f;
        e.turnToDirection = false;
    }
    if (version < 3)
        e.positionLink = defaults.positionLink;
    if (version < 6)
        e.sameScaleJitter = e.sameRotationJitter = false;
    if (version < 10)
        e.originLink = defaults.originLink;
    return e;
}

void ExpectRange(const SFlatJitteredRange& expected, const SFlatJitteredRange& actual, const char* what)
{
    // Adds the name of the range to a failure, since the four lines below are the same for all
    // ranges.
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.start, expected.start);
    EXPECT_EQ(actual.startJitter, expected.startJitter);
    EXPECT_EQ(actual.end, expected.end);
    EXPECT_EQ(actual.endJitter, expected.endJitter);
}

void ExpectSame(const SFlatEmitterValues& x, const SFlatEmitterValues& a)
{
    // Floats are compared exactly on purpose: they are stored and read back without arithmetic, so
    // even a difference in the last bit is an error.
    EXPECT_EQ(a.particleItem, x.particleItem);
    EXPECT_EQ(a.originPosition, x.originPosition);
    EXPECT_EQ(a.emissionShape, x.emissionShape);
    EXPECT_EQ(a.shapeSize1, x.shapeSize1);
    EXPECT_EQ(a.shapeSize2, x.shapeSize2);
    EXPECT_EQ(a.particleCount, x.particleCount);
    EXPECT_EQ(a.life, x.life);
    ExpectRange(x.scale, a.scale, "scale");
    ExpectRange(x.scaleX, a.scaleX, "scale x");
    ExpectRange(x.scaleY, a.scaleY, "scale y");
    EXPECT_EQ(a.sameScaleJitter, x.sameScaleJitter);
    EXPECT_EQ(a.directionType, x.directionType);
    EXPECT_EQ(a.directionX, x.directionX);
    EXPECT_EQ(a.directionY, x.directionY);
    EXPECT_EQ(a.directionZ, x.directionZ);
    EXPECT_EQ(a.spread, x.spread);
    EXPECT_EQ(a.followMode, x.followMode);
    EXPECT_EQ(a.positionLink, x.positionLink);
    EXPECT_EQ(a.originLink, x.originLink);
    EXPECT_EQ(a.alphaLink, x.alphaLink);
    EXPECT_EQ(a.rotationLink, x.rotationLink);
    EXPECT_EQ(a.scaleLink, x.scaleLink);
    EXPECT_EQ(a.addColorLink, x.addColorLink);
    EXPECT_EQ(a.multiplyColorLink, x.multiplyColorLink);
    EXPECT_EQ(a.drawFilterLink, x.drawFilterLink);
    EXPECT_EQ(a.reverseLeftRightLink, x.reverseLeftRightLink);
    EXPECT_EQ(a.reverseTopBottomLink, x.reverseTopBottomLink);
    EXPECT_EQ(a.speed, x.speed);
    EXPECT_EQ(a.acceleration, x.acceleration);
    EXPECT_EQ(a.extraDistance, x.extraDistance);
    EXPECT_EQ(a.extraDistanceExponent, x.extraDistanceExponent);
    EXPECT_EQ(a.speedJitter, x.speedJitter);
    EXPECT_EQ(a.gravity, x.gravity);
    EXPECT_EQ(a.mass, x.mass);
    EXPECT_EQ(a.airResistance, x.airResistance);
    EXPECT_EQ(a.turnToDirection, x.turnToDirection);
    ExpectRange(x.rotationX, a.rotationX, "rotation x");
    ExpectRange(x.rotationY, a.rotationY, "rotation y");
    ExpectRange(x.rotationZ, a.rotationZ, "rotation z");
    EXPECT_EQ(a.sameRotationJitter, x.sameRotationJitter);
    EXPECT_EQ(a.fadeIn, x.fadeIn);
    EXPECT_EQ(a.fadeOut, x.fadeOut);
    EXPECT_EQ(a.drawFilter, x.drawFilter);
    EXPECT_EQ(a.randomSeed, x.randomSeed);
    EXPECT_EQ(a.pathType, x.pathType);
    EXPECT_EQ(a.targetX, x.targetX);
    EXPECT_EQ(a.targetY, x.targetY);
    EXPECT_EQ(a.targetZ, x.targetZ);
    EXPECT_EQ(a.maskImage, x.maskImage);
}

bool ReadEmitter(const Bytes& payload, std::int32_t version, CFlatEmitterData& emitter)
{
    // The reader's end is the end of the payload, which is what lets Read notice missing bytes.
    // Callers may pass a temporary, as it lives until the call is over.
    fileimage::CFileImageAnalyser reader(payload.data(), payload.data() + payload.size());
    return emitter.Read(version, reader);
}

using EmitterRef = common::CCountedRef<CFlatEmitterData>;

TEST(FlatEmitterDataTest, FieldsByVersion)
{
    const SFlatEmitterValues written = Distinct();
    // Every limit used in KeptAt is here, with 0 below them all and 14 above, so each block is
    // seen both applied and skipped.
    for (std::int32_t version : {0, 1, 2, 3, 6, 10, 14}) {
        SCOPED_TRACE(version);
        auto emitter = EmitterRef::Attach(new CFlatEmitterData);
        // A first read leaves nothing behind for the second.
        ASSERT_TRUE(ReadEmitter(WriteEmitterPayload(written, 14), 14, *emitter));
        ASSERT_TRUE(ReadEmitter(WriteEmitterPayload(written, version), version, *emitter));
        ExpectSame(KeptAt(written, version), *emitter);
        // Derived while reading, from fields that every version stores: life 30, mass 4, air
        // resistance 0.5, fade-in 10 and fade-out 8. They are therefore the same in each round.
        EXPECT_EQ(emitter->lifeReciprocal, 1.0f / 30);
        EXPECT_EQ(emitter->massReciprocal, 0.25f);
        EXPECT_EQ(emitter->airResistanceReciprocal, 2.0f);
        EXPECT_EQ(emitter->fadeInReciprocal, 0.1f);
        EXPECT_EQ(emitter->fadeOutReciprocal, 0.125f);
    }
}

TEST(FlatEmitterDataTest, FlagsAreTrueOnlyForOne)
{
    SFlatEmitterValues written = Distinct();
    Bytes payload = WriteEmitterPayload(written, 14);
    // Every flag word that holds 1 becomes 2.
    Bytes twos = WriteEmitterPayload(written, 14);
    // Written once more with just the four flags off, so the two payloads differ in the flag words
    // alone. That finds the flags without fixed offsets, which would break whenever the layout
    // changed.
    written.gravity = written.turnToDirection = written.sameScaleJitter = written.sameRotationJitter = false;
    const Bytes zeros = WriteEmitterPayload(written, 14);
    ASSERT_EQ(zeros.size(), payload.size());
    // Goes by words of four bytes and looks at the first byte of each, where a little-endian 1 has
    // its value. A flag that was missed would stay 1, read as true and fail the checks below.
    for (std::size_t i = 0; i < payload.size(); i += 4) {
        if (payload[i] == 1 && zeros[i] == 0)
            twos[i] = 2;
    }
    auto emitter = EmitterRef::Attach(new CFlatEmitterData);
    ASSERT_TRUE(ReadEmitter(twos, 14, *emitter));
    EXPECT_FALSE(emitter->gravity);
    EXPECT_FALSE(emitter->turnToDirection);
    EXPECT_FALSE(emitter->sameScaleJitter);
    EXPECT_FALSE(emitter->sameRotationJitter);
}

TEST(FlatEmitterDataTest, EveryShortPayloadFails)
{
    const Bytes payload = WriteEmitterPayload(Distinct(), 14);
    // Stops one byte before the full length, so each possible cut is tried, the empty payload
    // included. A read that forgot to check one field would succeed for some of these sizes.
    for (std::size_t size = 0; size < payload.size(); ++size) {
        const Bytes cut(payload.begin(), payload.begin() + std::ptrdiff_t(size));
        // A fresh object for each size, so nothing from an earlier, longer or shorter read can
        // play a part.
        auto emitter = EmitterRef::Attach(new CFlatEmitterData);
        EXPECT_FALSE(ReadEmitter(cut, 14, *emitter)) << size;
    }
}

TEST(FlatEmitterDataTest, ZeroDivisorsGiveInfinity)
{
    // Life and mass are left at their defaults, which are zero. The read still succeeds, and the
    // reciprocals become infinite, so code that multiplies by them has to expect that.
    SFlatEmitterValues written;
    auto emitter = EmitterRef::Attach(new CFlatEmitterData);
    ASSERT_TRUE(ReadEmitter(WriteEmitterPayload(written, 14), 14, *emitter));
    ExpectSame(written, *emitter);
    EXPECT_TRUE(std::isinf(emitter->lifeReciprocal));
    EXPECT_TRUE(std::isinf(emitter->massReciprocal));
}

} // namespace
