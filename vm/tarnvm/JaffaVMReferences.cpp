/*
 * Runs the instructions that work on whole pages: copying a struct or array, swapping two slots,
 * adding or dropping a page reference, and finding a parent page. It also words the reports for
 * slot accesses that failed. Operands come off the stack through PopWord, last pushed first, and
 * name pages by number in m_pages; results go back through PushWord. A handler that hits an error
 * returns whatever the report function returns, so that value decides how the failure ends.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "foundation/formatter/FormatString.h"
#include "vm/tarnvm/VMMessages.h"

namespace tarnvm {

// Both texts are formatted with the same arguments in the same order, so a change to one message's
// placeholders has to suit the other as well.
bool CJaffaVM::ExecRefFailure(std::int32_t page, std::int32_t index)
{
    const char* text = m_pages.IsArrayPage(page) ? msg::kArrayRefOutOfRange : msg::kRefOutOfRange;
    return ReportNamedError("REF", FormatString(text, page, index, m_pages.GetSlotCount(page)));
}

bool CJaffaVM::ExecRefRefFailure(std::int32_t page, std::int32_t index)
{
    return ReportNamedError("REFREF", FormatString(msg::kRefRefOutOfRange, page, index));
}

// Takes the same array-or-not choice as ExecRefFailure, with the value that could not be stored
// placed between the index and the slot count.
bool CJaffaVM::ExecAssignFailure(std::int32_t page, std::int32_t index, std::int32_t value)
{
    const char* text = m_pages.IsArrayPage(page) ? msg::kArrayAssignOutOfRange : msg::kAssignOutOfRange;
    return ReportNamedError("ASSIGN", FormatString(text, page, index, value, m_pages.GetSlotCount(page)));
}

bool CJaffaVM::ExecRAssignFailure(std::int32_t page, std::int32_t index)
{
    return ReportNamedError("R_ASSIGN", FormatString(msg::kRAssignOutOfRange, page, index));
}

// The instruction name is the only argument of either text; the page number serves just to choose
// between them.
bool CJaffaVM::ExecSlotFailure(std::int32_t page, const char* instruction)
{
    const char* text = m_pages.IsVarListPage(page) ? msg::kVariableError : msg::kPageError;
    return ReportError(FormatString(text, instruction));
}

bool CJaffaVM::ExecPushParentPage()
{
    std::int32_t page = -1;
    if (!PopWord(page, "PUSHPARENTPAGE"))
        return false;
    const CFuncPage* local = m_pages.GetFuncPage(page);
    // A number that does not name a function page is reported here, before anything is read
    // through the pointer.
    if (!local)
        return ReportNamedError("PUSHPARENTPAGE", FormatString(msg::kPageFetch, page));
    return PushWord(local->GetParentPage(), "PUSHPARENTPAGE");
}

// One body serves structs and arrays: find is the CPageTable lookup for the page type, and copy
// does the type's own copying. The source number lies on top of the stack with the target below
// it. The source number is pushed back as the value of the assignment, so assignments can be
// chained.
template <class TPage, class Copy>
bool CJaffaVM::ExecWholeCopy(const char* instruction, TPage* (CPageTable::*find)(std::int32_t) const, Copy copy,
                             const char* failure)
{
    std::int32_t source = -1;
    std::int32_t target = -1;
    if (!PopWord(source, instruction) || !PopWord(target, instruction))
        return false;
    // The target is looked up before the source, so when both numbers are bad the report names the
    // target.
    TPage* to = (m_pages.*find)(target);
    if (!to)
        return ReportNamedError(instruction, FormatString(msg::kPageFetch, target));
    TPage* from = (m_pages.*find)(source);
    if (!from)
        return ReportNamedError(instruction, FormatString(msg::kPageFetch, source));
    if (!copy(*to, *from))
        return ReportNamedError(instruction, failure);
    return PushWord(source, instruction);
}

bool CJaffaVM::ExecStructAssign()
{
    // The lambdas hide that the struct's CopyFrom takes a pointer while the array's takes a
    // reference.
    return ExecWholeCopy("SR_ASSIGN", &CPageTable::GetStructPage,
                         [](CStructPage& to, CStructPage& from) { return to.CopyFrom(&from); }, msg::kStructCopy);
}

bool CJaffaVM::ExecArrayAssign()
{
    return ExecWholeCopy("A_ASSIGN", &CPageTable::GetArrayPage,
                         [](CArrayPage& to, CArrayPage& from) { return to.CopyFrom(from); }, msg::kArrayCopy);
}

// The stack holds page1, index1, page2, index2 from the bottom up, so the pops run backwards.
// Plain values are exchanged between the slots themselves. For strings, structs and arrays the
// slots keep their page numbers and the contents behind them are exchanged: slots holding pages 5
// and 9 still hold 5 and 9 afterwards, but page 5 now has what page 9 had.
bool CJaffaVM::ExecObjSwap()
{
    std::int32_t index2 = 0, page2 = 0, index1 = 0, page1 = 0;
    if (!PopWord(index2, "OBJSWAP") || !PopWord(page2, "OBJSWAP") || !PopWord(index1, "OBJSWAP") ||
        !PopWord(page1, "OBJSWAP"))
        return false;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    // Both slots are read before either is written, since the first write would otherwise destroy
    // a value still needed.
    if (!m_pages.GetSlot(page1, index1, value1))
        return ReportNamedError("OBJSWAP", FormatString(msg::kSwapGet, page1, index1));
    if (!m_pages.GetSlot(page2, index2, value2))
        return ReportNamedError("OBJSWAP", FormatString(msg::kSwapGet, page2, index2));

    const std::int32_t type = ReadOperand();
    switch (type) {
    case typecode::Int:
    case typecode::Float:
    case typecode::Bool:
    case typecode::Enum:
        if (!m_pages.SetSlot(page1, index1, value2))
            return ReportNamedError("OBJSWAP", FormatString(msg::kSwapSet, page1, index1));
        if (!m_pages.SetSlot(page2, index2, value1))
            return ReportNamedError("OBJSWAP", FormatString(msg::kSwapSet, page2, index2));
        return true;
    case typecode::String:
    case typecode::Struct: {
        const std::int32_t kind = type == typecode::String ? pagekind::String : pagekind::Struct;
        CPage* a = m_pages.GetPage(value1);
        CPage* b = m_pages.GetPage(value2);
        // The kind test must come before the casts to CStructPage below, which check nothing
        // themselves.
        if (!a || !b || a->GetKind() != kind || b->GetKind() != kind)
            return ReportNamedError("OBJSWAP", FormatString(msg::kSwapImages, value1, value2));
        // Members are released by their struct's member list, which must
        // describe the block it is given.
        if (kind == pagekind::Struct &&
            static_cast<CStructPage*>(a)->GetRecord() != static_cast<CStructPage*>(b)->GetRecord())
            return ReportNamedError("OBJSWAP", FormatString(msg::kSwapImages, value1, value2));
        SwapPageMemory(*a, *b);
        return true;
    }
    case typecode::Array: {
        CArrayPage* a = m_pages.GetArrayPage(value1);
        CArrayPage* b = m_pages.GetArrayPage(value2);
        if (!a || !b)
            return ReportNamedError("OBJSWAP", FormatString(msg::kSwapImages, value1, value2));
        a->SwapContents(*b);
        return true;
    }
    default:
        return ReportNamedError("OBJSWAP", msg::kSwapType);
    }
}

bool CJaffaVM::ExecSpInc()
{
    std::int32_t page = -1;
    if (!PopWord(page, "SP_INC"))
        return false;
    // The number -1 stands for no page and is passed over without a report; ExecDeletePage treats
    // it the same way.
    if (page != -1 && !m_pages.AddRef(page))
        return ReportError(FormatString(msg::kSpInc, page));
    return true;
}

bool CJaffaVM::ExecPageCopy()
{
    std::int32_t page = -1;
    if (!PopWord(page, "PAGE_COPY"))
        return false;
    // Here -1 is CopyPage's failure result. The popped page is not released, so its reference
    // stays with whoever held it.
    const std::int32_t copy = m_pages.CopyPage(page);
    if (copy == -1)
        return ReportNamedError("PAGE_COPY", FormatString(msg::kPageCopy, page));
    return PushWord(copy, "PAGE_COPY");
}

bool CJaffaVM::ExecDeletePage()
{
    std::int32_t page = -1;
    if (!PopWord(page, "DeletePage"))
        return false;
    // Gives up one reference, the counterpart of the AddRef in ExecSpInc.
    if (page != -1 && !m_pages.Release(page))
        return ReportNamedError("DeletePage", FormatString(msg::kDeletePage, page));
    return true;
}

} // namespace tarnvm
