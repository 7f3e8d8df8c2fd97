#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The save-image layout of settings files whose content may grow: the tag
// and a NUL, int32 version 0, int32 body size, int32 compressed size, then
// the body as one zlib stream at level 9. A size of 0 stands for no body.
namespace savedata {

// False when the compressor fails.
bool MakeCompressedSaveImage(const char* tag, const std::vector<std::uint8_t>& body,
                             std::vector<std::uint8_t>& image);

enum class EImageRead {
    Failed,  // another tag or version, short or damaged
    Refused, // a body past the reader's bound, or cut short: told
    NoBody,  // one of the sizes is 0
    Body,
};

// The body is believed up to maxBodyBytes, the reader's bound, and made as
// its stream yields; one claimed past the bound, or whose stream ends short
// of its claim, is refused with a line naming the file.
EImageRead ReadCompressedSaveImage(const std::vector<std::uint8_t>& image, const char* tag, std::string_view fileName,
                                   std::uint32_t maxBodyBytes, std::vector<std::uint8_t>& body);

} // namespace savedata
