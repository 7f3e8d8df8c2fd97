#pragma once

#include "tools/flat/FlatPayloads.h"

#include <cstdint>
#include <string>
#include <vector>

namespace flattool {

struct SHeader {
    bool large = true;  // the 64-byte form, else the 32-byte one
    std::int32_t version = 15;
    std::int32_t framesPerSecond = 60;
    std::int32_t viewWidth = 1280;
    std::int32_t viewHeight = 720;
    float cameraDistance = 10.0f;
    float viewWidthInMetres = 16.0f;
    std::int32_t partWidth = 1280;
    std::int32_t partHeight = 720;
};

// One library entry. The writer shapes data by the type and the version in
// force: a texture gets its mipmap flag in front from the version that has
// it, a time line is wrapped in its envelope, stop-motion and emitter data
// are scrambled when names are. Any other type is written as given.
struct SLibraryEntry {
    std::string name;
    std::int32_t type = 0;
    Bytes data;
    std::int32_t mipmap = 0;
};

SLibraryEntry TextureEntry(const std::string& name, Bytes image, bool mipmapped = false);
SLibraryEntry SoundEntry(const std::string& name, Bytes sound);
SLibraryEntry TimeLineEntry(const std::string& name, Bytes payload);
SLibraryEntry StopMotionEntry(const std::string& name, const std::string& cgName, std::int32_t framesPerPicture,
                              std::int32_t playMode);
SLibraryEntry EmitterEntry(const std::string& name, Bytes payload);

struct SAtlasPiece {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct SAtlas {
    Bytes image;  // empty: an atlas of image length 0
    std::vector<SAtlasPiece> pieces;
};

// Writes a Flat chunk by chunk, in the order called. Like the reader it
// follows the version of the last header and the scrambled flag (set by a
// large header of the scrambling version, or by "ELNA"), so names and data
// are scrambled exactly where the reader unscrambles them.
class CFlatWriter {
public:
    void Header(const SHeader& header);
    // "ELNA": names and stop-motion and emitter data are scrambled from here.
    void Scrambled();
    // "MTLC": the payload in its envelope for the version in force.
    void MainTimeLine(const STimeLine& timeLine);
    void MainTimeLinePayload(const Bytes& payload);
    void Library(const std::vector<SLibraryEntry>& entries);
    void Atlases(const std::vector<SAtlas>& atlases);
    // Any chunk, its size the data's own.
    void Chunk(const std::string& tag, const Bytes& data);
    // Bytes as given, for damaged files.
    void Raw(const Bytes& bytes);

    // A time-line payload in the envelope of the version in force: as it is
    // before the deflate version, else its size and a zlib stream.
    Bytes Envelope(const Bytes& payload) const;

    std::int32_t GetVersion() const { return m_version; }
    bool IsScrambled() const { return m_scrambled; }
    const Bytes& GetBytes() const { return m_bytes; }

private:
    void AppendName(Bytes& out, const std::string& name, bool scrambled) const;

    Bytes m_bytes;
    std::int32_t m_version = 0;
    bool m_scrambled = false;
};

} // namespace flattool
