/*
 * Assembles a Flat as a row of tagged chunks in one growing buffer. Header records the version and
 * whether names are scrambled, and MainTimeLine, Library and their helpers shape their bytes by
 * that state, so Header has to be called first and Scrambled, where used, before Library. Chunks
 * appear in the order of the calls. The entry functions only pair a finished payload with its
 * type; compression and scrambling wait until Library writes the entry.
 */
#include "tools/flat/FlatWriter.h"

#include "foundation/common/CountedRef.h"
#include "foundation/nutria/ZlibCodec.h"
#include "parts/flat/FlatFormat.h"

#include <cstdlib>

namespace flattool {

namespace ff = partsengine::flatformat;

SLibraryEntry TextureEntry(const std::string& name, Bytes image, bool mipmapped)
{
    return {name, ff::kEntryTexture, std::move(image), mipmapped ? 1 : 0};
}

SLibraryEntry SoundEntry(const std::string& name, Bytes sound)
{
    return {name, ff::kEntrySound, std::move(sound), 0};
}

SLibraryEntry TimeLineEntry(const std::string& name, Bytes payload)
{
    return {name, ff::kEntryTimeLine, std::move(payload), 0};
}

SLibraryEntry StopMotionEntry(const std::string& name, const std::string& cgName, std::int32_t framesPerPicture,
                              std::int32_t playMode)
{
    return {name, ff::kEntryStopMotion, WriteStopMotionPayload(cgName, framesPerPicture, playMode), 0};
}

SLibraryEntry EmitterEntry(const std::string& name, Bytes payload)
{
    return {name, ff::kEntryEmitter, std::move(payload), 0};
}

// A short tag is filled up with zeros and a long one cut to four bytes. The data is not padded:
// three bytes under "XTRA" take 11 bytes in all.
void CFlatWriter::Chunk(const std::string& tag, const Bytes& data)
{
    for (std::size_t i = 0; i < 4; ++i)
        m_bytes.push_back(i < tag.size() ? static_cast<std::uint8_t>(tag[i]) : 0);
    AppendInt32(m_bytes, static_cast<std::int32_t>(data.size()));
    AppendBytes(m_bytes, data);
}

// Adds bytes as they are and leaves the version and scrambling state alone, even if they hold a
// header.
void CFlatWriter::Raw(const Bytes& bytes)
{
    AppendBytes(m_bytes, bytes);
}

void CFlatWriter::Header(const SHeader& h)
{
    Bytes data;
    // The place of the version tells the two forms apart: it is the first field in the large form
    // and the last, at byte 28, in the small one.
    if (h.large)
        AppendInt32(data, h.version);
    AppendInt32(data, h.framesPerSecond);
    AppendInt32(data, h.viewWidth);
    AppendInt32(data, h.viewHeight);
    AppendFloat(data, h.cameraDistance);
    AppendFloat(data, h.viewWidthInMetres);
    AppendInt32(data, h.partWidth);
    AppendInt32(data, h.partHeight);
    if (h.large)
        data.resize(ff::kLargeHeaderSize, 0);
    else
        AppendInt32(data, h.version);
    Chunk(std::string(ff::kTagHeader, 4), data);
    m_version = h.version;
    // From this version on the large header itself implies scrambling, without a call to
    // Scrambled. The flag is only ever set, not cleared.
    if (h.large && h.version >= ff::kVersionScrambledHeader)
        m_scrambled = true;
}

void CFlatWriter::Scrambled()
{
    Chunk(std::string(ff::kTagScrambled, 4), {});
    m_scrambled = true;
}

// Older versions store a time line as it is. Later ones put its uncompressed size in front of the
// zlib stream, so a reader knows how much room to provide.
Bytes CFlatWriter::Envelope(const Bytes& payload) const
{
    if (m_version < ff::kVersionDeflatedTimeLine)
        return payload;
    auto compressor = common::CCountedRef<ICompressor>::Attach(new nutria::CZlibCompressor);
    auto stream = common::CCountedRef<IMemory>::Attach(
        compressor->Compress(payload.data(), static_cast<int>(payload.size())));
    // Without a stream there is nothing valid to write, so the program stops and no broken file
    // comes out.
    if (!stream)
        std::abort();
    Bytes out;
    AppendInt32(out, static_cast<std::int32_t>(payload.size()));
    out.insert(out.end(), stream->GetBuffer(), stream->GetBuffer() + stream->GetSize());
    return out;
}

void CFlatWriter::MainTimeLine(const STimeLine& timeLine)
{
    MainTimeLinePayload(WriteTimeLinePayload(timeLine, m_version));
}

void CFlatWriter::MainTimeLinePayload(const Bytes& payload)
{
    Chunk(std::string(ff::kTagMainTimeLine, 4), Envelope(payload));
}

void CFlatWriter::AppendName(Bytes& out, const std::string& name, bool scrambled) const
{
    AppendInt32(out, static_cast<std::int32_t>(name.size()));
    // An offset and not a pointer, as the insert may move the buffer. It is taken after the
    // length, so that only the letters are scrambled while length and padding stay plain.
    const std::size_t at = out.size();
    out.insert(out.end(), name.begin(), name.end());
    if (scrambled)
        ff::ScrambleBytes(out.data() + at, name.size());
    AppendPadding(out, name.size());
}

void CFlatWriter::Library(const std::vector<SLibraryEntry>& entries)
{
    Bytes data;
    AppendInt32(data, static_cast<std::int32_t>(entries.size()));
    for (const SLibraryEntry& entry : entries) {
        AppendName(data, entry.name, m_scrambled);
        AppendInt32(data, entry.type);
        Bytes body;
        // The flag is part of the body, so it counts towards the stored size: an image of 100
        // bytes gives a size of 104.
        if (entry.type == ff::kEntryTexture && m_version >= ff::kVersionMipmapFlag)
            AppendInt32(body, entry.mipmap);
        AppendBytes(body, entry.type == ff::kEntryTimeLine ? Envelope(entry.data) : entry.data);
        // Scrambling covers the whole body but comes before the padding, which stays zero. Time
        // lines are not scrambled here, only wrapped by Envelope.
        if (m_scrambled && (entry.type == ff::kEntryStopMotion || entry.type == ff::kEntryEmitter))
            ff::ScrambleBytes(body.data(), body.size());
        // The stored size leaves out the padding, so a reader has to round it up to a multiple of
        // 4 to find the next entry.
        AppendInt32(data, static_cast<std::int32_t>(body.size()));
        AppendBytes(data, body);
        AppendPadding(data, body.size());
    }
    Chunk(std::string(ff::kTagLibrary, 4), data);
}

void CFlatWriter::Atlases(const std::vector<SAtlas>& atlases)
{
    Bytes data;
    AppendInt32(data, static_cast<std::int32_t>(atlases.size()));
    for (const SAtlas& atlas : atlases) {
        AppendInt32(data, static_cast<std::int32_t>(atlas.image.size()));
        AppendBytes(data, atlas.image);
        AppendPadding(data, atlas.image.size());
        AppendInt32(data, static_cast<std::int32_t>(atlas.pieces.size()));
        for (const SAtlasPiece& piece : atlas.pieces) {
            // Piece names are scrambled whatever the version or m_scrambled, unlike the entry
            // names in Library.
            AppendName(data, piece.name, true);
            for (std::int32_t value : {piece.x, piece.y, piece.width, piece.height})
                AppendInt32(data, value);
        }
    }
    Chunk(std::string(ff::kTagAtlases, 4), data);
}

} // namespace flattool
