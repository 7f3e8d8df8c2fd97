// Feeds the AJP decoder, and checks that it never writes the caller's
// bytes. Seeds in corpus/image_ajp: made by merel-cg seeds.
#include "fuzz/ImageFuzz.h"
#include "images/decodecg/DecodeAJP.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> before(data, data + size);
    imagefuzz::DecodeAndTouch(data, size, [](decodecg::CCGSurface* image, const std::uint8_t* bytes, int length,
                                             ISurfaceFactory* factory) {
        return decodecg::DecodeAJP(image, bytes, length, factory, &imagefuzz::Scratch());
    });
    if (size > 0 && std::memcmp(before.data(), data, size) != 0)
        std::abort();
    return 0;
}
