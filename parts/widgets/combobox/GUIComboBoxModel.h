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

// The combo box's properties: its size, margins, frame picture, shown text
// and font, and the settings and items of its drop-down list, which the
// view copies into its list box. Setters mark the model changed only when
// the value differs.
class CGUIComboBoxModel {
public:
    CGUIComboBoxModel();
    virtual ~CGUIComboBoxModel() = default;

    // A size beyond one picture's budget is refused with a log line.
    void SetSize(int width, int height);
    // The parent's stretch; a size beyond the budget is not taken.
    void Grow(int dx, int dy);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetMargin(int x, int y);
    int GetMarginX() const { return m_marginX; }
    int GetMarginY() const { return m_marginY; }
    void SetCGName(const std::string& name) { Set(m_cgName, name); }
    const std::string& GetCGName() const { return m_cgName; }
    void SetText(const std::string& text) { Set(m_text, text); }
    const std::string& GetText() const { return m_text; }
    void SetTextProperty(const textsurface::CTextSurfaceProperty& font);
    const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_font; }
    void SetCharSpacing(int spacing) { Set(m_charSpacing, spacing); }
    int GetCharSpacing() const { return m_charSpacing; }

    // Negative sizes are ignored; one that makes the list a picture beyond
    // the budget is refused with a log line.
    void SetListBoxSize(int size);
    int GetListBoxSize() const { return m_listSize; }
    // Values below 2 are stored as 1.
    void SetListBoxLineHeight(int height);
    int GetListBoxLineHeight() const { return m_listLineHeight; }
    void SetListBoxMargin(int x, int y);
    int GetListBoxMarginX() const { return m_listMarginX; }
    int GetListBoxMarginY() const { return m_listMarginY; }
    void SetListBoxScrollPosition(int position) { Set(m_listScrollPosition, position); }
    int GetListBoxScrollPosition() const { return m_listScrollPosition; }
    void SetListBoxTextProperty(const textsurface::CTextSurfaceProperty& font);
    const textsurface::CTextSurfaceProperty& GetListBoxTextProperty() const { return m_listFont; }
    void SetListBoxCharSpacing(int spacing) { Set(m_listCharSpacing, spacing); }
    int GetListBoxCharSpacing() const { return m_listCharSpacing; }

    void AddListItem(const std::string& text);
    // At the position limited to 0..count.
    void InsertListItem(int position, const std::string& text);
    // Nothing outside the items.
    void SetListItem(int index, const std::string& text);
    // Nothing outside the items; else the one before becomes selected.
    void RemoveListItem(int index);
    void ClearListItems();
    int GetListItemCount() const { return int(m_items.size()); }
    // The empty item outside the list.
    const std::string& GetListItem(int index) const;
    const std::vector<std::string>& GetListItems() const { return m_items; }
    // Limited to -1..count - 1.
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return m_selected; }

    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

    // Always true.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // Records older than version 24 end after the character spacing: the
    // list settings and items keep their values. False when the record
    // ends early or its item count is below 0 or beyond its items.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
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

    std::string m_emptyItem;
    std::int32_t m_width = 200;
    std::int32_t m_height = 16;
    std::int32_t m_marginX = 8;
    std::int32_t m_marginY = 2;
    std::string m_cgName;
    std::string m_text;
    textsurface::CTextSurfaceProperty m_font;
    std::int32_t m_charSpacing = 0;
    std::int32_t m_listLineHeight = 16;
    std::int32_t m_listSize = 150;
    std::int32_t m_listMarginX = 8;
    std::int32_t m_listMarginY = 2;
    std::int32_t m_listScrollPosition = 0;
    textsurface::CTextSurfaceProperty m_listFont;
    std::vector<std::string> m_items;
    std::int32_t m_selected = -1;
    std::int32_t m_listCharSpacing = 0;
    bool m_changed = true;
};

} // namespace partsengine
