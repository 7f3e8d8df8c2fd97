#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct z_stream_s;

namespace nutria {

// Inflates one zlib stream into a buffer of known size, as far as the caller
// asks each time: a reader can then take each part of a large stream while
// it is still in the cache. The two header bytes and the Adler-32 trailer
// are read here and the deflate data between them inflated raw (zlib's own
// checksum loop takes longer than inflating typical data; ours is several
// times faster). A stream zlib would refuse is refused the same: a header
// whose check fails, another method than deflate, a window above 32 KiB, a
// preset dictionary, damaged deflate data, a stream that does not end within
// the buffer, or a checksum that does not match.
class CZlibInflater {
public:
    CZlibInflater();
    ~CZlibInflater();
    CZlibInflater(const CZlibInflater&) = delete;
    CZlibInflater& operator=(const CZlibInflater&) = delete;

    // Starts on a stream of sourceSize bytes (below 4 GiB) for a buffer of
    // destinationSize bytes (the same); both must outlive the inflating.
    // False, with the stream refused, when its header is. The buffer need
    // only hold as much as each InflateTo asks for: one that grows as the
    // stream yields moves to where it is now by MoveDestination.
    bool Start(std::uint8_t* destination, std::size_t destinationSize, const std::uint8_t* source,
               std::size_t sourceSize);
    // The buffer now starts there, holding the bytes inflated so far.
    void MoveDestination(std::uint8_t* destination) { m_destination = destination; }
    // Inflates until at least size bytes of the buffer are filled (all of it
    // for a size beyond) or the stream has ended. False once the stream is
    // refused, for good.
    bool InflateTo(std::size_t size);
    // The bytes filled so far, from the start of the buffer.
    std::size_t GetInflated() const { return m_inflated; }
    // True once the stream ended cleanly, its checksum matching; the rest of
    // the buffer, if any, is then left as it was.
    bool HasEnded() const { return m_state == EState::Ended; }

private:
    enum class EState { Inflating, Ended, Refused };

    bool Refuse();
    bool End();

    std::unique_ptr<z_stream_s> m_stream;
    bool m_open = false;
    EState m_state = EState::Refused;
    std::uint8_t* m_destination = nullptr;
    std::size_t m_destinationSize = 0;
    std::size_t m_inflated = 0;
    std::uint32_t m_adler = 1;
    // Where zlib may write nothing: it refuses a null output pointer even
    // when there is no room to fill.
    std::uint8_t m_nowhere = 0;
};

} // namespace nutria
