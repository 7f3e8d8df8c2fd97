// Feeds the QNT decoder. Seeds in corpus/image_qnt: made by merel-cg seeds.
#include "fuzz/ImageFuzz.h"
#include "images/decodecg/DecodeQNT.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    imagefuzz::DecodeAndTouch(data, size, [](decodecg::CCGSurface* image, const std::uint8_t* bytes, int length,
                                             ISurfaceFactory* factory) {
        return decodecg::CDecodeQNT(&imagefuzz::Scratch()).Decode(image, bytes, length, factory);
    });
    return 0;
}
