#include "adventure/advloglist/ADVLogList.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <memory>

namespace advloglist {

namespace {

constexpr const char* kTag = "ADL";
constexpr std::int32_t kVersion = 1;

std::unique_ptr<CADVLogList> g_log;

const std::string& NoText()
{
    static const std::string empty;
    return empty;
}

} // namespace

CADVLogList::CADVLogList()
{
    m_entries.emplace_back();
}

void CADVLogList::Clear()
{
    m_entries.clear();
    m_entries.emplace_back();
    m_enabled = true;
}

std::string_view CADVLogList::SEntry::Line(std::size_t line) const
{
    const std::size_t begin = line == 0 ? 0 : starts[line - 1];
    const std::size_t end = line < starts.size() ? starts[line] : text.size();
    return std::string_view(text).substr(begin, end - begin);
}

int CADVLogList::CountLines(const SEntry& entry)
{
    const int count = static_cast<int>(entry.LineCount());
    return entry.IsLastLineEmpty() ? count - 1 : count;
}

void CADVLogList::AppendText(std::string_view text, std::string_view name)
{
    if (!m_enabled)
        return;
    if (name != m_name)
        Commit();
    m_name = name;
    m_entries.back().text += text;
}

void CADVLogList::NewLine()
{
    if (m_enabled)
        m_entries.back().starts.push_back(m_entries.back().text.size());
}

void CADVLogList::Commit()
{
    if (!m_enabled)
        return;
    // Every line's text is in the entry's text, so it holds some text
    // exactly when one of its lines does.
    if (m_entries.back().text.empty())
        return;
    m_entries.emplace_back();
    if (m_entries.size() > kLimit)
        m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(m_entries.size() - kLimit));
}

void CADVLogList::AddPair(std::string_view first, std::string_view second)
{
    if (!m_enabled)
        return;
    m_entries.back().firsts.emplace_back(first);
    m_entries.back().seconds.emplace_back(second);
}

int CADVLogList::GetEntryCount() const
{
    const SEntry& open = m_entries.back();
    const bool empty = open.starts.empty() && open.text.empty();
    return static_cast<int>(m_entries.size()) - (empty ? 1 : 0);
}

const CADVLogList::SEntry* CADVLogList::FindEntry(int entry) const
{
    return entry >= 0 && static_cast<std::size_t>(entry) < m_entries.size() ? &m_entries[static_cast<std::size_t>(entry)]
                                                                             : nullptr;
}

int CADVLogList::GetLineCount(int entry) const
{
    const SEntry* found = FindEntry(entry);
    return found ? CountLines(*found) : 0;
}

std::string_view CADVLogList::GetLine(int entry, int line) const
{
    const SEntry* found = FindEntry(entry);
    if (!found || line < 0 || static_cast<std::size_t>(line) >= found->LineCount())
        return {};
    return found->Line(static_cast<std::size_t>(line));
}

int CADVLogList::GetPairCount(int entry) const
{
    const SEntry* found = FindEntry(entry);
    return found ? static_cast<int>(found->firsts.size()) : 0;
}

const std::string& CADVLogList::GetPairFirst(int entry, int index) const
{
    const SEntry* found = FindEntry(entry);
    if (!found || index < 0 || static_cast<std::size_t>(index) >= found->firsts.size())
        return NoText();
    return found->firsts[static_cast<std::size_t>(index)];
}

const std::string& CADVLogList::GetPairSecond(int entry, int index) const
{
    const SEntry* found = FindEntry(entry);
    if (!found || index < 0 || static_cast<std::size_t>(index) >= found->seconds.size())
        return NoText();
    return found->seconds[static_cast<std::size_t>(index)];
}

std::vector<std::uint8_t> CADVLogList::MakeImage() const
{
    // Sized up front: a long log grows the image by megabytes, and each
    // regrowth would copy all of it.
    std::size_t size = 4 + 4 + 4 + 1 + m_name.size() + 1 + 3;
    for (const SEntry& entry : m_entries) {
        size += 8 + entry.text.size() + entry.LineCount();
        for (std::size_t i = 0; i < entry.firsts.size(); ++i)
            size += entry.firsts[i].size() + entry.seconds[i].size() + 2;
    }
    fileimage::CFileImageMaker writer;
    writer.Reserve(size);
    writer.WriteString(kTag);
    writer.WriteInt32(kVersion);
    writer.WriteInt32(static_cast<int>(m_entries.size()));
    for (const SEntry& entry : m_entries) {
        writer.WriteInt32(static_cast<int>(entry.LineCount()));
        for (std::size_t line = 0; line < entry.LineCount(); ++line)
            writer.WriteString(entry.Line(line));
        writer.WriteInt32(static_cast<int>(entry.firsts.size()));
        for (std::size_t i = 0; i < entry.firsts.size(); ++i) {
            writer.WriteString(entry.firsts[i]);
            writer.WriteString(entry.seconds[i]);
        }
    }
    writer.WriteBool(m_enabled);
    writer.WriteString(m_name);
    std::vector<std::uint8_t> image = writer.TakeImage();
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
    std::deque<SEntry> entries;
    std::string line;
    if (count <= 0)
        entries.emplace_back();
    else if (static_cast<std::size_t>(count) > reader.Remaining() / 9)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t lines = 0;
        // An entry has at least one line, which text is appended to.
        if (!reader.ReadInt32(lines) || lines < 1 || static_cast<std::size_t>(lines) > reader.Remaining())
            return false;
        SEntry entry;
        entry.starts.reserve(static_cast<std::size_t>(lines - 1));
        for (std::int32_t k = 0; k < lines; ++k) {
            if (!reader.ReadCString(line))
                return false;
            if (k > 0)
                entry.starts.push_back(entry.text.size());
            entry.text += line;
        }
        std::int32_t pairs = 0;
        if (!reader.ReadInt32(pairs) || pairs < 0 || static_cast<std::size_t>(pairs) > reader.Remaining() / 2)
            return false;
        entry.firsts.resize(static_cast<std::size_t>(pairs));
        entry.seconds.resize(static_cast<std::size_t>(pairs));
        for (std::int32_t k = 0; k < pairs; ++k) {
            if (!reader.ReadCString(entry.firsts[static_cast<std::size_t>(k)]) ||
                !reader.ReadCString(entry.seconds[static_cast<std::size_t>(k)]))
                return false;
        }
        entries.push_back(std::move(entry));
    }
    bool enabled = false;
    std::string name;
    if (!reader.ReadBool(enabled) || !reader.ReadCString(name))
        return false;
    m_entries = std::move(entries);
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
    advloglist::g_log = std::make_unique<advloglist::CADVLogList>();
    return true;
}

void DestroyADVLogList()
{
    advloglist::g_log.reset();
}
