#include "foundation/nutria/ZlibInflater.h"

#include "foundation/nutria/Adler32.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>

namespace nutria {

CZlibInflater::CZlibInflater() : m_stream(std::make_unique<z_stream>()) {}

CZlibInflater::~CZlibInflater()
{
    if (m_open)
        inflateEnd(m_stream.get());
}

bool CZlibInflater::Start(std::uint8_t* destination, std::size_t destinationSize, const std::uint8_t* source,
                          std::size_t sourceSize)
{
    if (m_open)
        inflateEnd(m_stream.get());
    m_open = false;
    m_destination = destination;
    m_destinationSize = destinationSize;
    m_inflated = 0;
    m_adler = 1;
    constexpr std::size_t kHeadSize = 2;
    constexpr std::size_t kTrailerSize = 4;
    constexpr int kDeflate = 8;
    constexpr int kLargestWindow = 7;
    constexpr int kPresetDictionary = 0x20;
    if (!source || sourceSize < kHeadSize + kTrailerSize || (source[0] << 8 | source[1]) % 31 != 0 ||
        (source[0] & 0x0F) != kDeflate || (source[0] >> 4) > kLargestWindow || (source[1] & kPresetDictionary) != 0)
        return Refuse();
    z_stream& stream = *m_stream;
    stream = z_stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return Refuse();
    m_open = true;
    m_state = EState::Inflating;
    stream.next_in = source + kHeadSize;
    stream.avail_in = static_cast<uInt>(sourceSize - kHeadSize);
    return true;
}

bool CZlibInflater::InflateTo(std::size_t size)
{
    // A slice at a time, each summed while it is still in the cache: summed
    // after the whole of a large buffer, the checksum would read it all back
    // from memory. The slice that reaches the end of the buffer finishes the
    // stream, as one call over the whole buffer would.
    constexpr std::size_t kSlice = 512 * 1024;
    const std::size_t goal = std::min(size, m_destinationSize);
    z_stream& stream = *m_stream;
    while (m_state == EState::Inflating && (m_inflated < goal || goal == m_destinationSize)) {
        const std::size_t room = std::min(goal - m_inflated, kSlice);
        const bool last = m_inflated + room == m_destinationSize;
        stream.next_out = room > 0 ? m_destination + m_inflated : &m_nowhere;
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        const std::size_t written = room - stream.avail_out;
        if (written > 0)
            m_adler = Adler32(m_adler, m_destination + m_inflated, written);
        m_inflated += written;
        if (result == Z_STREAM_END)
            return End();
        // Room left over means the input ran out; at the end of the buffer,
        // the stream did not end within it.
        if (result != Z_OK || stream.avail_out > 0 || last)
            return Refuse();
    }
    return m_state != EState::Refused;
}

bool CZlibInflater::End()
{
    z_stream& stream = *m_stream;
    m_open = false;
    if (inflateEnd(&stream) != Z_OK || stream.avail_in < 4)
        return Refuse();
    const Bytef* trailer = stream.next_in;
    const std::uint32_t expected = static_cast<std::uint32_t>(trailer[0]) << 24 |
                                   static_cast<std::uint32_t>(trailer[1]) << 16 |
                                   static_cast<std::uint32_t>(trailer[2]) << 8 | trailer[3];
    if (m_adler != expected)
        return Refuse();
    m_state = EState::Ended;
    return true;
}

bool CZlibInflater::Refuse()
{
    m_state = EState::Refused;
    return false;
}

} // namespace nutria
