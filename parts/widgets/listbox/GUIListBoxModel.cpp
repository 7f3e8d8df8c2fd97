/*
 * Stores the contents, geometry, font and selection of a list box and carries them to and from
 * binary records and EX text. Setters mark the model changed when a value differs, item edits mark
 * it at once, and loading marks it after the last field, which is how the view learns to rebuild.
 * The binary record has no keys, so Save and Load must handle the fields in one and the same
 * order; EX text is looked up by key.
 */
#include "parts/widgets/listbox/GUIListBoxModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/EXLineWriter.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/ChangedField.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/listbox/ListBoxKeys.h"

#include <algorithm>

namespace partsengine {

namespace keys = listboxkeys;

CGUIListBoxModel::CGUIListBoxModel()
{
    // Black lines, unlike the text sprites' white default.
    m_textProperty.color = SColor{0, 0, 0, 255};
}

void CGUIListBoxModel::InsertItem(int position, const std::string& text)
{
    // With three items, -5 inserts at the front and 10 at the end.
    const int at = std::clamp(position, 0, GetItemCount());
    m_items.insert(m_items.begin() + at, text);
    m_changed = true;
}

void CGUIListBoxModel::SetItem(int index, const std::string& text)
{
    if (index < 0 || index >= GetItemCount())
        return;
    m_items[std::size_t(index)] = text;
    m_changed = true;
}

void CGUIListBoxModel::RemoveItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    m_items.erase(m_items.begin() + index);
    // Follows from the removed index, not from the old selection: removing item 3 selects 2
    // whatever was selected, and removing item 0 passes -1, no selection.
    SetSelectedIndex(index - 1);
    m_changed = true;
}

void CGUIListBoxModel::AddItem(const std::string& text)
{
    m_items.push_back(text);
    m_changed = true;
}

void CGUIListBoxModel::ClearItems()
{
    m_items.clear();
    m_changed = true;
}

const std::string& CGUIListBoxModel::GetItem(int index) const
{
    // Returns a reference, so the fallback has to be a member; a temporary would be gone before
    // the caller reads it.
    return index >= 0 && index < GetItemCount() ? m_items[std::size_t(index)] : m_emptyText;
}

void CGUIListBoxModel::SetSelectedIndex(int index)
{
    // The lower limit is applied last, so an empty list, whose upper limit is -1, gives -1 for any
    // index.
    Set(m_selected, std::max(std::min(index, GetItemCount() - 1), -1));
}

void CGUIListBoxModel::SetTextProperty(const textsurface::CTextSurfaceProperty& property)
{
    if (!SameTextProperty(m_textProperty, property)) {
        m_textProperty = property;
        m_changed = true;
    }
}

void CGUIListBoxModel::SetSize(int width, int height)
{
    SetChangedSize(m_width, m_height, width, height, m_changed);
}

void CGUIListBoxModel::Grow(int dx, int dy)
{
    GrowChangedSize(m_width, m_height, dx, dy, m_changed);
}

void CGUIListBoxModel::SetMargin(int x, int y)
{
    Set(m_marginX, x);
    Set(m_marginY, y);
}

bool CGUIListBoxModel::Save(fileimage::CFileImageMaker& maker) const
{
    // The line height sits between width and height in the record; changing the order would make
    // existing saves read wrongly.
    for (int value : {m_width, m_lineHeight, m_height, m_marginX, m_marginY})
        maker.WriteInt32(value);
    maker.WriteString(m_cgName);
    maker.WriteInt32(m_scrollPosition);
    SaveTextProperty(maker, m_textProperty);
    SaveItemList(maker, m_items);
    maker.WriteInt32(m_selected);
    maker.WriteInt32(m_charSpacing);
    return true;
}

void SaveItemList(fileimage::CFileImageMaker& maker, const std::vector<std::string>& items)
{
    maker.WriteInt32(int(items.size()));
    for (const std::string& item : items)
        maker.WriteString(item);
}

bool LoadItemList(fileimage::CFileImageAnalyser& reader, std::vector<std::string>& items)
{
    // The count sizes nothing: items are read while bytes remain, so a
    // damaged count fails the load instead of reserving memory.
    std::int32_t count = 0;
    if (!reader.ReadInt32(count) || count < 0)
        return false;
    // Emptied after the count has been accepted: a bad count leaves the old items, an early end
    // leaves those read so far.
    items.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::string item;
        if (!reader.ReadCString(item))
            return false;
        items.push_back(std::move(item));
    }
    return true;
}

bool CGUIListBoxModel::Load(fileimage::CFileImageAnalyser& reader)
{
    // Read straight into the fields: a false return leaves the values read up to then in place and
    // does not set the changed mark.
    for (std::int32_t* value : {&m_width, &m_lineHeight, &m_height, &m_marginX, &m_marginY}) {
        if (!reader.ReadInt32(*value))
            return false;
    }
    if (!reader.ReadCString(m_cgName) || !reader.ReadInt32(m_scrollPosition) ||
        !LoadTextProperty(reader, m_textProperty) || !LoadItemList(reader, m_items) || !reader.ReadInt32(m_selected) ||
        !reader.ReadInt32(m_charSpacing))
        return false;
    m_changed = true;
    return true;
}

std::string FormatEXItemList(const std::vector<std::string>& items)
{
    // Items a and b give ["a", "b", ] and an empty list gives [].
    std::string value = "[";
    for (const std::string& item : items)
        value += exfile::QuoteEXString(item) + ", ";
    return value + "]";
}

std::vector<std::string> ReadEXItemList(IEXTreeReader* node, const char* key)
{
    const common::CEXArrayReader array(common::CEXTreeReader(node).GetArray(key));
    std::vector<std::string> items;
    // One item for each entry of the array, so the indexes stay those the selected index was
    // written for.
    for (int i = 0; i < array.GetCount(); ++i)
        items.push_back(array.GetString(i, ""));
    return items;
}

bool CGUIListBoxModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter w(indent, out);
    w.Line(kKeySize, FormatString("[%d, %d]", m_width, m_height));
    w.Int(keys::kLineHeight, m_lineHeight);
    w.Line(keys::kMargin, FormatString("[%d, %d]", m_marginX, m_marginY));
    w.Text(kKeyCGName, m_cgName);
    w.Int(keys::kScrollPosition, m_scrollPosition);
    std::vector<std::string> font;
    AppendTextPropertyLines(m_textProperty, font);
    for (const std::string& line : font)
        w.Append(line);
    w.Int(keys::kSelectedIndex, m_selected);
    w.Int(kKeyTextSpacing, m_charSpacing);
    // Leaving the line out loses nothing, since a missing key reads back as an empty list.
    if (!m_items.empty())
        w.Line(keys::kItems, FormatEXItemList(m_items));
    return true;
}

void CGUIListBoxModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    const common::CEXArrayReader size(tree.GetArray(kKeySize));
    // The fallbacks are not the constructor's defaults: without a size key the box becomes 0 by 0,
    // not 200 by 150, and without a selected index item 0 is selected, not none.
    m_width = size.GetInt(0, 0);
    m_height = size.GetInt(1, 0);
    m_lineHeight = tree.GetInt(keys::kLineHeight, 0);
    const common::CEXArrayReader margin(tree.GetArray(keys::kMargin));
    m_marginX = margin.GetInt(0, 0);
    m_marginY = margin.GetInt(1, 0);
    m_cgName = tree.GetString(kKeyCGName, "");
    m_scrollPosition = tree.GetInt(keys::kScrollPosition, 0);
    m_textProperty = ReadTextPropertyEX(tree);
    m_selected = tree.GetInt(keys::kSelectedIndex, 0);
    m_charSpacing = tree.GetInt(kKeyTextSpacing, 0);
    m_items = ReadEXItemList(node, keys::kItems);
    m_changed = true;
}

} // namespace partsengine
