// Feeds the JPEG decoder (libjpeg-turbo behind our jump-back handler).
// Seeds in corpus/image_jpeg: made by merel-cg seeds.
#include "fuzz/ImageFuzz.h"
#include "images/decodecg/DecodeJPEG.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    imagefuzz::DecodeAndTouch(data, size, decodecg::DecodeJPEGImage);
    return 0;
}
