#pragma once

#include "images/apeg/ApegFrame.h"
#include "images/apeg/PictureDecoder.h"
#include "tools/apeg/PictureEncoder.h"
#include "tools/apeg/SourcePicture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace apegtool {

// The quantiser matrices the writer uses unless told otherwise: the usual
// intra matrix and a flat non-intra one.
extern const std::uint8_t kDefaultIntraMatrix[64];
extern const std::uint8_t kDefaultNonIntraMatrix[64];

// A movie file's parts, written as they stand.
struct SApegFile {
    std::int32_t version = 5;
    int width = 0;
    int height = 0;
    std::uint8_t intraMatrix[64] = {};
    std::uint8_t nonIntraMatrix[64] = {};
    std::int32_t duration = 0;
    // Written in this order; make them with AddKeyPicture or by hand.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keyPictures;
    std::optional<std::vector<std::uint8_t>> thumbnail;
    std::vector<std::uint8_t> sound;
    struct SChunk {
        char type;  // 'I', 'P' or 'B'
        std::vector<std::uint8_t> payload;
    };
    std::vector<SChunk> pictures;
    // Every I picture enters the key-picture index with its time stamp.
    bool indexIntraPictures = true;
};

// The file's bytes. With indexIntraPictures the index lists every I
// picture's time and chunk offset after the entries given.
std::vector<std::uint8_t> WriteApegFile(const SApegFile& file);

struct SClipSettings {
    int framesPerSecond = 30;
    // An I picture every keyInterval pictures, and bFrames B pictures
    // between reference pictures.
    int keyInterval = 15;
    int bFrames = 2;
    SEncoderSettings encoder;
};

// Encodes pictures given in display order into picture chunks in decoding
// order, predicting from the decoder's own reconstructions.
class CClipEncoder {
public:
    CClipEncoder(int width, int height, const SClipSettings& settings);
    // source(i) gives display picture i of count.
    void Encode(int count, const std::function<SSourcePicture(int)>& source);
    SApegFile& GetFile() { return m_file; }
    const SCaseUse& GetCaseUse() const { return m_encoder.GetCaseUse(); }

private:
    void EncodeOne(apeg::EPictureType type, const SSourcePicture& picture, int index);
    apeg::SApegFrame& FreeFrame();

    SClipSettings m_settings;
    SApegFile m_file;
    apeg::SApegHeader m_header;
    CPictureEncoder m_encoder;
    apeg::CPictureDecoder m_decoder;
    std::vector<std::unique_ptr<apeg::SApegFrame>> m_frames;
};

} // namespace apegtool
