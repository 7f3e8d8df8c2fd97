/*
 * Lays out an APEG file byte by byte and encodes the pictures that go into one.
 * CClipEncoder::Encode puts the source pictures into decoding order and passes them to EncodeOne,
 * which encodes each and at once decodes the result, so that later pictures are predicted from
 * decoded frames and not from the source. The chunks gather in m_file, a structure of the kind
 * WriteApegFile turns into bytes.
 */
#include "tools/apeg/ApegWriter.h"

#include <cstring>

namespace apegtool {

// The constructor puts both tables into the codec header and into the file structure, so the file
// names the same matrices the encoder worked with.
const std::uint8_t kDefaultIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};
const std::uint8_t kDefaultNonIntraMatrix[64] = {
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};

namespace {

// Low byte first: 0x12345678 is written as 78 56 34 12.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Copies exactly four characters, so the tag needs no terminating zero.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace

std::vector<std::uint8_t> WriteApegFile(const SApegFile& file)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> index = file.keyPictures;
    // The entries are counted before their offsets are known: the index is part of the header, so
    // its length moves everything behind it.
    std::size_t intraCount = 0;
    if (file.indexIntraPictures) {
        for (const SApegFile::SChunk& chunk : file.pictures)
            intraCount += chunk.type == 'I';
    }
    // 144 is the header without index entries: version 4, width and height 4, matrices 128,
    // duration 4 and entry count 4. Two entries of 8 bytes make it 160.
    const std::uint32_t headerSize = static_cast<std::uint32_t>(144 + 8 * (index.size() + intraCount));
    // Follows the order of writing below, with 8 bytes of tag and size per chunk. With a header of
    // 160, no thumbnail and 100 bytes of sound, the first picture starts at 168 + 108 = 276.
    // Changing the layout below means changing this sum too.
    std::uint32_t offset = 8 + headerSize;
    if (file.thumbnail)
        offset += 8 + static_cast<std::uint32_t>(file.thumbnail->size());
    offset += 8 + static_cast<std::uint32_t>(file.sound.size());
    if (file.indexIntraPictures) {
        for (const SApegFile::SChunk& chunk : file.pictures) {
            if (chunk.type == 'I') {
                std::uint32_t time = 0;
                // The time is taken from the first four payload bytes; a shorter payload fills
                // only part of the zeroed value.
                std::memcpy(&time, chunk.payload.data(), std::min<std::size_t>(4, chunk.payload.size()));
                // The offset is that of the chunk's tag, not of its payload.
                index.emplace_back(time, offset);
            }
            offset += 8 + static_cast<std::uint32_t>(chunk.payload.size());
        }
    }

    // Assigned rather than appended to while empty, which GCC 12 misreads as
    // an overflow when it inlines the insert.
    std::vector<std::uint8_t> out;
    out.assign({'A', 'P', 'E', 'G'});
    Put32(out, headerSize);
    Put32(out, static_cast<std::uint32_t>(file.version));
    out.push_back(static_cast<std::uint8_t>(file.width));
    out.push_back(static_cast<std::uint8_t>(file.width >> 8));
    out.push_back(static_cast<std::uint8_t>(file.height));
    out.push_back(static_cast<std::uint8_t>(file.height >> 8));
    out.insert(out.end(), file.intraMatrix, file.intraMatrix + 64);
    out.insert(out.end(), file.nonIntraMatrix, file.nonIntraMatrix + 64);
    Put32(out, static_cast<std::uint32_t>(file.duration));
    Put32(out, static_cast<std::uint32_t>(index.size()));
    for (const auto& [time, at] : index) {
        Put32(out, time);
        Put32(out, at);
    }
    if (file.thumbnail) {
        PutTag(out, "TMNL");
        Put32(out, static_cast<std::uint32_t>(file.thumbnail->size()));
        out.insert(out.end(), file.thumbnail->begin(), file.thumbnail->end());
    }
    // Unlike the thumbnail, this chunk is written even when it is empty, and the offsets above
    // count on that.
    PutTag(out, "SOND");
    Put32(out, static_cast<std::uint32_t>(file.sound.size()));
    out.insert(out.end(), file.sound.begin(), file.sound.end());
    for (const SApegFile::SChunk& chunk : file.pictures) {
        const char tag[4] = {chunk.type, 'P', 'I', 'C'};
        PutTag(out, tag);
        Put32(out, static_cast<std::uint32_t>(chunk.payload.size()));
        out.insert(out.end(), chunk.payload.begin(), chunk.payload.end());
    }
    return out;
}

namespace {

apeg::SApegHeader HeaderFor(int width, int height)
{
    apeg::SApegHeader header;
    header.version = 5;
    header.width = static_cast<std::uint16_t>(width);
    header.height = static_cast<std::uint16_t>(height);
    std::memcpy(header.intraMatrix, kDefaultIntraMatrix, 64);
    std::memcpy(header.nonIntraMatrix, kDefaultNonIntraMatrix, 64);
    return header;
}

} // namespace

// Members are initialised in the order the class declares them, so m_header has to be declared
// ahead of the encoder and decoder built from it.
CClipEncoder::CClipEncoder(int width, int height, const SClipSettings& settings)
    : m_settings(settings), m_header(HeaderFor(width, height)), m_encoder(m_header, settings.encoder),
      m_decoder(&m_header)
{
    m_file.width = width;
    m_file.height = height;
    std::memcpy(m_file.intraMatrix, m_header.intraMatrix, 64);
    std::memcpy(m_file.nonIntraMatrix, m_header.nonIntraMatrix, 64);
    m_decoder.Reset();
}

// Reuses a frame that is not marked as a reference and adds one only when all are. The frames are
// held by pointer, so growing the list does not move those the decoder still refers to.
apeg::SApegFrame& CClipEncoder::FreeFrame()
{
    for (auto& frame : m_frames) {
        if (!frame->reference)
            return *frame;
    }
    m_frames.push_back(std::make_unique<apeg::SApegFrame>());
    m_frames.back()->Allocate(m_header.width, m_header.height);
    return *m_frames.back();
}

void CClipEncoder::EncodeOne(apeg::EPictureType type, const SSourcePicture& picture, int index)
{
    // Milliseconds from the display index, rounded down: picture 45 at 30 per second gets 1500.
    // The wider type keeps the product from overflowing.
    const std::uint32_t time = static_cast<std::uint32_t>(static_cast<long long>(index) * 1000 / m_settings.framesPerSecond);
    // A P picture is predicted from the newest reference, which the decoder keeps in its backward
    // slot; a B picture uses both slots.
    const apeg::SApegFrame* forward = type == apeg::EPictureType::Predicted ? m_decoder.GetBackwardReference()
                                                                           : m_decoder.GetForwardReference();
    const apeg::SApegFrame* backward = m_decoder.GetBackwardReference();
    SApegFile::SChunk chunk;
    chunk.type = type == apeg::EPictureType::Intra ? 'I' : type == apeg::EPictureType::Predicted ? 'P' : 'B';
    chunk.payload = m_encoder.Encode(type, picture, time, forward, backward);
    apeg::SApegFrame& frame = FreeFrame();
    frame.displayable = false;
    std::uint32_t decodedTime = 0;
    const std::uint8_t* data = chunk.payload.data();
    switch (type) {
    case apeg::EPictureType::Intra:
        m_decoder.DecodeIPicture(frame, decodedTime, data, chunk.payload.size());
        break;
    case apeg::EPictureType::Predicted:
        m_decoder.DecodePPicture(frame, decodedTime, data, chunk.payload.size());
        break;
    case apeg::EPictureType::Bidirectional:
        m_decoder.DecodeBPicture(frame, decodedTime, data, chunk.payload.size());
        break;
    }
    // Must come after decoding, because data points into the payload that is moved away here.
    m_file.pictures.push_back(std::move(chunk));
}

void CClipEncoder::Encode(int count, const std::function<SSourcePicture(int)>& source)
{
    // Display order: an I picture every keyInterval, a P picture after each
    // run of bFrames B pictures; the last picture is always a reference.
    auto isReference = [&](int i) {
        // With keyInterval 12 and bFrames 2, pictures 0, 3, 6 and 9 are references and 12 starts
        // anew. The last picture is forced to be one, as B pictures still waiting would otherwise
        // never be encoded.
        return i % m_settings.keyInterval == 0 || (i % m_settings.keyInterval) % (m_settings.bFrames + 1) == 0 ||
               i == count - 1;
    };
    // Each B picture waits with its display index, from which its time is worked out later.
    // Pictures 0 to 3 are thus encoded as 0, 3, 1, 2.
    std::vector<std::pair<int, SSourcePicture>> pending;
    for (int i = 0; i < count; ++i) {
        SSourcePicture picture = source(i);
        if (!isReference(i)) {
            pending.emplace_back(i, std::move(picture));
            continue;
        }
        EncodeOne(i % m_settings.keyInterval == 0 ? apeg::EPictureType::Intra : apeg::EPictureType::Predicted, picture, i);
        // The B pictures before it follow it in decoding order.
        for (auto& [index, b] : pending)
            EncodeOne(apeg::EPictureType::Bidirectional, b, index);
        pending.clear();
    }
    m_file.duration = static_cast<std::int32_t>(static_cast<long long>(count) * 1000 / m_settings.framesPerSecond);
}

} // namespace apegtool
