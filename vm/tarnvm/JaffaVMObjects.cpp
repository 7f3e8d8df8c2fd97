/*
 * Carries out the script instructions that branch on a value or text, call message functions,
 * check assertions, create struct objects and convert an object to another struct type. The
 * handlers read their operands from the code before touching the stack, then take their inputs
 * from it with PopWord or PopWords. Tables and functions come from m_program, while strings and
 * objects are page numbers looked up in m_pages. Bad input ends in ReportError or
 * ReportNamedError, which return false.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/MessageFunctions.h"
#include "vm/tarnvm/VMMessages.h"

#include <algorithm>
#include <array>

namespace tarnvm {

namespace {

constexpr std::int32_t kIntCases = 2;
constexpr int kAnswerOk = 1;

// "【 " and " 】"
constexpr const char kOpenBracket[] = "\x81\x79 ";
constexpr const char kCloseBracket[] = " \x81\x7A";

// Gives an empty string for a page whose text is null, so the result can go straight into a
// std::string.
const char* TextOf(const CStringPage& page)
{
    const char* text = page.Text();
    return text ? text : "";
}

} // namespace

bool CJaffaVM::ExecSwitch()
{
    const std::int32_t number = ReadOperand();
    std::int32_t value = 0;
    if (!PopWord(value, "CMD_SWITCH"))
        return false;
    const auto& switches = m_program.Switches();
    if (number < 0 || static_cast<std::size_t>(number) >= switches.size())
        return ReportError(msg::kSwitchTable);
    const SSwitch& table = switches[static_cast<std::size_t>(number)];
    // A table of another case type jumps nowhere: the value is already popped and execution goes
    // on behind the instruction.
    if (table.caseType != kIntCases)
        return true;
    const auto found = table.values.find(value);
    if (found != table.values.end())
        return CheckedJump(found->second, "CMD_SWITCH");
    // A default address of -1 means there is no default, which is not an error. Any other address
    // must lie inside the code.
    return table.defaultAddress == -1 || CheckedJump(table.defaultAddress, "CMD_SWITCH");
}

bool CJaffaVM::ExecStrSwitch()
{
    const std::int32_t number = ReadOperand();
    std::int32_t page = -1;
    if (!PopWord(page, "STRSWITCH"))
        return false;
    const auto& switches = m_program.Switches();
    if (number < 0 || static_cast<std::size_t>(number) >= switches.size())
        return ReportError(msg::kStrSwitchTable);
    const CStringPage* text = m_pages.GetStringPage(page);
    if (!text)
        return ReportError(msg::kStrSwitchPage);
    const SSwitch& table = switches[static_cast<std::size_t>(number)];
    if (table.caseType == SSwitch::kStringCases) {
        m_leftText.assign(TextOf(*text));
        const auto found = table.strings.find(m_leftText);
        // With cases "a" to 100 and "b" to 200 and a default of -1, the text "b" jumps to 200,
        // while "c" gives -1 and falls through to the next instruction.
        const std::int32_t target = found != table.strings.end() ? found->second : table.defaultAddress;
        if (target != -1 && !CheckedJump(target, "STRSWITCH"))
            return false;
    }
    // The text was a temporary.
    if (!m_pages.Release(page))
        return ReportError(msg::kStrSwitchRelease);
    return true;
}

// The function's result is released here, not pushed, so this handler leaves no value of its own
// on the stack.
bool CJaffaVM::ExecMsgCall()
{
    const std::int32_t number = ReadOperand();
    CHLLArg result;
    CallMessageFunction(*this, result, number, m_program.GetMessageCount(), m_program.GetMessage(number));
    result.Release();
    return true;
}

bool CJaffaVM::ExecAssert()
{
    std::array<std::int32_t, 4> words{}; // condition, detail, location, line
    // Filled from the back because the last word pushed comes off first: the line number is on top
    // and the condition lowest.
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (!PopWord(*word, "ASSERT"))
            return false;
    }
    const auto [condition, detailPage, locationPage, line] = words;
    const CStringPage* location = m_pages.GetStringPage(locationPage);
    if (!location)
        return ReportError(FormatString(msg::kAssertPage, locationPage));
    const CStringPage* detail = m_pages.GetStringPage(detailPage);
    if (!detail)
        return ReportError(FormatString(msg::kAssertPage, detailPage));

    // The question copies both texts, so it must be complete before their pages are released. It
    // is built even when the condition holds, since a passing assertion has to give back the same
    // two pages.
    std::string question = kOpenBracket;
    question += TextOf(*location);
    question += FormatString("(%d)", line);
    question += kCloseBracket;
    question += "\n\n";
    if (IsDebugMode()) {
        question += TextOf(*detail);
        question += "\n\n";
    }
    question += msg::kAssertContinue;

    // Both texts were temporaries.
    if (!m_pages.Release(locationPage) || !m_pages.Release(detailPage))
        return ReportError(msg::kAssertRelease);
    if (condition != 0)
        return true;
    if (usernotice::ErrorOkCancel(question) != kAnswerOk) {
        StopExecution();
        // Only the first stop is recorded; without a display this also asks the program to shut
        // down.
        OnStoppedByError(question);
    }
    return true;
}

// A negative constructor number leaves the whole creation to NewStructPage. Otherwise the page is
// made first, then the constructor's arguments are popped and its call is set up.
bool CJaffaVM::ExecNew()
{
    const std::int32_t structNumber = ReadOperand();
    const std::int32_t constructor = ReadOperand();
    if (constructor < 0) {
        const std::int32_t page = m_pages.NewStructPage(structNumber, true);
        if (page == -1)
            return ReportNamedError("NEW", FormatString(msg::kNewStruct, structNumber));
        return PushWord(page, "NEW");
    }
    const std::int32_t page = m_pages.NewStructPageNoConstructor(structNumber);
    if (page == -1)
        return ReportNamedError("NEW", FormatString(msg::kNewStructForConstructor, structNumber, constructor));
    const SFunction* function = m_program.GetFunction(constructor);
    if (!function) {
        // No stack word names the new page yet, so it is given back before leaving.
        m_pages.Release(page);
        return ReportError(FormatString(msg::kNewFunctionMissing, constructor));
    }
    ArgumentWords words;
    if (!PopWords(function->argumentCount, words.data(), "NEW")) {
        m_pages.Release(page);
        return false;
    }
    if (!StartMethodCall(*function, page, words.data(), GetCurrentLocalPage()))
        return ReportNamedError("NEW", msg::kNewConstructor);
    // The constructor runs next, and returns to find the new object on top.
    return PushWord(page, "NEW");
}

// Replaces an object's page number with three words, the status on top: 0 for a match, -1 for
// none. For struct 7, an object of struct 7 gives page, 0, 0; one of another struct whose record
// pairs 7 with 12 gives page, 12, 0; anything else gives -1, 0, -1. A negative page counts as no
// match, not as an error.
bool CJaffaVM::ExecAs()
{
    const std::int32_t structNumber = ReadOperand();
    std::int32_t page = -1;
    if (!PopWord(page, "AS"))
        return false;
    std::array<std::int32_t, 3> pushed{-1, 0, -1}; // page or -1, the pair's value, status
    if (page >= 0) {
        const CStructPage* object = m_pages.GetStructPage(page);
        if (!object)
            return ReportNamedError("AS", FormatString(msg::kPageFetch, page));
        const SStruct* record = object->GetRecord();
        if (!record)
            return ReportNamedError("AS", FormatString(msg::kAsStructRecord, page));
        if (object->GetStructIndex() == structNumber) {
            pushed = {page, 0, 0};
        } else {
            const auto found = std::find_if(record->pairs.begin(), record->pairs.end(),
                                            [structNumber](const auto& pair) { return pair.first == structNumber; });
            if (found != record->pairs.end())
                pushed = {page, found->second, 0};
        }
    }
    for (const std::int32_t word : pushed) {
        if (!PushWord(word, "AS"))
            return false;
    }
    return true;
}

} // namespace tarnvm
