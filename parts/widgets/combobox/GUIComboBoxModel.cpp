/*
 * Holds a combo box's settings and list items, limits what its setters take, and stores it all in
 * two forms: a binary record and lines of keys and values. Changes raise m_changed, which the view
 * reads and clears to decide when to rebuild its children. The binary record has no names, so Save
 * and Load must keep the same field order. The text form finds values by key, and the list's keys
 * carry a prefix because they share names with the box's own.
 */
#include "parts/widgets/combobox/GUIComboBoxModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "parts/core/EXLineWriter.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/ChangedField.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/listbox/GUIListBoxModel.h"
#include "parts/widgets/listbox/ListBoxKeys.h"

#include <algorithm>

namespace partsengine {

namespace {

// "リストボックス": the list's keys are the list box's own behind it.
constexpr char kListPrefix[] = "\x83\x8a\x83\x58\x83\x67\x83\x7b\x83\x62\x83\x4e\x83\x58";

// Gives back a new string. Where a caller passes its c_str() on, the temporary lives until the end
// of that full expression, which covers the call.
std::string ListKey(const char* key)
{
    return std::string(kListPrefix) + key;
}

// The starting font of both the box and its list, so a new combo box shows the two alike.
textsurface::CTextSurfaceProperty DefaultFont()
{
    textsurface::CTextSurfaceProperty font;
    font.fontType = 0;
    font.size = 16;
    font.color = SColor{0, 0, 0, 255};
    font.weight = 0.0f;
    font.edgeWeight = 0.0f;
    font.edgeColor = SColor{0, 0, 0, 255};
    return font;
}

// The six font values under the keys with the prefix.
textsurface::CTextSurfaceProperty ReadFont(const common::CEXTreeReader& tree, const std::string& prefix)
{
    const common::CEXArrayReader color(tree.GetArray(prefix + kKeyFontColor));
    const common::CEXArrayReader edge(tree.GetArray(prefix + kKeyFontEdgeColor));
    // A missing size reads as 0 here, not as the 16 of DefaultFont: a font read from a tree takes
    // nothing from the defaults.
    return textsurface::CTextSurfaceProperty(tree.GetInt(prefix + kKeyFontType, 0), tree.GetInt(prefix + kKeyFontSize, 0),
                                             color.GetInt(0, 0), color.GetInt(1, 0), color.GetInt(2, 0),
                                             tree.GetFloat(prefix + kKeyFontWeight, 0.0f),
                                             tree.GetFloat(prefix + kKeyFontEdge, 0.0f), edge.GetInt(0, 0),
                                             edge.GetInt(1, 0), edge.GetInt(2, 0));
}

void WriteFont(CEXLineWriter& w, const textsurface::CTextSurfaceProperty& font, const std::string& prefix)
{
    // Each line starts with its key, so the prefix put before the whole line gives the key that
    // ReadFont looks up with the same prefix.
    std::vector<std::string> lines;
    AppendTextPropertyLines(font, lines);
    for (const std::string& line : lines)
        w.Append(prefix + line);
}

} // namespace

CGUIComboBoxModel::CGUIComboBoxModel() : m_font(DefaultFont()), m_listFont(DefaultFont()) {}

void CGUIComboBoxModel::SetSize(int width, int height)
{
    SetChangedSize(m_width, m_height, width, height, m_changed);
}

void CGUIComboBoxModel::Grow(int dx, int dy)
{
    GrowChangedSize(m_width, m_height, dx, dy, m_changed);
}

void CGUIComboBoxModel::SetMargin(int x, int y)
{
    Set(m_marginX, x);
    Set(m_marginY, y);
}

void CGUIComboBoxModel::SetTextProperty(const textsurface::CTextSurfaceProperty& font)
{
    // Fonts are compared with SameTextProperty and not through Set, which would need a != for
    // them.
    if (!SameTextProperty(m_font, font)) {
        m_font = font;
        m_changed = true;
    }
}

void CGUIComboBoxModel::SetListBoxSize(int size)
{
    // The list is drawn as a picture of the box's width by this height.
    if (size >= 0 && graphics::AcceptSurfaceSize(m_width, size))
        Set(m_listSize, size);
}

void CGUIComboBoxModel::SetListBoxLineHeight(int height)
{
    Set(m_listLineHeight, height < 2 ? 1 : height);
}

void CGUIComboBoxModel::SetListBoxMargin(int x, int y)
{
    Set(m_listMarginX, x);
    Set(m_listMarginY, y);
}

void CGUIComboBoxModel::SetListBoxTextProperty(const textsurface::CTextSurfaceProperty& font)
{
    if (!SameTextProperty(m_listFont, font)) {
        m_listFont = font;
        m_changed = true;
    }
}

// Equal texts may stand in the list more than once; items are told apart by index.
void CGUIComboBoxModel::AddListItem(const std::string& text)
{
    m_items.push_back(text);
    m_changed = true;
}

void CGUIComboBoxModel::InsertListItem(int position, const std::string& text)
{
    // With three items, position -5 inserts at the front and 99 at index 3, the end. The limit
    // also keeps the iterator inside the vector.
    m_items.insert(m_items.begin() + std::clamp(position, 0, GetListItemCount()), text);
    m_changed = true;
}

void CGUIComboBoxModel::SetListItem(int index, const std::string& text)
{
    if (index < 0 || index >= GetListItemCount())
        return;
    m_items[std::size_t(index)] = text;
    m_changed = true;
}

void CGUIComboBoxModel::RemoveListItem(int index)
{
    if (index < 0 || index >= GetListItemCount())
        return;
    m_items.erase(m_items.begin() + index);
    // Called after the erase, so the limit uses the new count. Removing index 2 of three items
    // selects 1; removing index 0 asks for -1, which means no selection. This happens whichever
    // item was selected before.
    SetSelectedIndex(index - 1);
    m_changed = true;
}

void CGUIComboBoxModel::ClearListItems()
{
    m_items.clear();
    m_changed = true;
}

const std::string& CGUIComboBoxModel::GetListItem(int index) const
{
    // The fallback is a member, so the returned reference outlives the call. A reference to a real
    // item holds only until the items change.
    return index >= 0 && index < GetListItemCount() ? m_items[std::size_t(index)] : m_emptyItem;
}

void CGUIComboBoxModel::SetSelectedIndex(int index)
{
    // With three items, 7 becomes 2 and -4 becomes -1. Without items the upper limit is itself -1,
    // so every index ends as no selection.
    Set(m_selected, std::max(std::min(index, GetListItemCount() - 1), -1));
}

// Load reads this sequence back field by field, so a change of order or type here needs the same
// change there. The list's character spacing stands at the very end, apart from the other list
// settings.
bool CGUIComboBoxModel::Save(fileimage::CFileImageMaker& maker) const
{
    for (int value : {m_width, m_height, m_marginX, m_marginY})
        maker.WriteInt32(value);
    maker.WriteString(m_cgName);
    maker.WriteString(m_text);
    SaveTextProperty(maker, m_font);
    for (int value : {m_charSpacing, m_listLineHeight, m_listSize, m_listMarginX, m_listMarginY, m_listScrollPosition})
        maker.WriteInt32(value);
    SaveTextProperty(maker, m_listFont);
    SaveItemList(maker, m_items);
    maker.WriteInt32(m_selected);
    maker.WriteInt32(m_listCharSpacing);
    return true;
}

// Reads straight into the fields and stops at the first failure, so a false result can leave the
// earlier fields already replaced.
bool CGUIComboBoxModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    for (std::int32_t* value : {&m_width, &m_height, &m_marginX, &m_marginY}) {
        if (!reader.ReadInt32(*value))
            return false;
    }
    if (!reader.ReadCString(m_cgName) || !reader.ReadCString(m_text) || !LoadTextProperty(reader, m_font) ||
        !reader.ReadInt32(m_charSpacing))
        return false;
    if (version >= 24) {
        for (std::int32_t* value :
             {&m_listLineHeight, &m_listSize, &m_listMarginX, &m_listMarginY, &m_listScrollPosition}) {
            if (!reader.ReadInt32(*value))
                return false;
        }
        if (!LoadTextProperty(reader, m_listFont) || !LoadItemList(reader, m_items) || !reader.ReadInt32(m_selected) ||
            !reader.ReadInt32(m_listCharSpacing))
            return false;
    }
    // The fields were filled without Set, so the mark has to be raised by hand.
    m_changed = true;
    return true;
}

bool CGUIComboBoxModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter w(indent, out);
    w.Line(kKeySize, FormatString("[%d, %d]", m_width, m_height));
    w.Line(listboxkeys::kMargin, FormatString("[%d, %d]", m_marginX, m_marginY));
    w.Text(kKeyCGName, m_cgName);
    w.Text(kKeyText, m_text);
    WriteFont(w, m_font, "");
    w.Int(kKeyTextSpacing, m_charSpacing);
    // One number, where the box's own size is a pair: the list takes its width from the box and
    // stores just its height.
    w.Int(ListKey(kKeySize).c_str(), m_listSize);
    w.Int(ListKey(listboxkeys::kLineHeight).c_str(), m_listLineHeight);
    w.Line(ListKey(listboxkeys::kMargin).c_str(), FormatString("[%d, %d]", m_listMarginX, m_listMarginY));
    w.Int(ListKey(listboxkeys::kScrollPosition).c_str(), m_listScrollPosition);
    WriteFont(w, m_listFont, kListPrefix);
    w.Int(ListKey(listboxkeys::kSelectedIndex).c_str(), m_selected);
    w.Int(ListKey(kKeyTextSpacing).c_str(), m_listCharSpacing);
    if (!m_items.empty())
        w.Line(ListKey(listboxkeys::kItems).c_str(), FormatEXItemList(m_items));
    return true;
}

// Assigns the fields directly, without the limits of the setters. A missing line height therefore
// stays 0 here, and the view raises it to 1 when it hands it to the list box.
void CGUIComboBoxModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    const common::CEXArrayReader size(tree.GetArray(kKeySize));
    m_width = size.GetInt(0, 0);
    m_height = size.GetInt(1, 0);
    const common::CEXArrayReader margin(tree.GetArray(listboxkeys::kMargin));
    m_marginX = margin.GetInt(0, 0);
    m_marginY = margin.GetInt(1, 0);
    m_cgName = tree.GetString(kKeyCGName, "");
    m_text = tree.GetString(kKeyText, "");
    m_font = ReadFont(tree, "");
    m_charSpacing = tree.GetInt(kKeyTextSpacing, 0);
    m_listSize = tree.GetInt(ListKey(kKeySize), 0);
    m_listLineHeight = tree.GetInt(ListKey(listboxkeys::kLineHeight), 0);
    const common::CEXArrayReader listMargin(tree.GetArray(ListKey(listboxkeys::kMargin)));
    m_listMarginX = listMargin.GetInt(0, 0);
    m_listMarginY = listMargin.GetInt(1, 0);
    m_listScrollPosition = tree.GetInt(ListKey(listboxkeys::kScrollPosition), 0);
    m_listFont = ReadFont(tree, kListPrefix);
    // Taken as written, before the items are read. The view puts it through SetSelectedIndex once
    // the items are in place, which limits it to them.
    m_selected = tree.GetInt(ListKey(listboxkeys::kSelectedIndex), 0);
    m_listCharSpacing = tree.GetInt(ListKey(kKeyTextSpacing), 0);
    m_items = ReadEXItemList(node, ListKey(listboxkeys::kItems).c_str());
    m_changed = true;
}

} // namespace partsengine
