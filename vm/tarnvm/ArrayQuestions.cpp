/*
 * Answers the less-than, equality, three-way and callback questions that ordering and searching
 * code asks about elements of a script array by index. The base constructor classifies the array's
 * type code once, and the later questions branch on that stored kind while reading the elements
 * afresh. Reads of numbers and text check the range first and then the pointer they get, so a
 * shrunken array ends in a report and a neutral answer. Callback questions have two routes:
 * element words handed straight to the machine, or values passed through the callback's Call when
 * the direct route declines.
 */
#include "vm/tarnvm/ArrayQuestions.h"

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"
#include "vm/tarnvm/PageMachine.h"
#include "vm/tarnvm/PageTable.h"
#include "vm/tarnvm/StringPage.h"

#include <array>
#include <cstring>
#include <span>
#include <type_traits>

namespace tarnvm {

namespace {

using arraykind::EKind;

bool IsValueKind(EKind kind)
{
    return kind == EKind::IntLike || kind == EKind::Float || kind == EKind::String;
}

bool IsCallbackKind(EKind kind)
{
    // Wider than the value kinds because a callback can receive a page number, or a page and slot,
    // where a direct comparison has no value to order.
    return IsValueKind(kind) || kind == EKind::Struct || kind == EKind::PageRef || kind == EKind::PairRef;
}

template <class T>
int Sign(T a, T b)
{
    // Comparing instead of subtracting avoids overflow: for the smallest int against 1 this gives
    // -1. A NaN on either side fails both tests and gives 0.
    return a < b ? -1 : b < a ? 1 : 0;
}

int TextSign(const char* a, const char* b)
{
    // strcmp promises just the sign of its result, so the size is reduced to -1, 0 or 1.
    const int difference = std::strcmp(a, b);
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

} // namespace

// The initialisers depend on the members' declaration order: the type gives the kind, and the kind
// gives m_supported. Reordering the fields in the class would read them before they are set.
CElementQuestion::CElementQuestion(IVMArray& array, bool (*accepts)(EKind), bool (*report)(std::int32_t))
    : m_array(array), m_type(array.GetType()), m_kind(arraykind::Of(m_type)), m_supported(accepts(m_kind))
{
    if (!m_supported)
        report(m_type);
}

bool CElementQuestion::Exists(int index) const
{
    // Checked here so that a vanished element is told once, in the
    // library's words.
    return (index >= 0 && index < m_array.GetCount()) || arraymessage::ElementMissing();
}

template <class T>
bool CElementQuestion::ReadValue(int index, T& out) const
{
    if (!Exists(index))
        return false;
    const T* element;
    // The choice must be made at compile time, since an int pointer does not convert to a float
    // pointer and both branches would otherwise have to compile for each T.
    if constexpr (std::is_same_v<T, float>)
        element = m_array.GetFloatPtr(index);
    else
        element = m_array.GetIntPtr(index);
    if (!element)
        return arraymessage::ElementMissing();
    out = *element;
    return true;
}

bool CElementQuestion::ReadInt(int index, int& out) const
{
    return ReadValue(index, out);
}

bool CElementQuestion::ReadFloat(int index, float& out) const
{
    return ReadValue(index, out);
}

// Hands out the pointer the string returned, not a copy, so use it before anything can change the
// array. A null text reads as empty, which keeps strcmp valid.
bool CElementQuestion::ReadText(int index, const char*& out) const
{
    if (!Exists(index))
        return false;
    IString* element = m_array.GetString(index);
    if (!element)
        return arraymessage::ElementMissing();
    const char* text = element->Get();
    out = text ? text : "";
    return true;
}

CNaturalQuestion::CNaturalQuestion(IVMArray& array, EUse use)
    : CElementQuestion(array, IsValueKind, use == EUse::Order ? arraymessage::CannotSort : arraymessage::CannotCompare)
{
}

// A missing element makes Less(i, j) and Less(j, i) both false, so a sort sees the two as
// equivalent. The && stops at the first failed read, so one question reports at most one missing
// element.
bool CNaturalQuestion::Less(int i, int j) const
{
    if (!m_supported)
        return false;
    switch (m_kind) {
    case EKind::IntLike: {
        int a = 0;
        int b = 0;
        return ReadInt(i, a) && ReadInt(j, b) && a < b;
    }
    case EKind::Float: {
        float a = 0.0f;
        float b = 0.0f;
        return ReadFloat(i, a) && ReadFloat(j, b) && a < b;
    }
    default: {
        const char* a = "";
        const char* b = "";
        return ReadText(i, a) && ReadText(j, b) && std::strcmp(a, b) < 0;
    }
    }
}

bool CNaturalQuestion::Equal(int i, int j) const
{
    if (!m_supported)
        return false;
    switch (m_kind) {
    case EKind::IntLike: {
        int a = 0;
        int b = 0;
        if (!ReadInt(i, a) || !ReadInt(j, b))
            return false;
        return m_type == typecode::Bool ? (a != 0) == (b != 0) : a == b;
    }
    case EKind::Float: {
        float a = 0.0f;
        float b = 0.0f;
        // Plain float equality: NaN equals nothing, itself included, while 0.0 and -0.0 are equal.
        return ReadFloat(i, a) && ReadFloat(j, b) && a == b;
    }
    default: {
        const char* a = "";
        const char* b = "";
        return ReadText(i, a) && ReadText(j, b) && std::strcmp(a, b) == 0;
    }
    }
}

CValueQuestion::CValueQuestion(IVMArray& array, const CHLLArg& value)
    : CElementQuestion(array, IsValueKind, arraymessage::CannotSearch)
{
    if (!m_supported)
        return;
    switch (m_kind) {
    case EKind::IntLike:
        if (m_type == typecode::Bool)
            m_bool = value.GetBool();
        else
            m_int = value.GetInt();
        break;
    case EKind::Float:
        m_float = value.GetFloat();
        break;
    default:
        // m_text is a std::string, so the search text is the question's own copy.
        m_text = value.GetString();
        break;
    }
}

bool CValueQuestion::Equal(int index) const
{
    if (!m_supported)
        return false;
    switch (m_kind) {
    case EKind::IntLike: {
        int element = 0;
        if (!ReadInt(index, element))
            return false;
        // Any nonzero element matches true: an element of 5 gives (5 != 0) == true.
        return m_type == typecode::Bool ? (element != 0) == m_bool : element == m_int;
    }
    case EKind::Float: {
        float element = 0.0f;
        return ReadFloat(index, element) && element == m_float;
    }
    default: {
        const char* element = "";
        return ReadText(index, element) && m_text == element;
    }
    }
}

// Zero also comes back for an unsupported kind or a missing element, so zero alone does not prove
// a match.
int CValueQuestion::Compare(int index) const
{
    if (!m_supported)
        return 0;
    switch (m_kind) {
    case EKind::IntLike: {
        int element = 0;
        if (!ReadInt(index, element))
            return 0;
        return Sign(element, m_type == typecode::Bool ? (m_bool ? 1 : 0) : m_int);
    }
    case EKind::Float: {
        float element = 0.0f;
        return ReadFloat(index, element) ? Sign(element, m_float) : 0;
    }
    default: {
        const char* element = "";
        return ReadText(index, element) ? TextSign(element, m_text.c_str()) : 0;
    }
    }
}

// Keeps a reference to the callback argument, which must outlive the question. m_machine is set
// after the last check and doubles as the flag for the direct route; any early return leaves it
// null.
CCallbackQuestion::CCallbackQuestion(IVMArray& array, const CHLLArg& callback, bool (*report)(std::int32_t))
    : CElementQuestion(array, IsCallbackKind, report), m_callback(callback)
{
    // A method, an element that owns a page or an array of another kind
    // always takes the general way.
    if (!m_supported || (m_kind != EKind::IntLike && m_kind != EKind::Float) ||
        callback.type != typecode::Method || callback.page >= 0)
        return;
    CPageTable* table = CPageTable::GetPublished();
    IPageMachine* machine = table ? table->GetMachine() : nullptr;
    CArrayPage* page = machine ? table->GetArrayPage(array.GetPageNumber()) : nullptr;
    // CArrayPage has several bases, so the cast gives the address of its IVMArray part before
    // comparing. This proves that the table's page is the very array asked about.
    if (!page || static_cast<IVMArray*>(page) != &array)
        return;
    const SFunction* function = machine->GetProgram().GetFunction(callback.value);
    if (!function || !hlltype::IsScalar(function->returnType.GetTypeCode()))
        return;
    m_page = page;
    m_machine = machine;
    m_function = function;
}

bool CCallbackQuestion::Ask(int index) const
{
    // Stays 0 when no callback runs, which makes the answer false. An index of -1 for j means
    // there is no second element.
    std::int32_t answer = 0;
    return Run(index, -1, false, answer) && answer != 0;
}

bool CCallbackQuestion::Ask(int i, int j) const
{
    std::int32_t answer = 0;
    return Run(i, j, false, answer) && answer != 0;
}

int CCallbackQuestion::Compare(int index) const
{
    std::int32_t answer = 0;
    return Run(index, -1, true, answer) ? answer : 0;
}

bool CCallbackQuestion::RunWords(int i, int j, bool asInt, std::int32_t& answer) const
{
    // The elements are where GetIntPtr and GetFloatPtr would find them while
    // the array keeps the shape it had when the question was made; the
    // callback may have changed it since the last question.
    const CArrayPage& page = *m_page;
    if (!page.IsAllocated() || page.GetDepth() != 0 || page.GetElementType() != m_type || page.GetSlotWidth() != 1)
        return false;
    const auto count = static_cast<unsigned>(page.GetVarCount());
    // The unsigned cast folds two tests into one: -1 becomes 4294967295 and fails the range. The
    // int count equals the element count because the slot width was just checked to be 1.
    if (static_cast<unsigned>(i) >= count || (j >= 0 && static_cast<unsigned>(j) >= count))
        return false;
    const std::int32_t* elements = page.Vars();
    // The words are copied before the call, so a callback that changes the array cannot alter its
    // own arguments. Floats travel as their raw bits.
    std::array<std::int32_t, 2> words{elements[i], j >= 0 ? elements[j] : 0};
    if (m_type == typecode::Bool) {
        words[0] = words[0] != 0;
        words[1] = words[1] != 0;
    }
    std::int32_t word = 0;
    switch (m_machine->RunWords(*m_function, words.data(), j >= 0 ? 2 : 1, word)) {
    case EWordRun::Answered: {
        // Wrapping the word with the function's return type lets GetInt and GetBool convert it as
        // they do on the general route.
        const CHLLArg result{m_function->returnType.GetTypeCode(), word, 0, 0};
        answer = asInt ? result.GetInt() : (result.GetBool() ? 1 : 0);
        return true;
    }
    case EWordRun::Failed:
        // An invalid result reads as 0 and false.
        answer = 0;
        // True although the run failed: false would make Run ask the callback again through
        // RunValues.
        return true;
    case EWordRun::Refused:
        break;
    }
    return false;
}

bool CCallbackQuestion::Run(int i, int j, bool asInt, std::int32_t& answer) const
{
    if (!m_supported)
        return false;
    // RunValues follows whenever RunWords returns false, so RunWords may do that just when the
    // callback has not run; otherwise its side effects would happen twice.
    return (m_machine && RunWords(i, j, asInt, answer)) || RunValues(i, j, asInt, answer);
}

bool CCallbackQuestion::RunValues(int i, int j, bool asInt, std::int32_t& answer) const
{
    std::array<CHLLValue, 4>& arguments = m_arguments;
    // Counts the slots filled so far, up to 4 for two page-and-slot pairs. It also bounds the
    // release below when a read fails midway.
    std::size_t count = 0;
    const auto passElement = [&](int index) {
        switch (m_kind) {
        case EKind::IntLike: {
            int element = 0;
            if (!ReadInt(index, element))
                return false;
            if (m_type == typecode::Bool)
                arguments[count++].SetBool(element != 0);
            else
                arguments[count++].SetInt(element);
            return true;
        }
        case EKind::Float: {
            float element = 0.0f;
            if (!ReadFloat(index, element))
                return false;
            arguments[count++].SetFloat(element);
            return true;
        }
        case EKind::String: {
            const char* element = "";
            if (!ReadText(index, element))
                return false;
            // The function gets a copy: what it does to its argument stays
            // out of the array.
            arguments[count++] = CHLLValue(element);
            return true;
        }
        default:
            if (!Exists(index))
                return false;
            arguments[count++].SetInt(m_array.GetPageNumberAt(index));
            if (m_kind == EKind::PairRef)
                arguments[count++].SetInt(m_array.GetRefIndexAt(index));
            return true;
        }
    };
    // If the second element is missing, the callback is skipped, but a string copied for the first
    // is still released, as count is then 1.
    bool read = passElement(i) && (j < 0 || passElement(j));
    if (read && m_callback.type == typecode::Method) {
        CHLLArg result;
        m_callback.Call(result, std::span<const CHLLValue>(arguments.data(), count));
        answer = asInt ? result.GetInt() : (result.GetBool() ? 1 : 0);
        // The answer has been taken out by now, so a result that is not a scalar can be let go.
        if (!hlltype::IsScalar(result.type))
            result.Release();
    }
    // Numbers hold nothing to let go of; the next question overwrites them.
    if (m_kind != EKind::IntLike && m_kind != EKind::Float) {
        for (std::size_t i = 0; i < count; ++i)
            arguments[i].Release();
    }
    return read;
}

} // namespace tarnvm
