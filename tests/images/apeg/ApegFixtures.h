#pragma once

#include "images/apeg/ApegDecoder.h"
#include "tools/apeg/ApegWriter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace apegtest {

// The generated pattern's display pictures as the encoder sees them.
inline apegtool::SSourcePicture PatternPicture(int width, int height, int index)
{
    return apegtool::FromRgb(apegtool::PatternRgb(width, height, index), width, height);
}

// A movie of the pattern, encoded with the given settings.
inline apegtool::SApegFile EncodePattern(int width, int height, int count, const apegtool::SClipSettings& settings,
                                         apegtool::SCaseUse* caseUse = nullptr)
{
    apegtool::CClipEncoder encoder(width, height, settings);
    encoder.Encode(count, [&](int i) { return PatternPicture(width, height, i); });
    if (caseUse)
        *caseUse = encoder.GetCaseUse();
    return encoder.GetFile();
}

// Reads every picture of an opened movie, as the player's pool would:
// a frame is reused only once it is no reference. Pictures by time.
inline std::map<std::uint32_t, apegtool::SPlanes8> DecodeAll(apeg::CApegDecoder& decoder)
{
    std::map<std::uint32_t, apegtool::SPlanes8> pictures;
    std::vector<std::unique_ptr<apeg::SApegFrame>> frames;
    const apeg::SApegHeader& header = decoder.GetHeader();
    for (;;) {
        apeg::SApegFrame* frame = nullptr;
        for (auto& f : frames)
            if (!f->reference)
                frame = f.get();
        if (!frame) {
            frames.push_back(std::make_unique<apeg::SApegFrame>());
            frame = frames.back().get();
        }
        frame->Allocate(header.width, header.height);
        std::uint32_t time = 0;
        if (!decoder.ReadPicture(*frame, time))
            break;
        pictures[time] = apegtool::ToPlanes8(*frame, header.width, header.height);
    }
    // The references are among the frames that go now.
    decoder.GetPictureDecoder().ForgetReferences();
    return pictures;
}

// Peak signal-to-noise ratio of two 8-bit planes in decibels.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace apegtest
