#include "data/exfile/EXBinaryAnalyser.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXMessages.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/nutria/ZlibCodecHolder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace exfile {

namespace {

constexpr int kHeaderBodySize = 12;
constexpr int kChunkHeadSize = 8;
constexpr int kDataChunkHeadSize = 12;

bool ReadUInt32(fileimage::CFileImageAnalyser& in, std::uint32_t& value)
{
    std::int32_t raw = 0;
    if (!in.ReadInt32(raw))
        return false;
    value = static_cast<std::uint32_t>(raw);
    return true;
}

std::uint32_t Load32(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

// The length of the text before the first NUL among the length bytes at p,
// of which readable (at least length) may be read: a word at a time while
// eight bytes can be read, the bytes past the field counting as not NUL.
[[gnu::always_inline]] inline std::size_t TextLength(const std::uint8_t* p, std::size_t length, std::size_t readable)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i < length && readable - i >= 8; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        if (length - i < 8)
            word |= ~std::uint64_t{0} << (8 * (length - i));
        // The lowest flagged byte is the first zero one.
        const std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
        if (zeros != 0)
            return i + static_cast<std::size_t>(std::countr_zero(zeros) >> 3);
    }
    for (; i < length; ++i) {
        if (p[i] == 0)
            return i;
    }
    return length;
}

// A u32 length and that many bytes, whose text up to the first NUL is the
// string. The view points into the unpacked stream, so values are scrambled
// straight into their definitions without a copy between.
bool ReadLengthView(fileimage::CFileImageAnalyser& in, std::string_view& text)
{
    std::uint32_t length = 0;
    if (!ReadUInt32(in, length) || length > in.Remaining())
        return false;
    text = std::string_view(reinterpret_cast<const char*>(in.GetCursor()),
                            TextLength(in.GetCursor(), length, in.Remaining()));
    return in.Skip(static_cast<int>(length));
}

// Reads an int, float or string value and hands it to store; false for any
// other type or when the bytes run out.
template <class TStore>
bool ReadScalar(fileimage::CFileImageAnalyser& in, int type, TStore store)
{
    if (type == kEXInt) {
        std::int32_t value = 0;
        return in.ReadInt32(value) && (store(value), true);
    }
    if (type == kEXFloat) {
        float value = 0.0f;
        return in.ReadFloat(value) && (store(value), true);
    }
    if (type == kEXString) {
        std::string_view value;
        return ReadLengthView(in, value) && (store(value), true);
    }
    return false;
}

} // namespace

bool CEXBinaryAnalyser::Analyse(const std::uint8_t* bytes, std::size_t size)
{
    m_made.clear();
    const bool read = ReadImage(bytes, size);
    m_log.Append(m_messages);
    return read;
}

bool CEXBinaryAnalyser::ReadImage(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size == 0)
        return false;
    CCursor image(bytes, bytes + size);
    int count = 0;
    if (!ReadHeader(image, count) || !ReadData(image))
        return false;
    if (ReadEntries(count))
        return true;
    // A failure read from the whole stream stands as it is.
    if (IsWhole())
        return false;
    TakeBackEntries();
    m_messages.Clear();
    if (!Reach(m_unpackedSize)) {
        m_messages.AddLine(kMsgDataReadFailed);
        return false;
    }
    // The stream is whole, but an entry failed on the bytes inflated so
    // far: all of them are read again, from the whole stream.
    return StartStream() && Reach(m_unpackedSize) && ReadEntries(count);
}

bool CEXBinaryAnalyser::ReadHeader(CCursor& image, int& count)
{
    std::uint32_t bodySize = 0;
    if (image.Remaining() < kChunkHeadSize || !image.Skip(4) || !ReadUInt32(image, bodySize) ||
        bodySize > image.Remaining()) {
        m_messages.AddLine(kMsgHeaderReadFailed);
        return false;
    }
    CCursor body(image.GetCursor(), image.GetCursor() + bodySize);
    image.Skip(static_cast<int>(bodySize));
    std::string tag;
    std::int32_t version = 0;
    std::int32_t entries = 0;
    if (bodySize < kHeaderBodySize || !body.ReadString(tag, 4) || tag != "EXTF" || !body.ReadInt32(version) ||
        version != 1 || !body.ReadInt32(entries))
        return false;
    count = entries;
    return true;
}

bool CEXBinaryAnalyser::ReadData(CCursor& image)
{
    std::uint32_t packedSize = 0;
    std::uint32_t unpackedSize = 0;
    // No zlib stream expands beyond its ratio, so a larger unpacked size is
    // a damaged header, refused before anything is allocated for it.
    if (image.Remaining() < kDataChunkHeadSize || !image.Skip(4) || !ReadUInt32(image, packedSize) ||
        !ReadUInt32(image, unpackedSize) || packedSize > image.Remaining() || packedSize > INT_MAX ||
        unpackedSize > kMaxEXUnpackedSize ||
        unpackedSize > static_cast<std::uint64_t>(packedSize) * kMaxEXInflateRatio) {
        m_messages.AddLine(kMsgDataReadFailed);
        return false;
    }
    m_packed = std::make_unique_for_overwrite<std::uint8_t[]>(packedSize);
    m_packedSize = packedSize;
    UnscrambleEXData(image.GetCursor(), m_packed.get(), packedSize);
    m_unpackedSize = unpackedSize;
    return StartStream();
}

bool CEXBinaryAnalyser::StartStream()
{
    m_unpacked = std::make_shared_for_overwrite<std::uint8_t[]>(m_unpackedSize);
    m_reached = 0;
    if (!m_inflater.Start(m_unpacked.get(), m_unpackedSize, m_packed.get(), m_packedSize)) {
        m_messages.AddLine(kMsgDataReadFailed);
        return false;
    }
    return true;
}

// Inflates at least up to end (all of the stream for an end beyond);
// false when the stream is damaged. A stream that stops short of its size
// is followed by zeros.
bool CEXBinaryAnalyser::Reach(std::size_t end)
{
    // Inflated in slices of this much at least: small entries would
    // otherwise inflate a few bytes at a time, and zlib copies its 32 KB
    // window at the end of every call. Half a megabyte is still read while
    // it is in the second-level cache.
    constexpr std::size_t kSlice = 512 * 1024;
    if (end <= m_reached && end < m_unpackedSize)
        return true;
    if (!m_inflater.InflateTo(std::max(end, m_reached + kSlice)))
        return false;
    m_reached = m_inflater.GetInflated();
    if (m_inflater.HasEnded()) {
        std::memset(m_unpacked.get() + m_reached, 0, m_unpackedSize - m_reached);
        m_reached = m_unpackedSize;
    }
    return true;
}

// The bytes inflated so far from the cursor on.
CEXBinaryAnalyser::CCursor CEXBinaryAnalyser::Inflated(const CCursor& from) const
{
    return CCursor(from.GetCursor(), m_unpacked.get() + m_reached);
}

// All entries, then the rest of the stream, whose checksum ends it.
bool CEXBinaryAnalyser::ReadEntries(int count)
{
    CCursor entries(m_unpacked.get(), m_unpacked.get() + m_unpackedSize);
    for (int i = 0; i < count; ++i) {
        if (!ReadEntry(entries))
            return false;
    }
    return Reach(m_unpackedSize);
}

// Removes the entries this analysis made: each had a name of its own, which
// no other definition had before.
void CEXBinaryAnalyser::TakeBackEntries()
{
    for (CDefineData* definition : m_made)
        m_definitions.Remove(definition->GetName());
    m_made.clear();
}

bool CEXBinaryAnalyser::ReadEntry(CCursor& entries)
{
    const auto at = static_cast<std::size_t>(entries.GetCursor() - m_unpacked.get());
    if (!Reach(at + 8))
        return false;
    std::int32_t type = 0;
    std::uint32_t entrySize = 0;
    if (entries.Remaining() < 8 || !entries.ReadInt32(type) || !ReadUInt32(entries, entrySize)) {
        m_messages.AddLine(kMsgDataReadFailed);
        return false;
    }
    if (entrySize == 0)
        return false;
    if (entrySize > entries.Remaining()) {
        m_messages.AddLine(kMsgDataReadFailed);
        return false;
    }
    // The entry is read from the bytes inflated so far, which hold all of
    // it unless it is damaged.
    if (!Reach(at + 8 + entrySize))
        return false;
    CCursor head = Inflated(entries);
    std::string_view name;
    if (!ReadLengthView(head, name))
        return false;
    entries.Skip(static_cast<int>(head.GetCursor() - entries.GetCursor()));
    // A name without dots or quotes is its own lookup key, found in one
    // step; any other goes by the paths and quotes the readers honour, and
    // may reach a definition that was there before: the stream is made
    // whole before it is entered.
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) { return c == '.' || c == '"'; });
    CDefineData* definition = nullptr;
    if (plain) {
        definition = m_definitions.CreateNew(name, -1);
        if (definition)
            m_made.push_back(definition);
    } else if (!Reach(m_unpackedSize)) {
        return false;
    } else if (!m_definitions.Exists(name)) {
        definition = &m_definitions.GetOrCreate(name, -1);
    }
    if (!definition) {
        m_messages.AddLine(kMsgDuplicateDefinition);
        return false;
    }
    CCursor value = Inflated(entries);
    const bool read = ReadValue(value, type, *definition, 0);
    entries.Skip(static_cast<int>(value.GetCursor() - entries.GetCursor()));
    if (!read) {
        m_messages.AddLine(FormatString(kMsgDataReadFailedAt, std::string(name).c_str()));
        return false;
    }
    return true;
}

bool CEXBinaryAnalyser::ReadValue(CCursor& in, int type, CDefineData& target, int depth)
{
    switch (type) {
    case kEXInt:
    case kEXFloat:
    case kEXString:
        return ReadScalar(in, type, [&target](auto value) { target.Assign(value); });
    case kEXTable:
    case kEXArray:
    case kEXTree:
        // Nested values are read by recursion; a hostile image must not take
        // the stack with it.
        if (depth >= kMaxEXNestingDepth)
            return false;
        if (type == kEXTable)
            return ReadTable(in, target, depth + 1);
        if (type == kEXArray)
            return ReadArray(in, target, depth + 1);
        return ReadTree(in, target, depth + 1);
    default:
        return false;
    }
}

bool CEXBinaryAnalyser::ReadTable(CCursor& in, CDefineData& target, int depth)
{
    target.SetType(kEXTable);
    CDefineDataTable& table = target.GetTable();
    if (!ReadFormats(in, table) || !ReadRows(in, table, depth))
        return false;
    return table.BuildKeyIndex(m_messages);
}

bool CEXBinaryAnalyser::ReadFormats(CCursor& in, CDefineDataTable& table)
{
    std::int32_t count = 0;
    if (!in.ReadInt32(count))
        return false;
    CFormatDataList& formats = table.GetFormats();
    // A column takes at least 16 bytes.
    formats.Reserve(std::min(static_cast<std::size_t>(std::max(count, 0)), in.Remaining() / 16));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t type = 0;
        std::string_view name;
        std::int32_t hasDefault = 0;
        std::int32_t key = 0;
        if (!in.ReadInt32(type) || !ReadLengthView(in, name) || !in.ReadInt32(hasDefault) || !in.ReadInt32(key))
            return false;
        if (key == 1 && formats.HasKey())
            return false;
        // A name twice is refused: the column already there comes back.
        const int before = formats.Size();
        CFormatData& format = formats.AddFormat(name);
        if (formats.Size() == before)
            return false;
        if (hasDefault == 1 && !ReadDefaultValue(in, type, format))
            return false;
        format.SetType(type);
        format.SetHasDefault(hasDefault == 1);
        format.SetKey(key == 1);
    }
    return true;
}

bool CEXBinaryAnalyser::ReadDefaultValue(CCursor& in, int type, CFormatData& format)
{
    return ReadScalar(in, type, [&format](auto value) { format.AssignDefault(value); });
}

bool CEXBinaryAnalyser::ReadRows(CCursor& in, CDefineDataTable& table, int depth)
{
    std::int32_t rows = 0;
    std::int32_t cells = 0;
    if (!in.ReadInt32(rows) || !in.ReadInt32(cells))
        return false;
    // Rows without cells take no bytes; without this bound a count alone
    // could ask for billions of them.
    if (cells <= 0 && rows > 0 && static_cast<std::size_t>(rows) > in.Remaining())
        return false;
    const std::size_t rowCount = static_cast<std::size_t>(std::max(rows, 0));
    if (cells <= 0) {
        for (std::size_t row = 0; row < rowCount; ++row)
            table.AddRow();
        return true;
    }
    // Every cell takes at least eight bytes (its type and a value), so room
    // is made only for the whole rows that the bytes that follow can hold:
    // a table with more rows is damaged, as its next row cannot be whole.
    const auto cellCount = static_cast<std::size_t>(cells);
    const std::size_t fittingRows = std::min(rowCount, in.Remaining() / 8 / cellCount);
    // The strings stay where they were unpacked.
    CDefineDataTable::CRowWriter writer(table, fittingRows, fittingRows * cellCount, m_unpacked);
    // The cells are the bulk of a file: read through a cursor of plain
    // pointers that stay in registers, which the table's stores cannot
    // reach.
    const std::uint8_t* at = in.GetCursor();
    const std::uint8_t* const end = at + in.Remaining();
    const bool inPlace = writer.KeepsStringsInPlace();
    const bool read = [&] {
        for (std::size_t row = 0; row < fittingRows; ++row) {
            writer.AddRow();
            for (std::size_t cell = 0; cell < cellCount; ++cell) {
                if (end - at < 4)
                    return false;
                const auto type = static_cast<std::int32_t>(Load32(at));
                // A cell whose value fails is still there, of type 0.
                if (type == kEXInt || type == kEXFloat) {
                    if (end - at < 8)
                        return writer.AddCell(), false;
                    writer.AddNumber(at);
                    at += 8;
                } else if (type == kEXString) {
                    if (end - at < 8)
                        return writer.AddCell(), false;
                    const std::uint32_t length = Load32(at + 4);
                    at += 8;
                    const auto readable = static_cast<std::size_t>(end - at);
                    if (length > readable)
                        return writer.AddCell(), false;
                    // Nearly all strings of a table are short: found and
                    // scrambled in one word.
                    if (length <= 8 && readable >= 8 && inPlace)
                        writer.AddShortStringInPlace(reinterpret_cast<const char*>(at), length);
                    else
                        writer.AddString(
                            std::string_view(reinterpret_cast<const char*>(at), TextLength(at, length, readable)),
                            readable);
                    at += length;
                } else if (type >= kEXTable && type <= kEXTree) {
                    // A table, array or tree becomes a definition the cell
                    // holds.
                    CCursor nested(at + 4, end);
                    if (!ReadValue(nested, type, writer.AddCell().MakeDefinition(), depth))
                        return false;
                    at = nested.GetCursor();
                } else {
                    return writer.AddCell(), false;
                }
            }
        }
        return fittingRows == rowCount;
    }();
    writer.Finish();
    return read && in.Skip(static_cast<int>(at - in.GetCursor()));
}

bool CEXBinaryAnalyser::ReadArray(CCursor& in, CDefineData& target, int depth)
{
    target.SetType(kEXArray);
    std::int32_t count = 0;
    if (!in.ReadInt32(count))
        return false;
    CDefineDataArray& array = target.GetArray();
    array.Reserve(std::min(static_cast<std::size_t>(std::max(count, 0)), in.Remaining() / 8));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t type = 0;
        if (in.Remaining() < 8 || !in.ReadInt32(type) || !in.Skip(4))
            return false;
        if (!ReadValue(in, type, array.AddElement(-1), depth))
            return false;
    }
    return true;
}

bool CEXBinaryAnalyser::ReadTree(CCursor& in, CDefineData& target, int depth)
{
    target.SetType(kEXTree);
    std::string_view ignored;
    if (!ReadLengthView(in, ignored))
        return false;
    return ReadTreeNode(in, target.GetOrCreateTree(), depth);
}

bool CEXBinaryAnalyser::ReadTreeNode(CCursor& in, CDefineDataTree& node, int depth)
{
    std::int32_t kind = 0;
    if (!in.ReadInt32(kind))
        return false;
    if (kind == 1) {
        std::int32_t type = 0;
        std::int32_t marker = 0;
        std::string_view ignored;
        if (!in.ReadInt32(type) || !in.ReadInt32(marker) || marker == 0 || !ReadLengthView(in, ignored))
            return false;
        if (!ReadValue(in, type, node.GetOrCreateValue(-1), depth)) {
            m_messages.AddLine(FormatString(kMsgDataReadFailedAt, node.GetName().c_str()));
            return false;
        }
    }
    std::int32_t children = 0;
    if (!in.ReadInt32(children))
        return false;
    // A child takes at least 12 bytes (its name's length, its kind and its
    // children's count).
    node.ReserveChildren(
        node.GetChildren().size() +
        std::min(static_cast<std::size_t>(std::max(children, 0)), in.Remaining() / 12));
    for (std::int32_t i = 0; i < children; ++i) {
        std::string_view name;
        if (!ReadLengthView(in, name))
            return false;
        if (depth >= kMaxEXNestingDepth)
            return false;
        if (!ReadTreeNode(in, node.AddChild(name), depth + 1))
            return false;
    }
    return true;
}

} // namespace exfile
