// Feeds the PNG decoder. Seeds in corpus/image_png: made by merel-cg seeds.
#include "fuzz/ImageFuzz.h"
#include "images/decodecg/DecodePNG.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    imagefuzz::DecodeAndTouch(data, size, [](decodecg::CCGSurface* image, const std::uint8_t* bytes, int length,
                                             ISurfaceFactory* factory) {
        return decodecg::CDecodePNG(&imagefuzz::Scratch()).Decode(image, bytes, length, factory);
    });
    return 0;
}
