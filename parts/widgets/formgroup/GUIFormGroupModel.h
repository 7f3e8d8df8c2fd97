#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// One table list of a form group: a row of vertical lists of form numbers
// (left to right, each top to bottom) and the screen edges it sticks to.
// The first number of the first vertical list is its anchor.
struct SFormGroupTableList {
    std::vector<std::vector<std::int32_t>> verticalLists;
    bool snapTop = false;
    bool snapBottom = false;
    bool snapLeft = false;
    bool snapRight = false;

    bool Contains(int form) const;
    // Bottom wins over top, right over left.
    void SetScreenSnap(bool top, bool bottom, bool left, bool right);
    void AddVerticalList() { verticalLists.emplace_back(); }
    void AddForm(int verticalList, int form);
    void InsertColumnLeft(int target, int form) { InsertColumn(target, form, 0); }
    void InsertColumnRight(int target, int form) { InsertColumn(target, form, 1); }
    void InsertAbove(int target, int form) { InsertNextTo(target, form, 0); }
    void InsertBelow(int target, int form) { InsertNextTo(target, form, 1); }
    // From the first vertical list holding it; that list goes when empty.
    void RemoveForm(int form);
    // Keeps only the numbers `keep` accepts, and no empty vertical list.
    void Prune(const std::function<bool(int)>& keep);
    // The first number of the vertical list holding the form; 0 for none.
    int GetColumnTop(int form) const;
    // The vertical list holding the form, or null.
    const std::vector<std::int32_t>* FindColumn(int form) const;
    // The anchor, or 0 when the first vertical list is missing or empty.
    int GetAnchor() const;

private:
    void InsertColumn(int target, int form, int after);
    void InsertNextTo(int target, int form, int after);
};

// A form group's table lists, and the editing that keeps each form number
// in at most one of them.
class CGUIFormGroupModel {
public:
    virtual ~CGUIFormGroupModel() = default;

    std::vector<SFormGroupTableList>& GetTableLists() { return m_tableLists; }
    const std::vector<SFormGroupTableList>& GetTableLists() const { return m_tableLists; }

    void AddTableList() { m_tableLists.emplace_back(); }
    int GetTableListCount() const { return int(m_tableLists.size()); }
    // All false out of range.
    void GetScreenSnap(int tableList, bool& top, bool& bottom, bool& left, bool& right) const;
    void SetScreenSnap(int tableList, bool top, bool bottom, bool left, bool right);
    // 0, or nothing, for an index out of range.
    int GetVerticalListCount(int tableList) const;
    void AddVerticalList(int tableList);
    int GetFormCount(int tableList, int verticalList) const;
    int GetFormNumber(int tableList, int verticalList, int position) const;
    // Out of every table list first; with a vertical list out of range the
    // form ends in none, and the next layout gives it one of its own.
    void AddForm(int tableList, int verticalList, int form);
    void RemoveForm(int form);
    bool Contains(int form) const;
    void AttachLeft(int target, int form);
    void AttachRight(int target, int form);
    void AttachAbove(int target, int form);
    void AttachBelow(int target, int form);
    // Table lists keep only the numbers `keep` accepts; each shown form in
    // none gets one of its own, in the order given.
    void Synchronize(const std::vector<int>& shown, const std::function<bool(int)>& keep);
    int GetAnchorForm(int form) const;
    int GetColumnTopForm(int form) const;
    // The table list holding the form, or null.
    SFormGroupTableList* FindTableList(int form);
    const SFormGroupTableList* FindTableList(int form) const;
    void SetScreenSnapOf(int form, bool top, bool bottom, bool left, bool right);
    bool IsSnappedTop(int form) const;
    bool IsSnappedBottom(int form) const;
    bool IsSnappedLeft(int form) const;
    bool IsSnappedRight(int form) const;

    bool Save(fileimage::CFileImageMaker& maker) const;
    // A negative count, or one that more bytes than remain would need,
    // fails; the table lists read so far stay.
    bool Load(fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    // Counts below 0 read as 0; no count goes past the sub-trees present.
    bool ReadEX(IEXTreeReader* node);

private:
    SFormGroupTableList* TableListAt(int index);
    const SFormGroupTableList* TableListAt(int index) const;
    void Attach(int target, int form, bool column, int after);

    std::vector<SFormGroupTableList> m_tableLists;
};

} // namespace partsengine
