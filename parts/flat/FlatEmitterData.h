#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/fileimage/FileImageAnalyser.h"

#include <cstdint>
#include <string>

namespace partsengine {

// A value at a particle's birth and at the end of its life, each with the
// width of its random offset: jitter j gives an offset in [-j/2, +j/2).
struct SFlatJitteredRange {
    float start = 0.0f;
    float startJitter = 0.0f;
    float end = 0.0f;
    float endJitter = 0.0f;
};

// What a particle emitter stores: everything a particle needs to be worked
// out from its birth frame and age alone, with the defaults of the fields
// older versions do not store. The reciprocals beside life, mass, air
// resistance and the fades are worked out once when read, since every
// drawn frame divides by them for every live particle.
struct SFlatEmitterValues {
    std::string particleItem;
    std::int32_t originPosition = 5;
    std::int32_t emissionShape = 0;
    float shapeSize1 = 0.0f;
    float shapeSize2 = 0.0f;
    std::int32_t particleCount = 0;
    std::int32_t life = 0;
    float lifeReciprocal = 0.0f;
    SFlatJitteredRange scale;
    SFlatJitteredRange scaleX;
    SFlatJitteredRange scaleY;
    bool sameScaleJitter = false;
    std::int32_t directionType = 0;
    float directionX = 0.0f;
    float directionY = 0.0f;
    float directionZ = 0.0f;
    float spread = 0.0f;
    std::int32_t followMode = 0;
    std::int32_t positionLink = 2;
    std::int32_t originLink = 2;
    std::int32_t alphaLink = 0;
    std::int32_t rotationLink = 0;
    std::int32_t scaleLink = 0;
    std::int32_t addColorLink = 0;
    std::int32_t multiplyColorLink = 0;
    std::int32_t drawFilterLink = 0;
    std::int32_t reverseLeftRightLink = 0;
    std::int32_t reverseTopBottomLink = 0;
    float speed = 0.0f;
    float acceleration = 0.0f;
    float extraDistance = 0.0f;
    float extraDistanceExponent = 0.0f;
    float speedJitter = 0.0f;
    bool gravity = false;
    float mass = 0.0f;
    float massReciprocal = 0.0f;
    float airResistance = 0.0f;
    float airResistanceReciprocal = 0.0f;
    bool turnToDirection = false;
    SFlatJitteredRange rotationX;
    SFlatJitteredRange rotationY;
    SFlatJitteredRange rotationZ;
    bool sameRotationJitter = false;
    std::int32_t fadeIn = 0;
    float fadeInReciprocal = 0.0f;
    std::int32_t fadeOut = 0;
    float fadeOutReciprocal = 0.0f;
    std::int32_t drawFilter = 0;
    std::int32_t randomSeed = 0;
    std::int32_t pathType = 0;
    float targetX = 0.0f;
    float targetY = 0.0f;
    float targetZ = 0.0f;
    std::string maskImage;
};

// A particle emitter of the library. Read once, then only read.
class CFlatEmitterData final : public common::SuicideRefCounter<IInterface>, public SFlatEmitterValues {
public:
    CFlatEmitterData() = default;

    // Clears, then reads an emitter payload of the format version.
    bool Read(std::int32_t version, fileimage::CFileImageAnalyser& reader);
    void Clear() { static_cast<SFlatEmitterValues&>(*this) = SFlatEmitterValues(); }

private:
    ~CFlatEmitterData() override = default;
};

} // namespace partsengine
