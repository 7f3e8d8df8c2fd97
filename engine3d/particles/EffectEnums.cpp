/*
 * Translates between the words of an effect text and the numbers the program stores for them. Each
 * enumeration is an array in which a word's position is its number, published as a span that
 * carries its length. FindWord and WordOf take such a span and are each other's inverse within one
 * list, so inserting or moving a word changes the meaning of stored numbers.
 */
#include "engine3d/particles/EffectEnums.h"

#include "engine3d/particles/EffectTexts.h"

namespace sealengine::effectenums {

namespace {

using namespace effecttexts;

const char* const kKindWords[] = {kKindBillboard, kKindPolygonObject, kKindEmitterReference, kKindBoneStretch,
                                  kKindCamera,    kKindCameraShake,   kKindFolder};
const char* const kMoveWords[] = {kMoveStraight, kMoveBezier};
const char* const kSpawnPositionWords[] = {kSpawnStandard, kSpawnSphere, kSpawnPlane, kSpawnBox, kSpawnCylinder};
const char* const kSpawnRandomWords[] = {kRandomUniform, kRandomCentre, kRandomCentreStrong, kRandomEdge,
                                         kRandomEdgeStrong};
const char* const kInterpolationWords[] = {kInterpolationNone, kInterpolationLinear, kInterpolationSpherical};
// The first word is shared with the spawn positions, as other lists share words too, so a word has
// a number only within its own list.
const char* const kBlendWords[] = {kSpawnStandard, kBlendAdd, kBlendMultiply, kBlendScreen, kBlendScreenAlpha};
const char* const kDirectionWords[] = {kDirectionRandom,      kDirectionGiven, kDirectionEmitter, kDirectionEmitterOpposite,
                                       kDirectionEmitterSpace, kDirectionPlane, kDirectionSpawn};
const char* const kGoalWords[] = {kInterpolationNone, kGoalEmitter};
// The target word must stay at 4, the number by which the edit lines recognise an object that
// looks at its target.
const char* const kAttitudeWords[] = {kInterpolationNone, kKindCamera,           kAttitudeMove, kAttitudeMoveFlight,
                                      kFrameReferenceTarget, kAttitudeFlightEmitterMove, kGoalEmitter, kAttitudeWorldFlight};

} // namespace

const std::span<const char* const> kKinds(kKindWords);
const std::span<const char* const> kMoveTypes(kMoveWords);
const std::span<const char* const> kSpawnPositionTypes(kSpawnPositionWords);
const std::span<const char* const> kSpawnRandomTypes(kSpawnRandomWords);
const std::span<const char* const> kInterpolations(kInterpolationWords);
const std::span<const char* const> kBlendTypes(kBlendWords);
const std::span<const char* const> kDirectionTypes(kDirectionWords);
const std::span<const char* const> kGoalTypes(kGoalWords);
const std::span<const char* const> kAttitudeTypes(kAttitudeWords);

std::int32_t FindWord(std::span<const char* const> words, const std::string& word)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Compares the text and not the pointers; the match must be exact, including case.
        if (word == words[i])
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

const char* WordOf(std::span<const char* const> words, std::int32_t value)
{
    // The -1 that FindWord gives for an unknown word comes back as null here, so callers must
    // check before using the text.
    return value >= 0 && static_cast<std::size_t>(value) < words.size() ? words[static_cast<std::size_t>(value)]
                                                                         : nullptr;
}

} // namespace sealengine::effectenums
