/*
 * Keeps the arrangement of forms as numbers in three levels: table lists, their vertical lists
 * (columns from left to right) and the forms of a column from top to bottom. Queries by form
 * number go through FindTableList, queries by index through TableListAt, and what is not found
 * answers 0 or false. Placing a form first takes it out of its old place, and a removal that
 * empties a column or table list erases that too, which shifts later indices. Synchronize fits the
 * arrangement to a given set of forms; Save with Load and WriteEX with ReadEX store and restore
 * it.
 */
#include "parts/widgets/formgroup/GUIFormGroupModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/EXLineWriter.h"
#include "parts/widgets/formgroup/FormGroupKeys.h"

#include <algorithm>

namespace partsengine {

namespace {

using SColumn = std::vector<std::int32_t>;

bool Holds(const SColumn& column, int form)
{
    return std::find(column.begin(), column.end(), form) != column.end();
}

// A count read from a record: not negative, and not more items than the
// bytes left could hold at `bytesEach` apiece.
bool ReadCount(fileimage::CFileImageAnalyser& reader, std::size_t bytesEach, std::int32_t& count)
{
    // The sign is tested before the cast, as a negative count would become a huge size. Remaining
    // is asked after the count itself was read: with 20 bytes left at 8 apiece, 2 passes and 3
    // fails.
    return reader.ReadInt32(count) && count >= 0 && std::size_t(count) <= reader.Remaining() / bytesEach;
}

} // namespace

bool SFormGroupTableList::Contains(int form) const
{
    return FindColumn(form) != nullptr;
}

// Opposite sides exclude each other, with bottom winning over top and right over left: all four
// set gives bottom and right.
void SFormGroupTableList::SetScreenSnap(bool top, bool bottom, bool left, bool right)
{
    snapTop = top && !bottom;
    snapBottom = bottom;
    snapLeft = left && !right;
    snapRight = right;
}

// Appends at the bottom of the column without looking for the form elsewhere; the model's AddForm
// removes it first. An index outside the columns adds nothing.
void SFormGroupTableList::AddForm(int verticalList, int form)
{
    if (verticalList >= 0 && std::size_t(verticalList) < verticalLists.size())
        verticalLists[std::size_t(verticalList)].push_back(form);
}

// Puts the form into a new column of its own beside the target's: `after` is 0 for the left side
// and 1 for the right. With {{3, 4}, {5}}, target 4 and form 8, 1 gives {{3, 4}, {8}, {5}}. An
// unknown target changes nothing.
void SFormGroupTableList::InsertColumn(int target, int form, int after)
{
    for (auto at = verticalLists.begin(); at != verticalLists.end(); ++at) {
        if (Holds(*at, target)) {
            verticalLists.insert(at + after, SColumn{form});
            // The insertion invalidates the loop's iterator, so the loop has to end here.
            return;
        }
    }
}

// Same meaning of `after`, but within the target's column: with {3, 4}, target 3 and form 8, 0
// gives {8, 3, 4} and 1 gives {3, 8, 4}.
void SFormGroupTableList::InsertNextTo(int target, int form, int after)
{
    for (SColumn& column : verticalLists) {
        const auto at = std::find(column.begin(), column.end(), target);
        if (at != column.end()) {
            column.insert(at + after, form);
            return;
        }
    }
}

void SFormGroupTableList::RemoveForm(int form)
{
    for (auto column = verticalLists.begin(); column != verticalLists.end(); ++column) {
        const auto at = std::find(column->begin(), column->end(), form);
        if (at != column->end()) {
            column->erase(at);
            // An emptied column goes at once, so the columns to its right move one index down. The
            // return below is needed because the erasure invalidates the iterator.
            if (column->empty())
                verticalLists.erase(column);
            return;
        }
    }
}

// Drops each form that `keep` refuses and then the columns without forms, including those that
// were empty before. The list itself may end up without columns; the caller has to erase it then.
void SFormGroupTableList::Prune(const std::function<bool(int)>& keep)
{
    for (SColumn& column : verticalLists)
        column.erase(std::remove_if(column.begin(), column.end(), [&](int form) { return !keep(form); }),
                     column.end());
    verticalLists.erase(std::remove_if(verticalLists.begin(), verticalLists.end(),
                                       [](const SColumn& column) { return column.empty(); }),
                        verticalLists.end());
}

int SFormGroupTableList::GetColumnTop(int form) const
{
    const SColumn* column = FindColumn(form);
    // A column found by a form holds at least that form, so front() is valid. 0 means that the
    // form is not in this list.
    return column ? column->front() : 0;
}

// The pointer refers into verticalLists and is good only until the columns change.
const std::vector<std::int32_t>* SFormGroupTableList::FindColumn(int form) const
{
    for (const SColumn& column : verticalLists) {
        if (Holds(column, form))
            return &column;
    }
    return nullptr;
}

// The anchor is the top form of the leftmost column: 5 for {{5, 2}, {7}}. The first column can be
// empty, so it is tested as well; 0 means no anchor.
int SFormGroupTableList::GetAnchor() const
{
    return verticalLists.empty() || verticalLists.front().empty() ? 0 : verticalLists.front().front();
}

// Null for a negative or too large index, which the methods taking an index rely on for their
// checks. The pointer does not outlive an insertion or removal of table lists.
SFormGroupTableList* CGUIFormGroupModel::TableListAt(int index)
{
    return index >= 0 && std::size_t(index) < m_tableLists.size() ? &m_tableLists[std::size_t(index)] : nullptr;
}

const SFormGroupTableList* CGUIFormGroupModel::TableListAt(int index) const
{
    return index >= 0 && std::size_t(index) < m_tableLists.size() ? &m_tableLists[std::size_t(index)] : nullptr;
}

// Writes all four outputs in any case, as false for an index without a table list.
void CGUIFormGroupModel::GetScreenSnap(int tableList, bool& top, bool& bottom, bool& left, bool& right) const
{
    const SFormGroupTableList* list = TableListAt(tableList);
    top = list && list->snapTop;
    bottom = list && list->snapBottom;
    left = list && list->snapLeft;
    right = list && list->snapRight;
}

void CGUIFormGroupModel::SetScreenSnap(int tableList, bool top, bool bottom, bool left, bool right)
{
    if (SFormGroupTableList* list = TableListAt(tableList))
        list->SetScreenSnap(top, bottom, left, right);
}

int CGUIFormGroupModel::GetVerticalListCount(int tableList) const
{
    const SFormGroupTableList* list = TableListAt(tableList);
    return list ? int(list->verticalLists.size()) : 0;
}

void CGUIFormGroupModel::AddVerticalList(int tableList)
{
    if (SFormGroupTableList* list = TableListAt(tableList))
        list->AddVerticalList();
}

int CGUIFormGroupModel::GetFormCount(int tableList, int verticalList) const
{
    const SFormGroupTableList* list = TableListAt(tableList);
    if (!list || verticalList < 0 || std::size_t(verticalList) >= list->verticalLists.size())
        return 0;
    return int(list->verticalLists[std::size_t(verticalList)].size());
}

int CGUIFormGroupModel::GetFormNumber(int tableList, int verticalList, int position) const
{
    // GetFormCount gives 0 for bad list indices, so this one test also covers them and the
    // indexing below stays in range.
    if (position < 0 || position >= GetFormCount(tableList, verticalList))
        return 0;
    return m_tableLists[std::size_t(tableList)].verticalLists[std::size_t(verticalList)][std::size_t(position)];
}

void CGUIFormGroupModel::AddForm(int tableList, int verticalList, int form)
{
    // Tested before the removal, so that a bad table list index leaves the form where it stands.
    // The pointer is not kept, since RemoveForm may erase table lists and move the others.
    if (!TableListAt(tableList))
        return;
    RemoveForm(form);
    // The index now names what stands there after the removal; when the
    // removal erased the last table list, there is none.
    if (SFormGroupTableList* list = TableListAt(tableList))
        list->AddForm(verticalList, form);
}

// Takes the form out of the first table list that holds it, and erases the list once its last
// column is gone. Its snap flags go with it.
void CGUIFormGroupModel::RemoveForm(int form)
{
    for (auto list = m_tableLists.begin(); list != m_tableLists.end(); ++list) {
        if (list->Contains(form)) {
            list->RemoveForm(form);
            if (list->verticalLists.empty())
                m_tableLists.erase(list);
            return;
        }
    }
}

bool CGUIFormGroupModel::Contains(int form) const
{
    return FindTableList(form) != nullptr;
}

// Places a form beside the target as a column of its own (`column` true) or above or below it in
// the same column; `after` is 1 for right and below, 0 for left and above.
void CGUIFormGroupModel::Attach(int target, int form, bool column, int after)
{
    // The removal has to come before the search: it may erase a table list and shift the others,
    // which would leave a pointer found earlier pointing at the wrong one.
    RemoveForm(form);
    if (SFormGroupTableList* list = FindTableList(target)) {
        if (column)
            after ? list->InsertColumnRight(target, form) : list->InsertColumnLeft(target, form);
        else
            after ? list->InsertBelow(target, form) : list->InsertAbove(target, form);
        return;
    }
    SFormGroupTableList list;
    // The target stands in no table list, so the two forms start a new one, without snapping
    // unless the struct's defaults say so. For target 3 and form 8, right gives {{3}, {8}} and
    // above gives {{8, 3}}.
    const int first = after ? target : form;
    const int second = after ? form : target;
    if (column)
        list.verticalLists = {{first}, {second}};
    else
        list.verticalLists = {{first, second}};
    m_tableLists.push_back(std::move(list));
}

void CGUIFormGroupModel::AttachLeft(int target, int form)
{
    Attach(target, form, true, 0);
}

void CGUIFormGroupModel::AttachRight(int target, int form)
{
    Attach(target, form, true, 1);
}

void CGUIFormGroupModel::AttachAbove(int target, int form)
{
    Attach(target, form, false, 0);
}

void CGUIFormGroupModel::AttachBelow(int target, int form)
{
    Attach(target, form, false, 1);
}

// Removes what `keep` refuses first and adds what is missing afterwards. Forms that stay keep
// their place and their list's snap flags.
void CGUIFormGroupModel::Synchronize(const std::vector<int>& shown, const std::function<bool(int)>& keep)
{
    for (SFormGroupTableList& list : m_tableLists)
        list.Prune(keep);
    m_tableLists.erase(std::remove_if(m_tableLists.begin(), m_tableLists.end(),
                                      [](const SFormGroupTableList& list) { return list.verticalLists.empty(); }),
                       m_tableLists.end());
    for (int form : shown) {
        // Each missing form gets a table list of its own. The test runs against the growing model,
        // so a number given twice in `shown` is added once.
        if (!Contains(form)) {
            SFormGroupTableList list;
            list.verticalLists = {{form}};
            m_tableLists.push_back(std::move(list));
        }
    }
}

// Gives the number of the form that stands for the whole table list, or 0 for a form in none; a
// form alone in its list is its own anchor.
int CGUIFormGroupModel::GetAnchorForm(int form) const
{
    const SFormGroupTableList* list = FindTableList(form);
    return list ? list->GetAnchor() : 0;
}

int CGUIFormGroupModel::GetColumnTopForm(int form) const
{
    const SFormGroupTableList* list = FindTableList(form);
    return list ? list->GetColumnTop(form) : 0;
}

// Searches in order and returns the first list holding the form. Adding or erasing table lists
// invalidates the pointer.
SFormGroupTableList* CGUIFormGroupModel::FindTableList(int form)
{
    for (SFormGroupTableList& list : m_tableLists) {
        if (list.Contains(form))
            return &list;
    }
    return nullptr;
}

const SFormGroupTableList* CGUIFormGroupModel::FindTableList(int form) const
{
    // Shares the search loop above. Casting the const away is sound because that loop changes
    // nothing, and the result is const again.
    return const_cast<CGUIFormGroupModel*>(this)->FindTableList(form);
}

// The flags belong to the table list, so setting them through one form snaps all the forms that
// stand with it.
void CGUIFormGroupModel::SetScreenSnapOf(int form, bool top, bool bottom, bool left, bool right)
{
    if (SFormGroupTableList* list = FindTableList(form))
        list->SetScreenSnap(top, bottom, left, right);
}

bool CGUIFormGroupModel::IsSnappedTop(int form) const
{
    const SFormGroupTableList* list = FindTableList(form);
    return list && list->snapTop;
}

bool CGUIFormGroupModel::IsSnappedBottom(int form) const
{
    const SFormGroupTableList* list = FindTableList(form);
    return list && list->snapBottom;
}

bool CGUIFormGroupModel::IsSnappedLeft(int form) const
{
    const SFormGroupTableList* list = FindTableList(form);
    return list && list->snapLeft;
}

bool CGUIFormGroupModel::IsSnappedRight(int form) const
{
    const SFormGroupTableList* list = FindTableList(form);
    return list && list->snapRight;
}

// Writes counts before their items, level by level, in the order Load reads them; a change to one
// needs the same change in the other.
bool CGUIFormGroupModel::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(int(m_tableLists.size()));
    for (const SFormGroupTableList& list : m_tableLists) {
        // The order top, bottom, left, right is part of the record.
        for (bool flag : {list.snapTop, list.snapBottom, list.snapLeft, list.snapRight})
            maker.WriteBool(flag);
        maker.WriteInt32(int(list.verticalLists.size()));
        for (const SColumn& column : list.verticalLists) {
            maker.WriteInt32(int(column.size()));
            for (std::int32_t form : column)
                maker.WriteInt32(form);
        }
    }
    return true;
}

bool CGUIFormGroupModel::Load(fileimage::CFileImageAnalyser& reader)
{
    // A table list takes at least its four flags and its count, a vertical
    // list its count and a form its number.
    std::int32_t count = 0;
    if (!ReadCount(reader, 8, count))
        return false;
    // Existing table lists are reused by the resize, so the flags, column counts and form numbers
    // below are all overwritten.
    m_tableLists.resize(std::size_t(count));
    for (SFormGroupTableList& list : m_tableLists) {
        if (!reader.ReadBool(list.snapTop) || !reader.ReadBool(list.snapBottom) || !reader.ReadBool(list.snapLeft) ||
            !reader.ReadBool(list.snapRight))
            return false;
        std::int32_t columns = 0;
        if (!ReadCount(reader, 4, columns))
            return false;
        list.verticalLists.resize(std::size_t(columns));
        for (SColumn& column : list.verticalLists) {
            std::int32_t forms = 0;
            // The limit is checked anew at each level against the bytes then left, before any
            // memory is taken for the items.
            if (!ReadCount(reader, 4, forms))
                return false;
            column.resize(std::size_t(forms));
            for (std::int32_t& form : column) {
                if (!reader.ReadInt32(form))
                    return false;
            }
        }
    }
    return true;
}

bool CGUIFormGroupModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter lines(indent, out);
    lines.Int(kKeyTableListCount, int(m_tableLists.size()));
    // Each level is indented by one more "*\t", which puts a table list's lines under its heading
    // and the form numbers under the column's.
    const std::string listIndent = indent + "*\t";
    const std::string columnIndent = listIndent + "*\t";
    for (std::size_t i = 0; i < m_tableLists.size(); ++i) {
        const SFormGroupTableList& list = m_tableLists[i];
        lines.Append(kKeyTableList + std::to_string(i));
        CEXLineWriter listLines(listIndent, out);
        // The flags are written as 0 or 1 in the order top, bottom, left, right, by which ReadEX
        // picks them out again.
        listLines.Line(kKeyScreenSnap, FormatString("[%d, %d, %d, %d]", int(list.snapTop), int(list.snapBottom),
                                                    int(list.snapLeft), int(list.snapRight)));
        listLines.Int(kKeyVerticalListCount, int(list.verticalLists.size()));
        for (std::size_t j = 0; j < list.verticalLists.size(); ++j) {
            listLines.Append(kKeyVerticalList + std::to_string(j));
            std::string numbers;
            for (std::int32_t form : list.verticalLists[j])
                numbers += std::to_string(form) + ", ";
            CEXLineWriter(columnIndent, out).Line(kKeyFormNumbers, "[" + numbers + "]");
        }
    }
    return true;
}

bool CGUIFormGroupModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    // A count asks for sub-trees; it never makes more than the node has.
    const auto count = [](const common::CEXTreeReader& at, const char* key) {
        // The upper limit is raised to at least 0, as clamp needs its bounds in order. A stated
        // count of 5 on a node with 2 sub-trees gives 2, a negative one gives 0.
        return std::clamp(at.GetInt(key, 0), 0, std::max(at.GetTreeCount(), 0));
    };
    m_tableLists.resize(std::size_t(count(tree, kKeyTableListCount)));
    for (std::size_t i = 0; i < m_tableLists.size(); ++i) {
        SFormGroupTableList& list = m_tableLists[i];
        // Sub-trees are found by name and index, counted from 0 as WriteEX writes them, so their
        // order in the node does not matter here.
        const common::CEXTreeReader sub(tree.GetTree(kKeyTableList + std::to_string(i)));
        const common::CEXArrayReader snap(sub.GetArray(kKeyScreenSnap));
        // Only the value 1 sets a flag; a missing entry takes the default 0 and clears it.
        list.snapTop = snap.GetInt(0, 0) == 1;
        list.snapBottom = snap.GetInt(1, 0) == 1;
        list.snapLeft = snap.GetInt(2, 0) == 1;
        list.snapRight = snap.GetInt(3, 0) == 1;
        list.verticalLists.resize(std::size_t(count(sub, kKeyVerticalListCount)));
        for (std::size_t j = 0; j < list.verticalLists.size(); ++j) {
            SColumn& column = list.verticalLists[j];
            // The resizes above may keep columns from before, and the numbers are appended, so old
            // ones have to go first.
            column.clear();
            const common::CEXTreeReader columnTree(sub.GetTree(kKeyVerticalList + std::to_string(j)));
            const common::CEXArrayReader numbers(columnTree.GetArray(kKeyFormNumbers));
            for (int k = 0; k < numbers.GetCount(); ++k)
                column.push_back(numbers.GetInt(k, 0));
        }
    }
    return true;
}

} // namespace partsengine
