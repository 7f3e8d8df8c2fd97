/*
 * Keeps the log as positions into three shared stores: one text, one list of line starts and one
 * list of pair strings. New content goes to the ends of these stores and so belongs to the last
 * entry, which is the open one; an entry ends where the next begins. Commit opens the next entry
 * and cuts the oldest ones from all stores together. MakeImage writes the entries out in order,
 * and LoadImage builds a second set of stores that replaces the first. One program-wide instance
 * lives between CreateADVLogList and DestroyADVLogList.
 */
#include "adventure/advloglist/ADVLogList.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <memory>

namespace advloglist {

namespace {

constexpr const char* kTag = "ADL";
constexpr std::int32_t kVersion = 1;

std::unique_ptr<CADVLogList> g_log;

// The pair getters return references, so a failed lookup needs a string that outlives the call.
const std::string& NoText()
{
    static const std::string empty;
    return empty;
}

} // namespace

CADVLogList::CADVLogList()
{
    // The entry list must never be empty: NewLine, Commit, AddPair and GetEntryCount take its last
    // element without a check.
    m_store.OpenEntry();
}

// The new entry starts at the current ends of the stores, which also closes the entry before it.
// It therefore has to be called before anything of the new entry is added.
void CADVLogList::SStore::OpenEntry()
{
    SEntry& entry = entries.emplace_back();
    entry.text = text.End();
    entry.starts = starts.End();
    entry.pairs = pairs.End();
}

std::uint64_t CADVLogList::SStore::EntryEnd(std::size_t entry) const
{
    return entry + 1 < entries.size() ? entries[entry + 1].text : text.End();
}

std::uint64_t CADVLogList::SStore::LineStart(std::size_t entry, std::size_t line) const
{
    return line == 0 ? entries[entry].text : starts.At(entries[entry].starts + line - 1);
}

std::string_view CADVLogList::SStore::Line(std::size_t entry, std::size_t line) const
{
    const std::uint64_t begin = LineStart(entry, line);
    const std::uint64_t end = line + 1 < entries[entry].lineCount ? LineStart(entry, line + 1) : EntryEnd(entry);
    // Positions count dropped characters too, while data() points at the first live one, hence the
    // subtraction. The view is good only until the text is next changed.
    return std::string_view(text.data() + (begin - text.Begin()), static_cast<std::size_t>(end - begin));
}

bool CADVLogList::SStore::IsLastLineEmpty(std::size_t entry) const
{
    return LineStart(entry, entries[entry].lineCount - 1) == EntryEnd(entry);
}

void CADVLogList::Clear()
{
    m_store = SStore();
    m_store.OpenEntry();
    m_enabled = true;
}

int CADVLogList::CountLines(std::size_t entry) const
{
    const int count = static_cast<int>(m_store.entries[entry].lineCount);
    // Just one empty line is left out: "a" followed by two NewLine calls has three lines and
    // answers 2. A fresh entry answers 0.
    return m_store.IsLastLineEmpty(entry) ? count - 1 : count;
}

void CADVLogList::AppendText(std::string_view text, std::string_view name)
{
    if (!m_enabled)
        return;
    // Must come before the append, or the new speaker's text would join the old entry. When the
    // open entry has no text, Commit does nothing, and lines or pairs already added to it stay
    // with the new name.
    if (name != m_name)
        Commit();
    m_name = name;
    m_store.text.append(text.begin(), text.end());
}

void CADVLogList::NewLine()
{
    if (!m_enabled)
        return;
    // The start and the count go up together, since LineStart relies on lineCount - 1 starts per
    // entry.
    m_store.starts.emplace_back(m_store.text.End());
    ++m_store.entries.back().lineCount;
}

void CADVLogList::Commit()
{
    if (!m_enabled)
        return;
    // Every line's text is in the entry's text, so it holds some text
    // exactly when one of its lines does.
    if (m_store.entries.back().text == m_store.text.End())
        return;
    m_store.OpenEntry();
    // Usually one entry goes, but a loaded log may be longer: 1500 entries plus the new one drop
    // 501.
    if (m_store.entries.size() > kLimit) {
        // The entries go first, because the oldest one kept then tells how far the other stores
        // can be cut. Its positions stay valid through the cuts.
        m_store.entries.DropFront(m_store.entries.size() - kLimit);
        m_store.text.DropBefore(m_store.entries[0].text);
        m_store.starts.DropBefore(m_store.entries[0].starts);
        m_store.pairs.DropBefore(m_store.entries[0].pairs);
    }
}

void CADVLogList::AddPair(std::string_view first, std::string_view second)
{
    if (!m_enabled)
        return;
    m_store.pairs.emplace_back(first);
    m_store.pairs.emplace_back(second);
    ++m_store.entries.back().pairCount;
}

int CADVLogList::GetEntryCount() const
{
    const SEntry& open = m_store.entries.back();
    // A NewLine alone makes the open entry count, as it then has two lines.
    const bool empty = open.lineCount == 1 && open.text == m_store.text.End();
    return static_cast<int>(m_store.entries.size()) - (empty ? 1 : 0);
}

bool CADVLogList::FindEntry(int entry) const
{
    return entry >= 0 && static_cast<std::size_t>(entry) < m_store.entries.size();
}

int CADVLogList::GetLineCount(int entry) const
{
    return FindEntry(entry) ? CountLines(static_cast<std::size_t>(entry)) : 0;
}

std::string_view CADVLogList::GetLine(int entry, int line) const
{
    // Checked against the full line count, so an empty last line that GetLineCount leaves out can
    // still be asked for.
    if (!FindEntry(entry) || line < 0 ||
        static_cast<std::size_t>(line) >= m_store.entries[static_cast<std::size_t>(entry)].lineCount)
        return {};
    return m_store.Line(static_cast<std::size_t>(entry), static_cast<std::size_t>(line));
}

int CADVLogList::GetPairCount(int entry) const
{
    return FindEntry(entry) ? static_cast<int>(m_store.entries[static_cast<std::size_t>(entry)].pairCount) : 0;
}

const std::string& CADVLogList::SStore::PairText(int entry, int index, int which) const
{
    if (entry < 0 || static_cast<std::size_t>(entry) >= entries.size())
        return NoText();
    const SEntry& found = entries[static_cast<std::size_t>(entry)];
    if (index < 0 || static_cast<std::uint32_t>(index) >= found.pairCount)
        return NoText();
    // With pairs at 6, the second string of pair 2 is at 6 + 4 + 1 = 11.
    return pairs.At(found.pairs + 2 * static_cast<std::uint64_t>(index) + static_cast<std::uint64_t>(which));
}

const std::string& CADVLogList::GetPairFirst(int entry, int index) const
{
    return m_store.PairText(entry, index, 0);
}

const std::string& CADVLogList::GetPairSecond(int entry, int index) const
{
    return m_store.PairText(entry, index, 1);
}

std::vector<std::uint8_t> CADVLogList::MakeImage() const
{
    const TTrimmedVector<SEntry>& entries = m_store.entries;
    // Sized up front: a long log grows the image by megabytes, and each
    // regrowth would copy all of it.
    std::size_t size = 4 + 4 + 4 + 1 + m_name.size() + 1 + 3 + m_store.text.size();
    // Per entry, 8 bytes for its two counts and one per line to end its string; the characters are
    // already in the sum.
    for (std::size_t e = 0; e < entries.size(); ++e)
        size += 8 + entries[e].lineCount;
    for (std::size_t i = 0; i < m_store.pairs.size(); ++i)
        size += m_store.pairs[i].size() + 1;
    fileimage::CFileImageMaker writer;
    writer.Reserve(size);
    writer.WriteString(kTag);
    writer.WriteInt32(kVersion);
    writer.WriteInt32(static_cast<int>(entries.size()));
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const SEntry& entry = entries[e];
        writer.WriteInt32(static_cast<int>(entry.lineCount));
        for (std::size_t line = 0; line < entry.lineCount; ++line)
            writer.WriteString(m_store.Line(e, line));
        writer.WriteInt32(static_cast<int>(entry.pairCount));
        for (std::uint64_t i = 0; i < 2 * std::uint64_t{entry.pairCount}; ++i)
            writer.WriteString(m_store.pairs.At(entry.pairs + i));
    }
    writer.WriteBool(m_enabled);
    writer.WriteString(m_name);
    std::vector<std::uint8_t> image = writer.TakeImage();
    // Rounds up to whole ints: 13 bytes become 16, and 16 stay 16.
    image.resize((image.size() + 3) / 4 * 4, 0);
    return image;
}

bool CADVLogList::LoadImage(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size == 0)
        return false;
    fileimage::CFileImageAnalyser reader(bytes, bytes + size);
    std::int32_t version = 0;
    std::int32_t count = 0;
    if (!reader.ReadTaggedHeader(kTag, kVersion, kVersion, version) || !reader.ReadInt32(count))
        return false;
    // Read aside: the log changes only once the whole image has been read.
    // Every entry takes at least 9 bytes, every line 1 and every pair 2, so
    // no count larger than the bytes left is believed.
    SStore store;
    std::string_view line;
    // An image without entries still needs an open one. The loop is then skipped, but the flag and
    // the name are read all the same.
    if (count <= 0)
        store.OpenEntry();
    else if (static_cast<std::size_t>(count) > reader.Remaining() / 9)
        return false;
    else {
        store.entries.reserve(static_cast<std::size_t>(count));
        // The texts cannot be longer than the bytes left, so appending them never regrows the
        // store.
        store.text.reserve(reader.Remaining());
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t lines = 0;
        // An entry has at least one line, which text is appended to.
        if (!reader.ReadInt32(lines) || lines < 1 || static_cast<std::size_t>(lines) > reader.Remaining())
            return false;
        store.OpenEntry();
        for (std::int32_t k = 0; k < lines; ++k) {
            if (!reader.ReadCString(line))
                return false;
            // As in NewLine, a start is stored from the second line on.
            if (k > 0)
                store.starts.emplace_back(store.text.End());
            store.text.append(line.begin(), line.end());
        }
        std::int32_t pairs = 0;
        if (!reader.ReadInt32(pairs) || pairs < 0 || static_cast<std::size_t>(pairs) > reader.Remaining() / 2)
            return false;
        for (std::int32_t k = 0; k < 2 * pairs; ++k) {
            if (!reader.ReadCString(line))
                return false;
            store.pairs.emplace_back(line);
        }
        SEntry& entry = store.entries.back();
        entry.lineCount = static_cast<std::uint32_t>(lines);
        entry.pairCount = static_cast<std::uint32_t>(pairs);
    }
    bool enabled = false;
    std::string name;
    // Reading ends with the name; the padding after it is not looked at.
    if (!reader.ReadBool(enabled) || !reader.ReadCString(name))
        return false;
    // The last entry of the image becomes the open one, so later text continues it.
    m_store = std::move(store);
    m_enabled = enabled;
    m_name = std::move(name);
    return true;
}

CADVLogList* GetADVLogList()
{
    return g_log.get();
}

} // namespace advloglist

bool CreateADVLogList()
{
    // Pointers obtained earlier from GetADVLogList are dead after this.
    advloglist::g_log = std::make_unique<advloglist::CADVLogList>();
    return true;
}

void DestroyADVLogList()
{
    advloglist::g_log.reset();
}
