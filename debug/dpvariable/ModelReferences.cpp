// The reference check and the reference search over the page heap.
#include "debug/dpvariable/Model.h"

#include "debug/dpvariable/PageKinds.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <algorithm>
#include <vector>

namespace dpvariable {

namespace {

// What a declared slot holds, for the check.
enum class ESlot { Plain, Page, Unknown };

// Sorts a declared type code for the reference check. Page means the slot's value is a page number
// to count, Plain means the value is no reference, and Unknown makes the whole check fail, so a
// type code new to the machine has to be listed here before pages that declare it can be checked.
ESlot CheckedSlot(int type)
{
    switch (type) {
    case 12: case 13: case 18: case 19: case 20: case 21: case 51: case 63: case 67: case 79: case 80: case 89:
    case 93: return ESlot::Page;
    case 0: case 10: case 11: case 47: case 82: case 92: return ESlot::Plain;
    default: return ESlot::Unknown;
    }
}

// Slots of these types may name the page searched for.
bool IsSearched(int type)
{
    // These are the Page types of CheckedSlot plus 74 and 75. A type left out here is skipped by
    // the search without an error, whereas the check stops at a type it does not know.
    switch (type) {
    case 12: case 13: case 18: case 19: case 20: case 21: case 51: case 63: case 67: case 74: case 75: case 79:
    case 80: case 89: case 93: return true;
    default: return false;
    }
}

} // namespace

// Appends the pages named by the declared slots to next, without removing repeats, because each
// slot is one reference. A false return makes CheckReferences give up.
bool CModel::FollowedDeclaredSlots(int page, int kind, std::vector<std::int32_t>& next)
{
    const int owner = DeclarationOwner(page, kind);
    const int count = DeclarationCount(kind, owner);
    if (count <= 0)
        return true;
    // Requires exactly as many slots as declarations, so every index in the loop lies within the
    // page. That is why the result of GetSlot goes untested below.
    if (GetSlotCount(page) != count)
        return false;
    for (int index = 0; index < count; ++index) {
        // An undeclared type holds nothing to follow.
        const int type = DeclaredType(kind, owner, index);
        const ESlot slot = type == -1 ? ESlot::Plain : CheckedSlot(type);
        if (slot == ESlot::Unknown)
            return false;
        int value = -1;
        GetSlot(page, index, value);
        if (slot == ESlot::Page && value != -1)
            next.push_back(value);
    }
    return true;
}

// CheckReferences passes its own pending stack as next, so this must only append to it. A page
// kind or an element type that is not handled here returns false.
bool CModel::FollowedPages(int page, std::vector<std::int32_t>& next)
{
    const int kind = m_pages->GetPageKind(page);
    switch (kind) {
    case pagekind::Global:
    case pagekind::Local:
    case pagekind::Struct: return FollowedDeclaredSlots(page, kind, next);
    case pagekind::String: return true;
    case pagekind::Array: {
        const int count = GetSlotCount(page);
        if (count <= 0)
            return true;
        // The distance between slots that hold page numbers. With two-slot elements only the first
        // slot of each pair is read: a count of 6 gives slots 0, 2 and 4.
        int step = 1;
        switch (m_pages->GetArrayElementType(page)) {
        case 10: case 11: case 47: case 92:
            // The slots of these element types are plain values at a depth below 1, so there is
            // nothing to follow. At greater depths the slots are read as page numbers, one to a
            // slot.
            if (m_pages->GetArrayDepth(page) < 1)
                return true;
            break;
        case 12: case 13: case 20: case 21: case 63: case 67: break;
        case 18: case 19: case 51: case 89: case 93: step = 2; break;
        default: return false;
        }
        // An element of -1 refers to nothing, as a variable of -1 does.
        for (int index = 0; index < count; index += step) {
            int value = -1;
            GetSlot(page, index, value);
            if (value != -1)
                next.push_back(value);
        }
        return true;
    }
    case pagekind::Delegate: {
        // Only the held page is counted by the delegate, not its object.
        const int entries = std::max(GetSlotCount(page), 0) / 3;
        for (int entry = 0; entry < entries; ++entry) {
            int held = -1;
            GetSlot(page, entry * 3 + 2, held);
            if (held != -1)
                next.push_back(held);
        }
        return true;
    }
    default: return false;
    }
}

// A false result has two meanings: with mismatches listed, the counts differ; with an empty list,
// the check could not be completed.
bool CModel::CheckReferences(std::vector<SRefMismatch>& mismatches)
{
    mismatches.clear();
    if (!m_pages || !m_ainFile)
        return false;
    const int count = std::max(m_pages->GetPageCount(), 0);
    std::vector<std::int32_t> counters(static_cast<std::size_t>(count), 0);
    // The roots, then everything reached from them. A script can chain
    // pages as deep as it likes, so the walk keeps its own stack; every
    // reference adds one whatever the order, and a page is walked on its
    // first visit only.
    std::vector<std::int32_t> pending;
    pending.push_back(m_pages->GetGlobalPageNumber());
    for (int position = 0; position < m_pages->GetLocalPageStackDepth(); ++position)
        pending.push_back(m_pages->GetLocalPageStackEntry(position));
    for (int position = 0; position < m_pages->GetStructPageStackDepth(); ++position)
        pending.push_back(m_pages->GetStructPageStackEntry(position));
    // Positions that name no page must go before the walk, because the range test in the loop
    // takes any negative number as a failure.
    std::erase(pending, -1);
    while (!pending.empty()) {
        const std::int32_t page = pending.back();
        pending.pop_back();
        if (page < 0 || page >= count)
            return false;
        // Counts the reference before deciding whether to walk the page. A page named by two slots
        // is popped twice and ends at 2, but its own slots are followed once, which also ends the
        // walk on pages that refer to each other in a circle.
        if (++counters[static_cast<std::size_t>(page)] > 1)
            continue;
        if (!FollowedPages(page, pending))
            return false;
    }
    // Pages the walk never reached keep a counter of 0, so a circle of pages that hold only each
    // other is listed here when their stored counts are not 0. Page numbers of kind -1 are not in
    // use and are skipped.
    for (int page = 0; page < count; ++page) {
        const std::int32_t counted = counters[static_cast<std::size_t>(page)];
        if (m_pages->GetPageKind(page) != -1 && m_pages->GetPageRefCount(page) != counted)
            mismatches.push_back({page, counted});
    }
    return mismatches.empty();
}

// Appends each slot of one page that holds the target. False means a declaration, slot or name was
// missing and ends the whole search, leaving the earlier finds in the list.
bool CModel::FindIn(std::vector<CRefPageInfo>& found, int page, int kind, int target)
{
    // All slots of an array share one element type, so a single test decides for the page, and the
    // finds carry the array's type text with no name.
    if (kind == pagekind::Array) {
        const int type = GetArrayElementTypeCode(page);
        if (!IsSearched(type))
            return true;
        const int count = std::max(GetSlotCount(page), 0);
        for (int slot = 0; slot < count; ++slot) {
            int value = -1;
            if (GetSlot(page, slot, value) && value == target)
                found.emplace_back(pagekind::Array, page, slot, GetArrayTypeText(page, false), "");
        }
        return true;
    }
    const int owner = DeclarationOwner(page, kind);
    const int count = DeclarationCount(kind, owner);
    for (int index = 0; index < count; ++index) {
        const int type = DeclaredType(kind, owner, index);
        if (type == -1)
            return false;
        if (!IsSearched(type))
            continue;
        int value = -1;
        if (!GetSlot(page, index, value))
            return false;
        // Names are looked up only after a match, so a missing name fails the search only if its
        // slot holds the target.
        if (value != target)
            continue;
        const char* name = DeclaredName(kind, owner, index);
        if (!name)
            return false;
        std::string ownerText;
        if (kind == pagekind::Local) {
            const char* function = m_ainFile->GetFunctionName(owner);
            if (!function)
                return false;
            ownerText = function;
        } else if (kind == pagekind::Struct) {
            ownerText = GetStructPageName(page);
        }
        found.emplace_back(kind, page, index, ownerText, name);
    }
    return true;
}

bool CModel::FindReferences(std::vector<CRefPageInfo>& found, int page)
{
    found.clear();
    if (!m_pages || !m_ainFile)
        return false;
    const int count = m_pages->GetPageCount();
    for (int holder = 0; holder < count; ++holder) {
        const int kind = m_pages->GetPageKind(holder);
        if ((kind == pagekind::Global || kind == pagekind::Local || kind == pagekind::Array || kind == pagekind::Struct) &&
            !FindIn(found, holder, kind, page))
            return false;
    }
    // A struct stack entry is not a slot of any page, so the find names the struct page itself
    // with slot 0 and no entry name. A page stacked twice is found twice.
    for (int position = 0; position < m_pages->GetStructPageStackDepth(); ++position) {
        if (m_pages->GetStructPageStackEntry(position) == page)
            found.emplace_back(pagekind::Struct, page, 0, GetStructPageName(page), "");
    }
    return true;
}

} // namespace dpvariable
