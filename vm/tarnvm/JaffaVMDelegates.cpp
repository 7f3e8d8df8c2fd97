#include "vm/tarnvm/JaffaVM.h"

#include "foundation/formatter/FormatString.h"
#include "vm/tarnvm/Instructions.h"
#include "vm/tarnvm/VMMessages.h"

#include <algorithm>
#include <array>

namespace tarnvm {

namespace {

using Words = CJaffaVM::ArgumentWords;

// How the words of a value of a type move between the stack and a call.
enum class EWords {
    None,        // no value
    Plain,       // one word of its own
    OwnedPage,   // one page word the value holds: copied deeply, released when done
    Reference,   // one page word held by someone else
    Pair,        // page and slot index, held by someone else
    Unsupported,
};

EWords WordsOf(std::int32_t type)
{
    switch (type) {
    case typecode::Slot:
        return EWords::None;
    case typecode::Int:
    case typecode::Float:
    case typecode::Bool:
    case typecode::Enum:
        return EWords::Plain;
    case typecode::String:
    case typecode::Struct:
    case typecode::Delegate:
    case typecode::Array:
        return EWords::OwnedPage;
    case typecode::RefString:
    case typecode::RefStruct:
    case typecode::RefDelegate:
    case typecode::RefArray:
        return EWords::Reference;
    default:
        return slottype::IsTwoSlotReference(type) ? EWords::Pair : EWords::Unsupported;
    }
}

// The words of an argument slot: the hidden second slot of a pair is a
// plain word of its own.
EWords SlotWordsOf(std::int32_t type)
{
    return type == typecode::Slot ? EWords::Plain : WordsOf(type);
}

int WordCount(EWords words)
{
    switch (words) {
    case EWords::None:
        return 0;
    case EWords::Pair:
        return 2;
    default:
        return 1;
    }
}

// A delegate's value between its entries: the last return value.
struct SReturnValue {
    std::array<std::int32_t, 2> words{};
    int count = 0;
};

const SFunction* FindDelegateType(const CAinFile& program, std::int32_t number)
{
    const auto& types = program.Delegates();
    return number >= 0 && static_cast<std::size_t>(number) < types.size() ? &types[static_cast<std::size_t>(number)]
                                                                           : nullptr;
}

// The type of argument slot i; a slot without a record cannot be moved.
EWords ArgumentSlot(const SFunction& type, int i)
{
    if (static_cast<std::size_t>(i) >= type.variables.size())
        return EWords::Unsupported;
    return SlotWordsOf(type.variables[static_cast<std::size_t>(i)].type.GetTypeCode());
}

// Releases the pages the first `count` argument words hold; a page word of
// -1 holds nothing.
bool ReleaseArgumentPages(CPageTable& pages, const SFunction& type, const std::int32_t* words, int count)
{
    bool released = true;
    for (int i = 0; i < count; ++i) {
        const EWords kind = ArgumentSlot(type, i);
        if (kind == EWords::Unsupported)
            released = false;
        else if (kind == EWords::OwnedPage && words[i] != -1 && !pages.Release(words[i]))
            released = false;
    }
    return released;
}

bool CopyArgumentPages(CPageTable& pages, const SFunction& type, const std::int32_t* words, std::int32_t* copies)
{
    for (int i = 0; i < type.argumentCount; ++i) {
        const EWords kind = ArgumentSlot(type, i);
        copies[i] = words[i];
        if (kind == EWords::Unsupported ||
            (kind == EWords::OwnedPage && words[i] != -1 && (copies[i] = pages.CopyPage(words[i])) == -1)) {
            // Give back the copies made so far.
            ReleaseArgumentPages(pages, type, copies, i);
            return false;
        }
    }
    return true;
}

// Whether a call of the function takes what a delegate of the type passes
// and leaves what it expects: as many argument words, each moved the same
// way (a plain word, an owned page, a reference, a pair), and a value of
// the same words. Any other callee would release or keep pages it does not
// own, or leave the stack short of the value.
bool FitsDelegateCall(const SFunction& callee, const SFunction& type)
{
    if (callee.argumentCount != type.argumentCount)
        return false;
    for (int i = 0; i < type.argumentCount; ++i) {
        if (ArgumentSlot(callee, i) != ArgumentSlot(type, i))
            return false;
    }
    return WordsOf(callee.returnType.GetTypeCode()) == WordsOf(type.returnType.GetTypeCode());
}

// Whether the function can stand in a delegate of the type: the same
// return type and the same argument types, one by one.
bool MatchesDelegateType(const CAinFile& program, std::int32_t number, const SFunction& type)
{
    const SFunction* function = program.GetFunction(number);
    if (!function || !(function->returnType == type.returnType) || function->argumentCount != type.argumentCount)
        return false;
    const auto count = static_cast<std::size_t>(std::max(type.argumentCount, 0));
    if (function->variables.size() < count || type.variables.size() < count)
        return false;
    return std::equal(type.variables.begin(), type.variables.begin() + static_cast<std::ptrdiff_t>(count),
                      function->variables.begin(),
                      [](const SVariable& a, const SVariable& b) { return a.type == b.type; });
}

} // namespace

bool CJaffaVM::ExecDgCallBegin()
{
    const std::int32_t number = ReadOperand();
    const SFunction* type = FindDelegateType(m_program, number);
    if (!type)
        return ReportNamedError("DG_CALLBEGIN", FormatString(msg::kDelegateType, number));
    const int count = type->argumentCount;
    Words arguments;
    if (!PopWords(count, arguments.data(), "DG_CALLBEGIN"))
        return false;
    std::int32_t page = -1;
    if (!PopWord(page, "DG_CALLBEGIN"))
        return false;
    CDelegatePage* delegate = m_pages.GetDelegatePage(page);
    if (!delegate)
        return ReportNamedError("DG_CALLBEGIN", FormatString(msg::kPageFetch, page));
    delegate->BeginCall();
    for (int i = 0; i < count; ++i) {
        if (!PushWord(arguments[static_cast<std::size_t>(i)], "DG_CALLBEGIN"))
            return false;
    }
    if (!PushWord(page, "DG_CALLBEGIN"))
        return false;

    // Calling a delegate with no entries gives this value.
    const std::int32_t returnType = type->returnType.GetTypeCode();
    const EWords words = WordsOf(returnType);
    if (words == EWords::None)
        return true;
    SVariable result;
    result.type = type->returnType;
    std::int32_t first = -1;
    if (words == EWords::Unsupported || !CreateInitialValue(first, result, m_pages, true))
        return ReportNamedError("DG_CALLBEGIN", msg::kDelegateDummyReturn);
    return PushWord(first, "DG_CALLBEGIN") && (words != EWords::Pair || PushWord(0, "DG_CALLBEGIN"));
}

bool CJaffaVM::ExecDgCall()
{
    const std::int32_t number = ReadOperand();
    const std::int32_t end = ReadOperand();
    const SFunction* type = FindDelegateType(m_program, number);
    if (!type)
        return ReportNamedError("DG_CALL", FormatString(msg::kDelegateType, number));

    const EWords returnWords = WordsOf(type->returnType.GetTypeCode());
    if (returnWords == EWords::Unsupported)
        return ReportNamedError("DG_CALL", msg::kDelegatePopReturn);
    SReturnValue value;
    value.count = WordCount(returnWords);
    if (!PopWords(value.count, value.words.data(), "DG_CALL"))
        return false;

    std::int32_t page = -1;
    if (!PopWord(page, "DG_CALL"))
        return false;
    CDelegatePage* delegate = m_pages.GetDelegatePage(page);
    if (!delegate)
        return ReportNamedError("DG_CALL", FormatString(msg::kPageFetch, page));
    const int count = type->argumentCount;
    Words arguments;
    if (!PopWords(count, arguments.data(), "DG_CALL"))
        return false;

    const auto pushValue = [&] {
        for (int i = 0; i < value.count; ++i) {
            if (!PushWord(value.words[static_cast<std::size_t>(i)], "DG_CALL"))
                return false;
        }
        return true;
    };

    std::int32_t object = -1;
    std::int32_t function = 0;
    std::int32_t parentPage = -1;
    if (!delegate->NextCall(object, function, parentPage)) {
        // The last entry has been called: the argument copies go, the value
        // of the call stays.
        if (!ReleaseArgumentPages(m_pages, *type, arguments.data(), count))
            return ReportNamedError("DG_CALL", msg::kDelegateReleaseArguments);
        if (!pushValue())
            return false;
        return CheckedJump(end, "DG_CALL");
    }

    // Each entry gets its own copies, so that no two entries share a page.
    Words copies;
    if (!CopyArgumentPages(m_pages, *type, arguments.data(), copies.data()))
        return ReportNamedError("DG_CALL", msg::kDelegateCopyArguments);
    for (int i = 0; i < count; ++i) {
        if (!PushWord(copies[static_cast<std::size_t>(i)], "DG_CALL"))
            return false;
    }
    if (!PushWord(page, "DG_CALL"))
        return false;

    if (function <= 0) {
        // An entry without a function (its function is gone from the
        // program): nothing is called, and nobody takes this set of copies.
        if (!ReleaseArgumentPages(m_pages, *type, arguments.data(), count))
            return ReportNamedError("DG_CALL", msg::kDelegateReleaseArguments);
        return pushValue();
    }
    if (returnWords == EWords::OwnedPage && value.words[0] != -1 && !m_pages.Release(value.words[0]))
        return ReportNamedError("DG_CALL", msg::kDelegateDropReturn);
    const SFunction* callee = m_program.GetFunction(function);
    if (!callee)
        return ReportNamedError("DG_CALL", FormatString(msg::kDelegateFunction, function));
    // The callee takes over these words, and leaves its return value on
    // top when it returns. An entry made from a function of other
    // arguments or value (only a damaged program or an image of an older
    // one can hold one) would read words that were never passed, take a
    // word for a page it may release, or leave copies nobody releases: its
    // call fails.
    if (!FitsDelegateCall(*callee, *type))
        return ReportNamedError("DG_CALL", object == -1 ? msg::kDelegateCallFunction : msg::kDelegateCallMethod);
    if (object == -1) {
        if (!StartFunctionCall(*callee, arguments.data(), parentPage))
            return ReportNamedError("DG_CALL", msg::kDelegateCallFunction);
    } else if (!StartMethodCall(*callee, object, arguments.data(), parentPage)) {
        return ReportNamedError("DG_CALL", msg::kDelegateCallMethod);
    }
    return true;
}

bool CJaffaVM::ExecDgNew()
{
    const std::int32_t page = m_pages.NewDelegatePage();
    if (page < 0)
        return ReportNamedError("DG_NEW", msg::kDelegateNew);
    return PushWord(page, "DG_NEW");
}

bool CJaffaVM::ExecDgNewFromMethod()
{
    std::int32_t function = 0;
    std::int32_t object = -1;
    if (!PopWord(function, "DG_NEW_FROM_METHOD") || !PopWord(object, "DG_NEW_FROM_METHOD"))
        return false;
    const std::int32_t page = m_pages.NewDelegatePage();
    if (page < 0)
        return ReportNamedError("DG_NEW_FROM_METHOD", msg::kDelegateNew);
    CDelegatePage* delegate = m_pages.GetDelegatePage(page);
    if (!delegate)
        return ReportNamedError("DG_NEW_FROM_METHOD", FormatString(msg::kPageFetch, page));
    if (!delegate->Set(object, function)) {
        m_pages.Release(page);
        return ReportNamedError("DG_NEW_FROM_METHOD", msg::kDelegateSetMethod);
    }
    return PushWord(page, "DG_NEW_FROM_METHOD");
}

bool CJaffaVM::ExecDgCombine(unsigned opcode)
{
    const char* name = opcode == DG_ASSIGN ? "DG_ASSIGN" : opcode == DG_PLUSA ? "DG_PLUSA" : "DG_MINUSA";
    std::int32_t source = -1;
    std::int32_t target = -1;
    if (!PopWord(source, name) || !PopWord(target, name))
        return false;
    const CDelegatePage* from = m_pages.GetDelegatePage(source);
    if (!from)
        return ReportNamedError(name, FormatString(msg::kPageFetch, source));
    CDelegatePage* to = m_pages.GetDelegatePage(target);
    if (!to)
        return ReportNamedError(name, FormatString(msg::kPageFetch, target));
    if (opcode == DG_ASSIGN) {
        // A delegate assigned to itself stays as it is.
        if (to != from && !(to->Clear() && to->AppendFrom(*from)))
            return ReportNamedError(name, msg::kDelegateCopyPage);
    } else if (opcode == DG_PLUSA) {
        if (!to->AppendFrom(*from))
            return ReportNamedError(name, msg::kDelegateAddPage);
    } else if (!to->RemoveAllOf(*from)) {
        return ReportNamedError(name, msg::kDelegateSubPage);
    }
    return PushWord(source, name);
}

bool CJaffaVM::ExecDgStrToMethod()
{
    const std::int32_t number = ReadOperand();
    if (!TakeString(m_leftText, "DG_STR_TO_METHOD"))
        return false;
    const SFunction* type = FindDelegateType(m_program, number);
    std::int32_t function = 0;
    if (type && !(m_program.FindFunctionBySignature(m_program.MakeSignature(m_leftText, *type), function) &&
                  MatchesDelegateType(m_program, function, *type)))
        function = 0;
    return PushWord(type ? function : 0, "DG_STR_TO_METHOD");
}

} // namespace tarnvm
