/*
 * Holds the settings of a message window and carries them to and from two forms, a binary record
 * and EX text. The setters defined here raise m_changed when a value differs, except SetMessage,
 * which raises it on every call and also looks up whether the message was read. Save and Load have
 * to agree field by field, since the record is read back purely by position, while WriteEX and
 * ReadEX meet through shared keys. Both readers store most values past the setters, so they raise
 * m_changed themselves at the end. The flag stays up until ClearChanged is called.
 */
#include "parts/widgets/messagewindow/GUIMessageWindowModel.h"

#include "data/msgskip/MsgSkip.h"
#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/EXLineWriter.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/WidgetKeys.h"

#include <vector>

namespace partsengine {

namespace {

// Compares just the four values that SetKeyWaitMarkCG sets. The mark's flat name, place and
// visibility have setters of their own, so a difference there must not count here.
bool SameMarkCG(const SKeyWaitMark& a, const std::string& name, int first, int count, int time)
{
    return a.cgName == name && a.loopFirst == first && a.loopCount == count && a.loopTime == time;
}

} // namespace

// The other members start from their initialisers in the class, m_changed among them as true, so a
// new model already reports a change.
CGUIMessageWindowModel::CGUIMessageWindowModel() : m_font(0, 26, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0) {}

void CGUIMessageWindowModel::SetActive(bool active)
{
    Set(m_active, active);
}

void CGUIMessageWindowModel::SetInactiveMultiplyColor(int red, int green, int blue)
{
    Set(m_inactiveRed, red);
    Set(m_inactiveGreen, green);
    Set(m_inactiveBlue, blue);
}

void CGUIMessageWindowModel::SetCGName(const std::string& name)
{
    Set(m_cgName, name);
}

void CGUIMessageWindowModel::SetFlatName(const std::string& name)
{
    Set(m_flatName, name);
}

// The four values count as one setting: if one differs, all are stored and the flag is raised
// once. The loop numbers are kept as given, with no range check.
void CGUIMessageWindowModel::SetKeyWaitMarkCG(const std::string& name, int first, int count, int time)
{
    if (SameMarkCG(m_mark, name, first, count, time))
        return;
    m_mark.cgName = name;
    m_mark.loopFirst = first;
    m_mark.loopCount = count;
    m_mark.loopTime = time;
    m_changed = true;
}

void CGUIMessageWindowModel::SetKeyWaitMarkFlatName(const std::string& name)
{
    Set(m_mark.flatName, name);
}

void CGUIMessageWindowModel::SetKeyWaitMarkPos(int x, int y, int z)
{
    Set(m_mark.x, x);
    Set(m_mark.y, y);
    Set(m_mark.z, z);
}

// Showing or hiding the mark counts as a change, yet neither Save nor WriteEX stores it.
void CGUIMessageWindowModel::SetKeyWaitMarkShow(bool shown)
{
    Set(m_mark.shown, shown);
}

void CGUIMessageWindowModel::SetMessage(const std::string& text, int number, const std::string& name, int id,
                                        int position)
{
    m_text = text;
    m_messageNumber = number;
    // With number 12 and a name, both lookups run and the named result stands; with number 0 and a
    // name, only the named one runs.
    if (number > 0)
        m_read = IsMessageRead(number);
    // A name decides over the number.
    if (!name.empty())
        m_read = IsNamedMessageRead(name.c_str(), id, position);
    // Raised without comparing, so setting the same text again still counts as a change.
    m_changed = true;
}

void CGUIMessageWindowModel::SetTextArea(int x, int y, int width, int height)
{
    Set(m_textArea, common::CRect(x, y, width, height));
}

void CGUIMessageWindowModel::SetTextPosition(int position)
{
    Set(m_textPosition, position);
}

void CGUIMessageWindowModel::SetTextProperty(const textsurface::CTextSurfaceProperty& property)
{
    // The alphas are forced on a copy before the comparison. A caller that passes the same font
    // with alpha 0 twice therefore causes one change at most, since the second call compares 255
    // with 255.
    textsurface::CTextSurfaceProperty font = property;
    font.color.a = 255;
    font.edgeColor.a = 255;
    if (!SameTextProperty(m_font, font)) {
        m_font = font;
        m_changed = true;
    }
}

void CGUIMessageWindowModel::SetTextSpeed(int speed)
{
    Set(m_textSpeed, speed);
}

void CGUIMessageWindowModel::SetTextSpacing(int charSpacing, int lineSpacing)
{
    Set(m_charSpacing, charSpacing);
    Set(m_lineSpacing, lineSpacing);
}

// The order of the writes is the format: a field added, dropped or moved here needs the same step
// in Load. The mark's visibility and the flat wait frame are left out.
bool CGUIMessageWindowModel::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteBool(m_active);
    maker.WriteInt32(m_inactiveRed);
    maker.WriteInt32(m_inactiveGreen);
    maker.WriteInt32(m_inactiveBlue);
    maker.WriteString(m_cgName);
    maker.WriteString(m_flatName);
    maker.WriteString(m_mark.cgName);
    maker.WriteString(m_mark.flatName);
    for (int value : {m_mark.loopFirst, m_mark.loopCount, m_mark.loopTime, m_mark.x, m_mark.y, m_mark.z})
        maker.WriteInt32(value);
    maker.WriteString(m_text);
    for (int value : {m_textArea.pos.x, m_textArea.pos.y, m_textArea.size.cx, m_textArea.size.cy, m_textPosition})
        maker.WriteInt32(value);
    SaveTextProperty(maker, m_font);
    for (int value : {m_textSpeed, m_charSpacing, m_lineSpacing})
        maker.WriteInt32(value);
    maker.WriteBool(m_read);
    maker.WriteInt32(m_messageNumber);
    return true;
}

// Values go straight into the members as they are read, so after a false return the fields before
// the break hold new values and the rest their old ones.
bool CGUIMessageWindowModel::Load(fileimage::CFileImageAnalyser& reader)
{
    std::string cgName, flatName;
    if (!reader.ReadBool(m_active) || !reader.ReadInt32(m_inactiveRed) || !reader.ReadInt32(m_inactiveGreen) ||
        !reader.ReadInt32(m_inactiveBlue) || !reader.ReadCString(cgName))
        return false;
    SetCGName(cgName);
    if (!reader.ReadCString(flatName))
        return false;
    SetFlatName(flatName);
    // The || chain reads from left to right and stops at the first failure, which keeps the reads
    // in the order Save wrote them.
    if (!reader.ReadCString(m_mark.cgName) || !reader.ReadCString(m_mark.flatName) ||
        !reader.ReadInt32(m_mark.loopFirst) || !reader.ReadInt32(m_mark.loopCount) ||
        !reader.ReadInt32(m_mark.loopTime) || !reader.ReadInt32(m_mark.x) || !reader.ReadInt32(m_mark.y) ||
        !reader.ReadInt32(m_mark.z) || !reader.ReadCString(m_text) || !reader.ReadInt32(m_textArea.pos.x) ||
        !reader.ReadInt32(m_textArea.pos.y) || !reader.ReadInt32(m_textArea.size.cx) ||
        !reader.ReadInt32(m_textArea.size.cy) || !reader.ReadInt32(m_textPosition) ||
        !LoadTextProperty(reader, m_font) || !reader.ReadInt32(m_textSpeed) || !reader.ReadInt32(m_charSpacing) ||
        !reader.ReadInt32(m_lineSpacing) || !reader.ReadBool(m_read) || !reader.ReadInt32(m_messageNumber))
        return false;
    m_mark.shown = false;
    // Needed because the direct reads above bypass Set and would leave the change unnoticed.
    m_changed = true;
    return true;
}

bool CGUIMessageWindowModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter w(indent, out);
    w.Int(kKeyActive, m_active);
    w.Line(kKeyInactiveColor, FormatString("[%d, %d, %d]", m_inactiveRed, m_inactiveGreen, m_inactiveBlue));
    w.Text(kKeyCGName, m_cgName);
    w.Text(texts::kKeyFlatName, m_flatName);
    w.Append(kKeyKeyWaitMark);
    // The mark's lines go one level deeper, under the key just appended. Both writers add to the
    // same string, so the order of the calls is the order of the text.
    const std::string nodeIndent = indent + "*\t";
    CEXLineWriter node(nodeIndent, out);
    node.Text(kKeyCGName, m_mark.cgName);
    node.Text(texts::kKeyFlatName, m_mark.flatName);
    node.Int(kKeyLoopFirst, m_mark.loopFirst);
    node.Int(kKeyLoopCount, m_mark.loopCount);
    node.Int(kKeyLoopTime, m_mark.loopTime);
    node.Line(kKeyPosition, FormatString("[%d, %d, %d]", m_mark.x, m_mark.y, m_mark.z));
    w.Text(kKeyText, m_text);
    w.Line(kKeyTextArea, FormatString("[%d, %d, %d, %d]", m_textArea.pos.x, m_textArea.pos.y, m_textArea.size.cx,
                                      m_textArea.size.cy));
    w.Int(kKeyTextPosition, m_textPosition);
    // The font gets no node of its own: its lines stand at the window's level, where ReadEX looks
    // for them in the same tree.
    std::vector<std::string> font;
    AppendTextPropertyLines(m_font, font);
    for (const std::string& line : font)
        w.Append(line);
    w.Int(kKeyTextSpeed, m_textSpeed);
    w.Int(kKeyTextSpacing, m_charSpacing);
    w.Int(kKeyLeading, m_lineSpacing);
    w.Int(kKeyRead, m_read);
    w.Int(kKeyMessageNumber, m_messageNumber);
    return true;
}

// Replaces every value WriteEX writes, even those the node lacks. The fallbacks are not a new
// model's defaults: a missing text speed becomes 0 rather than 23, and a missing inactive color 0,
// 0, 0 rather than 255 each.
void CGUIMessageWindowModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    const common::CEXArrayReader inactive(tree.GetArray(kKeyInactiveColor));
    m_inactiveRed = inactive.GetInt(0, 0);
    m_inactiveGreen = inactive.GetInt(1, 0);
    m_inactiveBlue = inactive.GetInt(2, 0);
    // Exactly 1 means active; another number, such as 2, reads as false. The read flag below
    // follows the same rule.
    m_active = tree.GetInt(kKeyActive, 0) == 1;
    SetCGName(tree.GetString(kKeyCGName, ""));
    SetFlatName(tree.GetString(texts::kKeyFlatName, ""));
    if (IEXTreeReader* markNode = tree.GetTree(kKeyKeyWaitMark)) {
        const common::CEXTreeReader mark(markNode);
        m_mark.cgName = mark.GetString(kKeyCGName, "");
        m_mark.flatName = mark.GetString(texts::kKeyFlatName, "");
        m_mark.loopFirst = mark.GetInt(kKeyLoopFirst, 0);
        m_mark.loopCount = mark.GetInt(kKeyLoopCount, 0);
        m_mark.loopTime = mark.GetInt(kKeyLoopTime, 0);
        const common::CEXArrayReader position(mark.GetArray(kKeyPosition));
        m_mark.x = position.GetInt(0, 0);
        m_mark.y = position.GetInt(1, 0);
        m_mark.z = position.GetInt(2, 0);
        m_mark.shown = false;
    } else {
        // Without a mark node the whole mark is reset, so no names or place from before remain.
        m_mark = SKeyWaitMark();
    }
    const common::CEXArrayReader area(tree.GetArray(kKeyTextArea));
    m_textArea = common::CRect(area.GetInt(0, 0), area.GetInt(1, 0), area.GetInt(2, 0), area.GetInt(3, 0));
    m_font = ReadTextPropertyEX(tree);
    m_text = tree.GetString(kKeyText, "");
    m_textPosition = tree.GetInt(kKeyTextPosition, 0);
    m_textSpeed = tree.GetInt(kKeyTextSpeed, 0);
    m_charSpacing = tree.GetInt(kKeyTextSpacing, 0);
    m_lineSpacing = tree.GetInt(kKeyLeading, 0);
    // Taken as written: message skip is not asked again for the number read next.
    m_read = tree.GetInt(kKeyRead, 0) == 1;
    m_messageNumber = tree.GetInt(kKeyMessageNumber, -1);
    m_changed = true;
}

} // namespace partsengine
