// Decodes arbitrary bytes as one picture payload of the type the first byte
// picks, with both reference pictures set, in a movie whose size the
// second byte picks; once with the vector kernels and once with the scalar
// ones, which must give the same samples.
#include "images/apeg/DecodeKernels.h"
#include "images/apeg/PictureDecoder.h"

#include <cstring>
#include <vector>

namespace {

// An I picture payload: time 0 and every macroblock intra with flat blocks.
std::vector<std::uint8_t> FlatIntra(int macroBlocks)
{
    std::vector<std::uint8_t> payload(4, 0);
    std::uint32_t bits = 0;
    int used = 0;
    auto put = [&](std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bits = bits << 1 | ((value >> i) & 1);
            if (++used == 8) {
                payload.push_back(static_cast<std::uint8_t>(bits));
                bits = 0;
                used = 0;
            }
        }
    };
    for (int i = 0; i < macroBlocks; ++i) {
        put(0, 1);
        for (int block = 0; block < 4; ++block)
            put(0b10000, 5);  // DC size 0, end of block
        for (int block = 0; block < 2; ++block)
            put(0b0000, 4);
    }
    put(0, 8 - used);
    return payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    apeg::SApegHeader header;
    header.version = 5;
    header.width = static_cast<std::uint16_t>(1 + (data[1] & 0x3F));
    header.height = static_cast<std::uint16_t>(1 + (data[1] >> 6) * 20);
    std::memset(header.intraMatrix, 16, 64);
    for (int i = 0; i < 64; ++i)
        header.nonIntraMatrix[i] = static_cast<std::uint8_t>(1 + i * 3);
    const std::vector<std::uint8_t> intra = FlatIntra(((header.width + 15) / 16) * ((header.height + 15) / 16));
    const std::uint8_t* payload = data + 2;
    const std::size_t payloadSize = size - 2;
    // The payload decoded once with each kernel set: the frames must match
    // sample for sample.
    struct SRun {
        apeg::SApegFrame forward, backward, frame;
    } runs[2];
    const apeg::SDecodeKernels* kernels[2] = {&apeg::VectorDecodeKernels(), &apeg::ScalarDecodeKernels()};
    for (int k = 0; k < 2; ++k) {
        SRun& run = runs[k];
        apeg::CPictureDecoder decoder(&header);
        decoder.Reset();
        decoder.SetKernels(*kernels[k]);
        for (apeg::SApegFrame* f : {&run.forward, &run.backward, &run.frame})
            f->Allocate(header.width, header.height);
        std::uint32_t time = 0;
        decoder.DecodeIPicture(run.forward, time, intra.data(), intra.size());
        decoder.DecodeIPicture(run.backward, time, intra.data(), intra.size());
        // Reference samples the same for both runs: anywhere in the 16-bit
        // range, so that every average meets its extremes, or as pictures
        // hold them (in [0, 16384), now and then -1), where the kernels take
        // unsigned sums.
        const bool pictureLike = (data[0] / 3) & 1;
        std::uint32_t state = static_cast<std::uint32_t>(size) * 2654435761u + data[0];
        for (apeg::SApegFrame* f : {&run.forward, &run.backward})
            for (auto* plane : {&f->y, &f->cb, &f->cr})
                for (std::int16_t& sample : *plane) {
                    state = state * 1664525u + 1013904223u;
                    sample = static_cast<std::int16_t>(state >> 16);
                    if (pictureLike)
                        sample = (state & 0xFFF) == 0 ? std::int16_t{-1} : static_cast<std::int16_t>(sample & 0x3FFF);
                }
        switch (data[0] % 3) {
        case 0:
            decoder.DecodeIPicture(run.frame, time, payload, payloadSize);
            break;
        case 1:
            decoder.DecodePPicture(run.frame, time, payload, payloadSize);
            break;
        default:
            decoder.DecodeBPicture(run.frame, time, payload, payloadSize);
            break;
        }
        decoder.ForgetReferences();
    }
    if (runs[0].frame.y != runs[1].frame.y || runs[0].frame.cb != runs[1].frame.cb ||
        runs[0].frame.cr != runs[1].frame.cr)
        __builtin_trap();
    return 0;
}
