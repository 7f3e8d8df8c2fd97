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
    imagefuzz::DecodeAndTouch(data, size, decodecg::DecodeAJP);
    if (size > 0 && std::memcmp(before.data(), data, size) != 0)
        std::abort();
    return 0;
}
