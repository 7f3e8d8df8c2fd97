#include "data/advengine/CharMap.h"

#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/fileimage/FileImageBitMaker.h"
#include "foundation/math/GFSRRand.h"

#include <algorithm>

namespace advengine {

namespace {

// Walks the filler of a padded list: each item is preceded by (w1 & 3) + 1
// filler bits, w1 and w2 being the next two words of a generator seeded
// with the item count. The writer fills with w2's low bits; the reader
// skips them and has no use for w2.
class CPadding {
public:
    explicit CPadding(std::int32_t count) { m_random.Seed(static_cast<std::uint32_t>(count)); }

    bool Skip(fileimage::CFileImageBitAnalyser& reader)
    {
        const int width = NextWidth();
        m_random.Next();
        return reader.SkipBits(width);
    }

    void Write(fileimage::CFileImageBitMaker& writer)
    {
        const int width = NextWidth();
        writer.WriteBits(static_cast<int>(m_random.Next() & 0xFF), width);
    }

private:
    int NextWidth() { return static_cast<int>(m_random.Next() & 3) + 1; }

    math::CGFSRRand m_random;
};

// Items are read until the count is reached or the stream ends; each takes
// at least nine bits, so a huge count from a damaged stream ends quickly.
template <class ReadItem>
bool ReadPaddedList(fileimage::CFileImageBitAnalyser& reader, ReadItem readItem)
{
    std::int32_t count;
    if (!reader.ReadInt32(count))
        return false;
    if (count <= 0)
        return true;
    CPadding padding(count);
    for (std::int32_t i = 0; i < count; ++i)
        if (!padding.Skip(reader) || !readItem())
            return false;
    return true;
}

} // namespace

int CCharMap::Find(std::uint8_t scrambled) const
{
    const auto it = std::find(m_table.begin(), m_table.end(), scrambled);
    return it == m_table.end() ? -1 : static_cast<int>(it - m_table.begin());
}

CCharMap::IndexList CCharMap::InternIndices(std::string_view text)
{
    IndexList indices;
    indices.reserve(text.size());
    for (const char c : text) {
        const auto scrambled = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ kCharMapKey);
        int index = Find(scrambled);
        if (index < 0) {
            index = static_cast<int>(m_table.size());
            m_table.push_back(scrambled);
        }
        indices.push_back(index);
    }
    return indices;
}

CCharMap::IndexList CCharMap::FindIndices(std::string_view text) const
{
    IndexList indices;
    indices.reserve(text.size());
    for (const char c : text) {
        const int index = Find(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ kCharMapKey));
        if (index >= 0)
            indices.push_back(index);
    }
    return indices;
}

std::string CCharMap::IndicesToText(const IndexList& indices) const
{
    std::string text;
    text.reserve(indices.size());
    for (const int index : indices)
        if (index >= 0 && static_cast<std::size_t>(index) < m_table.size())
            text.push_back(static_cast<char>(m_table[static_cast<std::size_t>(index)] ^ kCharMapKey));
    return text;
}

bool CCharMap::ReadTable(fileimage::CFileImageBitAnalyser& reader)
{
    m_table.clear();
    return ReadPaddedList(reader, [&] {
        std::uint8_t byte;
        if (!reader.ReadByte(byte))
            return false;
        m_table.push_back(byte);
        return true;
    });
}

void CCharMap::WriteTable(fileimage::CFileImageBitMaker& writer) const
{
    const auto count = static_cast<std::int32_t>(m_table.size());
    writer.WriteInt32(count);
    CPadding padding(count);
    for (const std::uint8_t byte : m_table) {
        padding.Write(writer);
        writer.WriteByte(byte);
    }
}

bool CCharMap::ReadIndices(fileimage::CFileImageBitAnalyser& reader, IndexList& out)
{
    out.clear();
    return ReadPaddedList(reader, [&] {
        std::uint8_t low;
        std::uint8_t high;
        if (!reader.ReadByte(low) || !reader.ReadByte(high))
            return false;
        out.push_back(low | (high << 8));
        return true;
    });
}

void CCharMap::WriteIndices(fileimage::CFileImageBitMaker& writer, const IndexList& indices)
{
    const auto count = static_cast<std::int32_t>(indices.size());
    writer.WriteInt32(count);
    CPadding padding(count);
    for (const int index : indices) {
        padding.Write(writer);
        writer.WriteInt16(index);
    }
}

} // namespace advengine
