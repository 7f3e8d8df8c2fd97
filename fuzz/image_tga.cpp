// Feeds the TGA decoder. Seeds in corpus/image_tga: made by merel-cg seeds.
#include "fuzz/ImageFuzz.h"
#include "images/decodecg/DecodeTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    imagefuzz::DecodeAndTouch(data, size, [](decodecg::CCGSurface* image, const std::uint8_t* bytes, int length,
                                             ISurfaceFactory* factory) {
        return decodecg::CDecodeTGA().Decode(image, bytes, length, factory);
    });
    return 0;
}
