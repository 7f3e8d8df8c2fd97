// The text sprite's save record and EX text.

#include "data/exfile/EXTextSerializer.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/sprites/SpriteRecords.h"
#include "parts/sprites/text/TextKeys.h"
#include "parts/sprites/text/TextSprite.h"

namespace partsengine {

namespace {

// A flag takes one byte, 1 or 0, and ReadFlag is its counterpart.
void WriteFlag(fileimage::CFileImageMaker& maker, bool on)
{
    const std::uint8_t value = on ? 1 : 0;
    maker.WriteBytes(&value, 1);
}

bool ReadFlag(fileimage::CFileImageAnalyser& reader, bool& on)
{
    std::int8_t value = 0;
    if (!reader.ReadInt8(value))
        return false;
    // Only 1 means on; any other byte reads as off. If the read fails, the flag keeps its value.
    on = value == 1;
    return true;
}

// The decoration's lines one level down, under their heading.
void DumpDecoration(std::vector<std::string>& lines, const char* heading, const CTextDecoration& decoration)
{
    lines.emplace_back(heading);
    std::vector<std::string> inner;
    decoration.DumpEX(inner);
    for (const std::string& line : inner)
        lines.push_back("*\t" + line);
}

} // namespace

// Writes the fields without names or tags, so their order is the format: Load has to read the same
// fields in the same order and widths.
bool CTextSprite::Save(fileimage::CFileImageMaker& maker) const
{
    m_decoration.Save(maker);
    m_rubyDecoration.Save(maker);
    WriteFlag(maker, m_showLineBreaks);
    maker.WriteInt32(m_elapsed);
    maker.WriteInt32(m_characterTime);
    maker.WriteInt32(m_textPosition);
    WriteRect(maker, m_window);
    // The number goes first, because Load has no other way to know where the highlights end and
    // the text begins.
    maker.WriteInt32(int(m_highlights.size()));
    for (const CTextHighlightModel& highlight : m_highlights) {
        maker.WriteInt32(highlight.start);
        maker.WriteInt32(highlight.count);
        maker.WriteInt32(highlight.red);
        maker.WriteInt32(highlight.green);
        maker.WriteInt32(highlight.blue);
    }
    // Load reads the text as a C string, so a zero inside it would end it early and shift every
    // field after it. A text without one is written whole, since substr takes npos as up to the
    // end.
    maker.WriteString(m_text.substr(0, m_text.find('\0')));
    WriteFlag(maker, m_tagProcessing);
    WriteFlag(maker, m_dashJoining);
    return true;
}

// Reads what Save wrote, and stops with false at the first field that can't be read. The fields
// taken over before that point keep their new values, and the old runs are already gone.
bool CTextSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    ClearRuns();
    NoteLayoutChange();
    m_textureSuspended = textureSuspended;
    if (!m_decoration.Load(reader) || !m_rubyDecoration.Load(reader) || !ReadFlag(reader, m_showLineBreaks))
        return false;
    // Read into locals first, so that these three are taken over only when the window after them
    // could be read as well.
    std::int32_t elapsed = 0, characterTime = 0, position = 0;
    common::CRect window;
    if (!reader.ReadInt32(elapsed) || !reader.ReadInt32(characterTime) || !reader.ReadInt32(position) ||
        !ReadRect(reader, window))
        return false;
    m_elapsed = elapsed;
    m_characterTime = characterTime;
    m_textPosition = position;
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    // The old highlights have to go before the loop, as AddHighlight is called once for each one
    // in the record. A count of 0 or less leaves the list empty.
    m_highlights.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        // In the order Save writes them: start, count, red, green, blue.
        std::int32_t values[5] = {};
        for (std::int32_t& value : values)
            if (!reader.ReadInt32(value))
                return false;
        AddHighlight(values[0], values[1], values[2], values[3], values[4]);
    }
    std::string text;
    if (!reader.ReadCString(text) || !ReadFlag(reader, m_tagProcessing) || !ReadFlag(reader, m_dashJoining))
        return false;
    SetSurfaceArea(window.pos.x, window.pos.y, window.size.cx, window.size.cy);
    // The text is set last, once the decorations, times and flags that BuildRuns works from are in
    // place.
    ResetText(text);
    return true;
}

// Writes the settings as lines of key and value, for ReadEX to find by key. The elapsed time is
// left out here, unlike in the save record, since it belongs to the running text and not to its
// settings.
void CTextSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(FormatString("%s = %d", kKeyShowLineBreaks, m_showLineBreaks ? 1 : 0));
    lines.push_back(FormatString("%s = %d", kKeyCharacterTime, m_characterTime));
    lines.push_back(FormatString("%s = %d", kKeyTextPosition, m_textPosition));
    lines.push_back(AreaLine(m_window));
    lines.push_back(std::string(kKeyText) + " = " + exfile::QuoteEXString(m_text));
    lines.push_back(FormatString("%s = %d", kKeyTagProcessing, m_tagProcessing ? 1 : 0));
    lines.push_back(FormatString("%s = %d", kKeyDashJoining, m_dashJoining ? 1 : 0));
    lines.emplace_back(kKeyHighlights);
    for (std::size_t k = 0; k < m_highlights.size(); ++k) {
        const CTextHighlightModel& highlight = m_highlights[k];
        // Each "*\t" puts a line one level deeper: an element sits under the highlights heading
        // with its number, and its values sit under the element.
        lines.push_back(FormatString("*\t%s%d", kKeyElement, int(k)));
        lines.push_back(FormatString("*\t*\t%s = %d", kKeyHighlightStart, highlight.start));
        lines.push_back(FormatString("*\t*\t%s = %d", kKeyHighlightCount, highlight.count));
        lines.push_back(FormatString("*\t*\t%s = [%d, %d, %d]", kKeyColor, highlight.red, highlight.green,
                                     highlight.blue));
    }
    DumpDecoration(lines, kKeyTextDecoration, m_decoration);
    DumpDecoration(lines, kKeyRubyDecoration, m_rubyDecoration);
}

// Looks every value up by its key, so the order in the tree doesn't matter. A missing number or
// flag becomes 0 or off and a missing text empty, and the result is always true.
bool CTextSprite::ReadEX(int, IEXTreeReader* node, bool textureSuspended)
{
    ClearRuns();
    NoteLayoutChange();
    m_textureSuspended = textureSuspended;
    const common::CEXTreeReader tree(node);
    const common::CRect window = ReadAreaArray(tree, nullptr);
    SetSurfaceArea(window.pos.x, window.pos.y, window.size.cx, window.size.cy);
    // As with the saved flags, only the value 1 switches this on.
    m_showLineBreaks = tree.GetInt(kKeyShowLineBreaks, 0) == 1;
    m_characterTime = tree.GetInt(kKeyCharacterTime, 0);
    m_textPosition = tree.GetInt(kKeyTextPosition, 0);
    // Kept aside until the flags, highlights and decorations are read, and handed to ResetText at
    // the end.
    const std::string text = tree.GetString(kKeyText, "");
    m_tagProcessing = tree.GetInt(kKeyTagProcessing, 0) == 1;
    m_dashJoining = tree.GetInt(kKeyDashJoining, 0) == 1;
    m_highlights.clear();
    const common::CEXTreeReader highlights(tree.GetTree(kKeyHighlights));
    // Elements are taken by their place in the tree; the number in their name is not looked at.
    for (int i = 0; i < highlights.GetTreeCount(); ++i) {
        const common::CEXTreeReader element(highlights.GetTree(highlights.GetTreeName(i)));
        // Red, green and blue are entries 0, 1 and 2, each 0 when the array is too short.
        const common::CEXArrayReader color(element.GetArray(kKeyColor));
        AddHighlight(element.GetInt(kKeyHighlightStart, 0), element.GetInt(kKeyHighlightCount, 0), color.GetInt(0, 0),
                     color.GetInt(1, 0), color.GetInt(2, 0));
    }
    // A decoration whose tree is missing keeps its values.
    if (IEXTreeReader* decoration = tree.GetTree(kKeyTextDecoration))
        m_decoration.ReadEX(common::CEXTreeReader(decoration));
    if (IEXTreeReader* decoration = tree.GetTree(kKeyRubyDecoration))
        m_rubyDecoration.ReadEX(common::CEXTreeReader(decoration));
    ResetText(text);
    return true;
}

} // namespace partsengine
