#pragma once

#include <cstdint>
#include <span>
#include <string>

// The words of the effect text's enumerations, each list in the order of
// its numbers, shared by the reader and the writer.
namespace sealengine::effectenums {

extern const std::span<const char* const> kKinds;
extern const std::span<const char* const> kMoveTypes;
extern const std::span<const char* const> kSpawnPositionTypes;
extern const std::span<const char* const> kSpawnRandomTypes;
extern const std::span<const char* const> kInterpolations;
extern const std::span<const char* const> kBlendTypes;
extern const std::span<const char* const> kDirectionTypes;
extern const std::span<const char* const> kGoalTypes;
extern const std::span<const char* const> kAttitudeTypes;

// The number of the word; -1 when the list does not hold it.
std::int32_t FindWord(std::span<const char* const> words, const std::string& word);
// The word of the number; null outside the list.
const char* WordOf(std::span<const char* const> words, std::int32_t value);

} // namespace sealengine::effectenums
