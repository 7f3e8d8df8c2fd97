/*
 * Runs the string instructions: pushing constants, joining, assigning, comparing, formatting, and
 * reading or writing one character. A string travels on the stack as a page number. TakeString
 * consumes such an operand, copying its text out and releasing its page, whereas operands popped
 * with PopWord keep their page and its reference. m_leftText and m_rightText are scratch members
 * shared by these handlers, so a text in them lasts only until the next handler fills them.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "foundation/formatter/FormatString.h"
#include "vm/tarnvm/Instructions.h"
#include "vm/tarnvm/Operators.h"
#include "vm/tarnvm/SModFormatter.h"
#include "vm/tarnvm/VMMessages.h"

#include <string_view>

namespace tarnvm {

namespace {

// S_MOD's own codes for the kind of its value.
namespace smodtype {
constexpr std::int32_t Int = 2;
constexpr std::int32_t Float = 3;
constexpr std::int32_t String = 4;
constexpr std::int32_t Bool = 48;
} // namespace smodtype

// Turns a null text into an empty one, so callers can assign from the result or pass it on without
// a test.
const char* TextOf(const CStringPage& page)
{
    const char* text = page.Text();
    return text ? text : "";
}

} // namespace

bool CJaffaVM::TakeString(std::string& text, const char* instruction)
{
    std::int32_t page = -1;
    if (!PopWord(page, instruction))
        return false;
    const CStringPage* found = m_pages.GetStringPage(page);
    if (!found)
        return ReportNamedError(instruction, FormatString(msg::kStringPageFetch, page));
    // The text has to be copied before Release, which may end the page that holds it.
    text.assign(TextOf(*found));
    if (!m_pages.Release(page))
        return ReportNamedError(instruction, msg::kStringPageRelease);
    return true;
}

// Works on m_rightText, so the caller must have filled it with TakeString first.
bool CJaffaVM::AppendTaken(CStringPage& target)
{
    return target.Append(m_rightText);
}

bool CJaffaVM::ExecSPush()
{
    const std::int32_t number = ReadOperand();
    const char* text = m_program.GetString(number);
    if (!text)
        return ReportError(FormatString(msg::kSPushMissing, number));
    const std::int32_t page = m_pages.NewStringPage(text);
    // A negative page number means that no page could be made; the same test guards S_PLUSA2 and
    // S_MOD.
    if (page < 0)
        return ReportError(msg::kSPushFailed);
    return PushWord(page, "S_PUSH");
}

// Joins in place: the left page grows and its own number is pushed again, while the right page is
// released. With "ab" in page 7 and "cd" on top, page 7 becomes "abcd" and 7 is pushed.
bool CJaffaVM::ExecSAdd()
{
    std::int32_t left = -1;
    if (!TakeString(m_rightText, "S_ADD") || !PopWord(left, "S_ADD"))
        return false;
    CStringPage* target = m_pages.GetStringPage(left);
    if (!target)
        return ReportError(msg::kSAddPage);
    if (!AppendTaken(*target))
        return ReportError(msg::kSAddAssign);
    return PushWord(left, "S_ADD");
}

// The source lies on top and the target below. Neither page is released, and the source number
// goes back on the stack as the value of the assignment.
bool CJaffaVM::ExecSAssign()
{
    std::int32_t source = -1;
    std::int32_t target = -1;
    if (!PopWord(source, "S_ASSIGN") || !PopWord(target, "S_ASSIGN"))
        return false;
    const CStringPage* from = m_pages.GetStringPage(source);
    if (!from)
        return ReportError(msg::kSAssignSource);
    CStringPage* to = m_pages.GetStringPage(target);
    if (!to)
        return ReportError(FormatString(msg::kSAssignTarget, target));
    // Copied out first: the target may be the source.
    m_leftText.assign(TextOf(*from));
    if (!to->Assign(m_leftText.c_str()))
        return ReportNamedError("S_ASSIGN", msg::kStringAlloc);
    return PushWord(source, "S_ASSIGN");
}

bool CJaffaVM::ExecSPlusA2()
{
    std::int32_t target = -1;
    if (!TakeString(m_rightText, "S_PLUSA2") || !PopWord(target, "S_PLUSA2"))
        return false;
    CStringPage* variable = m_pages.GetStringPage(target);
    if (!variable)
        return ReportNamedError("S_PLUSA2", FormatString(msg::kPageNumberFetch, target));
    if (!AppendTaken(*variable))
        return ReportNamedError("S_PLUSA2", msg::kStringAlloc);
    // Unlike S_ADD, the result is a page of its own. The variable keeps its page, and releasing
    // the result later does not take a reference away from the variable.
    const std::int32_t copy = m_pages.NewStringPage(TextOf(*variable));
    if (copy < 0)
        return ReportNamedError("S_PLUSA2", msg::kTemporaryString);
    return PushWord(copy, "S_PLUSA2");
}

// The right operand is on top, so it is taken first. Both pages are released before the
// comparison, which works on the copied texts.
bool CJaffaVM::ExecSCompare(int opcode)
{
    // The lookup result is used without a test, so the opcode must be one that FindInstruction
    // knows.
    const char* name = FindInstruction(opcode)->name.data();
    if (!TakeString(m_rightText, name) || !TakeString(m_leftText, name))
        return false;
    // Byte by byte as unsigned values; a prefix sorts first.
    const int order = std::string_view(m_leftText).compare(m_rightText);
    bool holds = false;
    switch (opcode) {
    case S_EQUALE:
        holds = order == 0;
        break;
    case S_NOTE:
        holds = order != 0;
        break;
    case S_LT:
        holds = order < 0;
        break;
    case S_GT:
        holds = order > 0;
        break;
    case S_LTE:
        holds = order <= 0;
        break;
    default:
        // Reached by every opcode without a case above, so a new comparison needs its own case or
        // it will act as greater-or-equal.
        holds = order >= 0;
        break;
    }
    return PushWord(holds ? 1 : 0, name);
}

// The operand tells how to read the value on top of the stack; the format string lies below it in
// every case.
bool CJaffaVM::ExecSMod()
{
    const std::int32_t type = ReadOperand();
    SSModArgument argument;
    std::int32_t value = 0;
    switch (type) {
    case smodtype::Int:
    case smodtype::Bool:
        if (!PopWord(value, "S_MOD") || !TakeString(m_leftText, "S_MOD"))
            return false;
        // The argument's kind is left at its default here, and Int and Bool are formatted alike.
        argument.intValue = value;
        break;
    case smodtype::Float:
        if (!PopWord(value, "S_MOD") || !TakeString(m_leftText, "S_MOD"))
            return false;
        argument.kind = SSModArgument::EKind::Float;
        argument.floatValue = ops::AsFloat(value);
        break;
    case smodtype::String:
        // A string value is itself a page, so it is taken and released just as the format string
        // is.
        if (!TakeString(m_rightText, "S_MOD") || !TakeString(m_leftText, "S_MOD"))
            return false;
        argument.kind = SSModArgument::EKind::String;
        argument.text = m_rightText;
        break;
    default:
        // An unknown type is reported before anything has been popped.
        return ReportNamedError("S_MOD", msg::kSModType);
    }
    const std::int32_t page = m_pages.NewStringPage(FormatSMod(m_leftText, argument).c_str());
    if (page < 0)
        return ReportNamedError("S_MOD", msg::kSModPage);
    return PushWord(page, "S_MOD");
}

bool CJaffaVM::ExecCRef()
{
    std::int32_t index = 0;
    std::int32_t page = -1;
    if (!PopWord(index, "C_REF") || !PopWord(page, "C_REF"))
        return false;
    const CStringPage* text = m_pages.GetStringPage(page);
    if (!text)
        return ReportError(FormatString(msg::kPageError, "C_REF"));
    // The index is not checked here; what an index outside the text gives is up to GetChar. The
    // string's page is not released.
    return PushWord(text->GetChar(index), "C_REF");
}

bool CJaffaVM::ExecCAssign()
{
    std::int32_t character = 0;
    std::int32_t index = 0;
    std::int32_t page = -1;
    if (!PopWord(character, "C_ASSIGN") || !PopWord(index, "C_ASSIGN") || !PopWord(page, "C_ASSIGN"))
        return false;
    CStringPage* text = m_pages.GetStringPage(page);
    if (!text)
        return ReportError(FormatString(msg::kPageError, "C_ASSIGN"));
    // SetChar takes the character before the index, the reverse of the order in which they lie on
    // the stack.
    if (!text->SetChar(character, index))
        return ReportNamedError("C_ASSIGN", msg::kCopyString);
    // The character is pushed back as the value of the assignment.
    return PushWord(character, "C_ASSIGN");
}

} // namespace tarnvm
