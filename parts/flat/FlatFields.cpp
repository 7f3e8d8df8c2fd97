/*
 * Cuts strings, counts and flags out of the file bytes at the reader's cursor. The two string
 * readers share one helper that takes the length, checks the padded size against the bytes left
 * and moves the cursor on, so that text is only ever cut from bytes known to be there. A false
 * result means the bytes ran out; the cursor may have moved by then.
 */
#include "parts/flat/FlatFields.h"

#include "parts/flat/FlatFormat.h"

#include <cstring>

namespace partsengine::flatfields {

namespace {

// The bytes of a padded field of a u32 length: the cursor moves past the
// padding; data points at the field's first byte. A failure leaves the
// cursor anywhere: it fails the whole read.
bool TakePaddedField(fileimage::CFileImageAnalyser& reader, const std::uint8_t*& data, std::uint32_t& length,
                     std::uint64_t& padded)
{
    std::int32_t stored = 0;
    if (!reader.ReadInt32(stored))
        return false;
    length = static_cast<std::uint32_t>(stored);
    // In 64 bits the rounding cannot wrap: a length of 5 gives 8, and 0xFFFFFFFF gives
    // 0x100000000, not 0, so the check below still refuses it.
    padded = flatformat::PaddedLength(length);
    if (padded > reader.Remaining())
        return false;
    // Taken before the skip; it points into the reader's own bytes, so callers copy what they
    // keep.
    data = reader.GetCursor();
    reader.Skip(static_cast<int>(padded));
    return true;
}

std::string TextBeforeNul(const std::uint8_t* data, std::size_t size)
{
    const void* nul = std::memchr(data, 0, size);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
    return std::string(reinterpret_cast<const char*>(data), length);
}

} // namespace

bool ReadPaddedString(fileimage::CFileImageAnalyser& reader, std::string& text)
{
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    std::uint64_t padded = 0;
    if (!TakePaddedField(reader, data, length, padded))
        return false;
    // The search covers the padded size, unlike in ReadName: a length of 5 looks through 8 bytes.
    text = TextBeforeNul(data, static_cast<std::size_t>(padded));
    return true;
}

bool ReadName(fileimage::CFileImageAnalyser& reader, bool scrambled, std::string& name)
{
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    std::uint64_t padded = 0;
    if (!TakePaddedField(reader, data, length, padded))
        return false;
    if (!scrambled) {
        name = TextBeforeNul(data, length);
        return true;
    }
    // Unscrambled in a copy, as the reader's bytes are const. The first NUL can be looked for only
    // after the XOR.
    std::string bytes(reinterpret_cast<const char*>(data), length);
    flatformat::ScrambleBytes(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    // The string's own terminator bounds strlen when the name holds no NUL.
    bytes.resize(std::strlen(bytes.c_str()));
    name = std::move(bytes);
    return true;
}

bool ReadCount(fileimage::CFileImageAnalyser& reader, std::uint32_t& count)
{
    std::int32_t stored = 0;
    if (!reader.ReadInt32(stored))
        return false;
    // A stored -1 becomes 0 keys instead of 4294967295.
    count = stored < 0 ? 0 : static_cast<std::uint32_t>(stored);
    return true;
}

bool ReadFlag(fileimage::CFileImageAnalyser& reader, bool& flag)
{
    std::int32_t stored = 0;
    if (!reader.ReadInt32(stored))
        return false;
    flag = stored == 1;
    return true;
}

bool SkipPadding(fileimage::CFileImageAnalyser& reader, std::uint64_t length)
{
    // A length of 6 leaves 2 bytes to skip, a length of 8 none.
    const std::uint64_t padding = flatformat::PaddedLength(length) - length;
    return padding <= reader.Remaining() && reader.Skip(static_cast<int>(padding));
}

} // namespace partsengine::flatfields
