/*
 * Stores and restores the text box's properties as a binary record and as EX text, leaving the
 * common text field part to the head helpers. The binary record has no keys, so Load must read the
 * fields in the order Save writes them. Both readers finish by cutting the text and marking the
 * model changed, which makes the view rebuild.
 */
#include "parts/widgets/textbox/GUITextBoxModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/EXLineWriter.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/textedit/SJISText.h"
#include "parts/widgets/textedit/TextEditKeys.h"

namespace partsengine {

bool CGUITextBoxModel::Save(fileimage::CFileImageMaker& maker) const
{
    SaveHead(maker);
    maker.WriteInt32(m_maxChars);
    m_colors.Save(maker);
    maker.WriteString(m_cgName);
    maker.WriteInt32(m_charSpacing);
    maker.WriteBool(m_inputState);
    return true;
}

bool CGUITextBoxModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    std::int32_t maxChars = 0, spacing = 0;
    if (!LoadHead(reader) || !reader.ReadInt32(maxChars) || !m_colors.Load(reader) || !reader.ReadCString(m_cgName) ||
        !reader.ReadInt32(spacing))
        return false;
    // Kept in locals until all the reads above succeeded.
    m_maxChars = maxChars;
    m_charSpacing = spacing;
    if (version >= 5 && !reader.ReadBool(m_inputState))
        return false;
    // Has to follow the assignment of m_maxChars, whose new value sets the cut.
    TruncateSJISText(m_text, m_maxChars);
    m_changed = true;
    return true;
}

bool CGUITextBoxModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter w(indent, out);
    WriteEXHead(w);
    w.Text(kKeyCGName, m_cgName);
    w.Int(kKeyTextSpacing, m_charSpacing);
    w.Int(texteditkeys::kInputState, m_inputState ? 1 : 0);
    return true;
}

void CGUITextBoxModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    ReadEXHead(tree, 200, 30, kFontSizeFromHeight, false);
    SetCGName(tree.GetString(kKeyCGName, ""));
    m_charSpacing = tree.GetInt(kKeyTextSpacing, 0);
    // A missing key counts as on; a number other than 1 is off.
    m_inputState = tree.GetInt(texteditkeys::kInputState, 1) == 1;
    TruncateSJISText(m_text, m_maxChars);
    m_changed = true;
}

} // namespace partsengine
