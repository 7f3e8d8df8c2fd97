#pragma once

#include <cstdint>
#include <map>

namespace apeg {

// The movie's header as the container holds it. Times and offsets of the
// key-picture index are unsigned 32-bit numbers.
struct SApegHeader {
    std::int32_t version = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t intraMatrix[64] = {};
    std::uint8_t nonIntraMatrix[64] = {};
    std::int32_t duration = 0;
    // Time in milliseconds -> absolute file offset of the key picture's chunk.
    std::map<std::uint32_t, std::uint32_t> keyPictures;
};

} // namespace apeg
