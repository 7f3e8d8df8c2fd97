#pragma once

#include <cstdint>
#include <vector>

// The save-image layout of settings files whose content may grow: the tag
// and a NUL, int32 version 0, int32 body size, int32 compressed size, then
// the body as one zlib stream at level 9. A size of 0 stands for no body.
namespace savedata {

// False when the compressor fails.
bool MakeCompressedSaveImage(const char* tag, const std::vector<std::uint8_t>& body,
                             std::vector<std::uint8_t>& image);

enum class EImageRead {
    Failed, // another tag or version, short or damaged
    NoBody, // one of the sizes is 0
    Body,
};

EImageRead ReadCompressedSaveImage(const std::vector<std::uint8_t>& image, const char* tag,
                                   std::vector<std::uint8_t>& body);

} // namespace savedata
