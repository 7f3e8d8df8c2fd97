#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"

#include <cstdint>
#include <string>
#include <vector>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// The items, geometry, font and selection of a list box. Changes mark the
// model changed; the view rebuilds its children and clears the mark. The
// scroll position mirrors the box's scroll bar. Values from saves and EX
// text are kept as read (a line height below 1 included: the view counts
// it as 1).
class CGUIListBoxModel {
public:
    CGUIListBoxModel();

    // At the position limited to 0..count.
    void InsertItem(int position, const std::string& text);
    // Nothing outside 0..count - 1.
    void SetItem(int index, const std::string& text);
    // Nothing outside 0..count - 1; else the one before it becomes selected
    // (none for the first).
    void RemoveItem(int index);
    void AddItem(const std::string& text);
    void ClearItems();
    int GetItemCount() const { return int(m_items.size()); }
    // The empty text outside the list.
    const std::string& GetItem(int index) const;
    const std::vector<std::string>& GetItems() const { return m_items; }

    // Limited to -1..count - 1.
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return m_selected; }
    void SetTextProperty(const textsurface::CTextSurfaceProperty& property);
    const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_textProperty; }
    void SetCGName(const std::string& name) { Set(m_cgName, name); }
    const std::string& GetCGName() const { return m_cgName; }
    // A size beyond one picture's budget is refused with a log line.
    void SetSize(int width, int height);
    // The parent's stretch; a size beyond the budget is not taken.
    void Grow(int dx, int dy);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetLineHeight(int height) { Set(m_lineHeight, height); }
    int GetLineHeight() const { return m_lineHeight; }
    // What the drawing and the click arithmetic divide by: at least 1.
    int GetUsableLineHeight() const { return m_lineHeight < 1 ? 1 : m_lineHeight; }
    void SetMargin(int x, int y);
    int GetMarginX() const { return m_marginX; }
    int GetMarginY() const { return m_marginY; }
    // The bar's position as the box keeps it: nothing a rebuild makes
    // depends on it, and a scrolled box is not rebuilt for it.
    void SetScrollPosition(int position) { m_scrollPosition = position; }
    int GetScrollPosition() const { return m_scrollPosition; }
    void SetCharSpacing(int spacing) { Set(m_charSpacing, spacing); }
    int GetCharSpacing() const { return m_charSpacing; }

    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

    // Always true.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // False when the record ends early or its item count is below 0 or
    // beyond the items it holds. Marks changed.
    bool Load(fileimage::CFileImageAnalyser& reader);
    // Always true; no item line for an empty list.
    bool WriteEX(const std::string& indent, std::string& out) const;
    // Missing keys read as 0, 0.0 or empty. Marks changed.
    void ReadEX(IEXTreeReader* node);

private:
    template <typename T>
    void Set(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            m_changed = true;
        }
    }

    std::string m_emptyText;
    std::int32_t m_width = 200;
    std::int32_t m_lineHeight = 16;
    std::int32_t m_height = 150;
    std::int32_t m_marginX = 8;
    std::int32_t m_marginY = 2;
    std::string m_cgName;
    std::int32_t m_scrollPosition = 0;
    textsurface::CTextSurfaceProperty m_textProperty;
    std::vector<std::string> m_items;
    std::int32_t m_selected = -1;
    std::int32_t m_charSpacing = 0;
    bool m_changed = true;
};

// The item count, then each item.
void SaveItemList(fileimage::CFileImageMaker& maker, const std::vector<std::string>& items);
// False when the count is below 0 or the record ends before the items it
// counts.
bool LoadItemList(fileimage::CFileImageAnalyser& reader, std::vector<std::string>& items);
// "リスト内容": the items as an EX list, each quoted and followed by a
// comma and a blank, the last one too.
std::string FormatEXItemList(const std::vector<std::string>& items);
// The items of the EX list under the key (none when it is missing).
std::vector<std::string> ReadEXItemList(IEXTreeReader* node, const char* key);

} // namespace partsengine
