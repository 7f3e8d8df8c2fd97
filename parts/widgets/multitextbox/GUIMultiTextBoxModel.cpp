/*
 * Holds the multi-line text box's properties and moves them to and from two forms: a binary image,
 * whose fields are known only by their order, and EX text, whose fields are found by key. In both,
 * the part shared with other text fields goes first. Load and ReadEX assign most members directly
 * and mark the model changed once at the end, where the other setters go through the base's change
 * helpers.
 */
#include "parts/widgets/multitextbox/GUIMultiTextBoxModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/EXLineWriter.h"
#include "parts/sprites/text/TextKeys.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/textedit/TextEditKeys.h"

namespace partsengine {

void CGUIMultiTextBoxModel::SetCGName(const std::string& name)
{
    // An unchanged name leaves the derived names alone, which still match it.
    if (!SetChangedField(m_cgName, name, m_changed))
        return;
    const bool none = name.empty();
    // An empty name clears all three; otherwise a bare suffix would be taken for a picture name.
    m_horizontalBarName = none ? "" : name + texteditkeys::kSuffixHorizontalBar;
    m_verticalBarName = none ? "" : name + texteditkeys::kSuffixVerticalBar;
    m_backgroundName = none ? "" : name + texteditkeys::kSuffixBackground;
}

void CGUIMultiTextBoxModel::SetInsets(int top, int bottom, int left, int right)
{
    Set(m_insetTop, top);
    Set(m_insetBottom, bottom);
    Set(m_insetLeft, left);
    Set(m_insetRight, right);
}

bool CGUIMultiTextBoxModel::Save(fileimage::CFileImageMaker& maker) const
{
    SaveHead(maker);
    // The order from here on is the format: Load must read the same fields in the same order, so a
    // new field needs a version test there.
    maker.WriteInt32(m_maxChars);
    m_colors.Save(maker);
    maker.WriteInt32(m_verticalScroll);
    maker.WriteInt32(m_horizontalScroll);
    maker.WriteBool(m_verticalShown);
    maker.WriteBool(m_horizontalShown);
    maker.WriteString(m_cgName);
    for (int value : {m_charSpacing, m_lineSpacing, m_insetTop, m_insetBottom, m_insetLeft, m_insetRight})
        maker.WriteInt32(value);
    return true;
}

bool CGUIMultiTextBoxModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Read into locals, so a failure here leaves the character limit and the scroll positions as
    // they were, though the head and the colours may already be replaced.
    std::int32_t maxChars = 0, vertical = 0, horizontal = 0;
    if (!LoadHead(reader) || !reader.ReadInt32(maxChars) || !m_colors.Load(reader) || !reader.ReadInt32(vertical) ||
        !reader.ReadInt32(horizontal))
        return false;
    m_maxChars = maxChars;
    StoreScrollPositions(vertical, horizontal);
    m_verticalShown = m_horizontalShown = true;
    // Data of version 12 does not hold the two flags; reading them anyway would shift all later
    // fields. The same goes for the insets below version 9.
    if (version >= 13 && (!reader.ReadBool(m_verticalShown) || !reader.ReadBool(m_horizontalShown)))
        return false;
    std::string name;
    std::int32_t spacing = 0, lineSpacing = 0;
    if (!reader.ReadCString(name) || !reader.ReadInt32(spacing) || !reader.ReadInt32(lineSpacing))
        return false;
    SetCGName(name);
    m_charSpacing = spacing;
    m_lineSpacing = lineSpacing;
    std::int32_t insets[4] = {3, 3, 3, 3};
    if (version >= 9) {
        for (std::int32_t& inset : insets) {
            if (!reader.ReadInt32(inset))
                return false;
        }
    }
    m_insetTop = insets[0];
    m_insetBottom = insets[1];
    m_insetLeft = insets[2];
    m_insetRight = insets[3];
    // The direct assignments above do not mark a change, so it is done by hand.
    m_changed = true;
    return true;
}

bool CGUIMultiTextBoxModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter w(indent, out);
    WriteEXHead(w);
    // The vertical value comes first in both pairs; ReadEX relies on it for indexes 0 and 1.
    w.Line(texteditkeys::kScrollPosition, FormatString("[%d, %d]", m_verticalScroll, m_horizontalScroll));
    w.Line(texteditkeys::kScrollbarShown, FormatString("[%d, %d]", m_verticalShown ? 1 : 0, m_horizontalShown ? 1 : 0));
    w.Text(kKeyCGName, m_cgName);
    w.Int(kKeyTextSpacing, m_charSpacing);
    w.Int(kKeyLeading, m_lineSpacing);
    w.Line(texteditkeys::kPadding,
           FormatString("[%d, %d, %d, %d]", m_insetTop, m_insetBottom, m_insetLeft, m_insetRight));
    return true;
}

void CGUIMultiTextBoxModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    // The same 256, 256 and 16 that the constructor gives the base.
    ReadEXHead(tree, 256, 256, 16, false);
    const common::CEXArrayReader scroll(tree.GetArray(texteditkeys::kScrollPosition));
    StoreScrollPositions(scroll.GetInt(0, 0), scroll.GetInt(1, 0));
    const common::CEXArrayReader shown(tree.GetArray(texteditkeys::kScrollbarShown));
    // Only 1 means shown: an absent entry defaults to 1 and shows the bar, while a 2 hides it.
    m_verticalShown = shown.GetInt(0, 1) == 1;
    m_horizontalShown = shown.GetInt(1, 1) == 1;
    SetCGName(tree.GetString(kKeyCGName, ""));
    m_charSpacing = tree.GetInt(kKeyTextSpacing, 0);
    m_lineSpacing = tree.GetInt(kKeyLeading, 0);
    const common::CEXArrayReader padding(tree.GetArray(texteditkeys::kPadding));
    m_insetTop = padding.GetInt(0, 3);
    m_insetBottom = padding.GetInt(1, 3);
    m_insetLeft = padding.GetInt(2, 3);
    m_insetRight = padding.GetInt(3, 3);
    m_changed = true;
}

} // namespace partsengine
