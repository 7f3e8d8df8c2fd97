/*
 * Drives one library entry function for a test and turns its answer into a plain value that can be
 * compared and printed. The constructor publishes the caller's own page table and the destructor
 * puts the previous one back, so callers that overlap must end in reverse order. Arguments and
 * variables are pages in that table; a call copies out what the result holds, then releases the
 * result and the arguments. Variables keep their own page reference, which is why a test can still
 * read them after the call.
 */
#include "tests/support/LibraryCaller.h"

#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <bit>

namespace testsupport {

using tarnvm::CHLLArg;
namespace typecode = tarnvm::typecode;

namespace {

constexpr std::int32_t kBadPage = 0x7FFF0000;

} // namespace

CLibraryCaller::SResult CLibraryCaller::SResult::Float(float number)
{
    // Keeps the bits of the float, as a script word does: 1.0f becomes 0x3F800000. Comparing
    // results therefore compares bits, so 0.0f and -0.0f differ.
    return {typecode::Float, std::bit_cast<std::int32_t>(number), {}, {}};
}

// GoogleTest finds this by argument-dependent lookup and uses it in the message of a failed
// comparison.
void PrintTo(const CLibraryCaller::SResult& result, std::ostream* out)
{
    *out << "type " << result.type << " value " << result.value;
    if (result.type == typecode::Float)
        *out << " (" << std::bit_cast<float>(result.value) << ")";
    if (result.type == typecode::String)
        *out << " text \"" << result.text << "\"";
    for (const std::string& text : result.texts)
        *out << " \"" << text << "\"";
}

CLibraryCaller::CLibraryCaller(tarnvm::HLLEntryFunc entry)
    : m_entry(entry), m_previous(tarnvm::CPageTable::GetPublished())
{
    tarnvm::CPageTable::Publish(&m_table);
}

CLibraryCaller::~CLibraryCaller()
{
    tarnvm::CPageTable::Publish(m_previous);
}

CLibraryCaller::SResult CLibraryCaller::Call(unsigned function, std::vector<CHLLArg> arguments)
{
    return CallEntry(m_entry, function, std::move(arguments));
}

CLibraryCaller::SResult CLibraryCaller::CallEntry(tarnvm::HLLEntryFunc entry, unsigned function,
                                                  std::vector<CHLLArg> arguments)
{
    tarnvm::CHLLValue value;
    tarnvm::CHLLValue* returned = entry(&value, function, &arguments);
    EXPECT_EQ(returned, &value);
    // A string result keeps its word here, so it equals SResult::Text only when the entry left
    // that word at 0.
    SResult result{value.type, value.value, {}, {}};
    if (value.type == typecode::String)
        result.text = TextOf(value.page);
    // An array's page number says nothing; its texts do.
    if (value.type == typecode::Array) {
        // Only string arrays have their contents copied. Arrays of other element types compare
        // equal whatever they hold.
        const tarnvm::CArrayPage* array = m_table.GetArrayPage(value.page);
        if (array && array->GetElementType() == typecode::String)
            result.texts = TextsOf(value.page);
        result.value = 0;
    }
    // Comes after the texts are copied, because releasing the result may free the page they are
    // read from.
    value.Release();
    for (CHLLArg& argument : arguments)
        argument.Release();
    return result;
}

CHLLArg CLibraryCaller::Int(std::int32_t value)
{
    return CHLLArg{typecode::Int, value, 0, 0};
}

CHLLArg CLibraryCaller::Float(float value)
{
    return CHLLArg{typecode::Float, std::bit_cast<std::int32_t>(value), 0, 0};
}

CHLLArg CLibraryCaller::Bool(bool value)
{
    return CHLLArg{typecode::Bool, value ? 1 : 0, 0, 0};
}

CHLLArg CLibraryCaller::String(std::string_view text)
{
    return CHLLArg{typecode::String, 0, NewString(text), 0};
}

// A scalar variable is an array page with one slot, so a reference to it is a page number and its
// word is slot 0.
std::int32_t CLibraryCaller::NewVariable(std::int32_t elementType, std::int32_t word)
{
    const std::int32_t page = NewArray(elementType);
    tarnvm::CArrayPage* array = m_table.GetArrayPage(page);
    EXPECT_TRUE(array->Alloc(1));
    EXPECT_TRUE(m_table.SetSlot(page, 0, word));
    return page;
}

std::int32_t CLibraryCaller::NewInt(std::int32_t value)
{
    return NewVariable(typecode::Int, value);
}

std::int32_t CLibraryCaller::NewFloat(float value)
{
    return NewVariable(typecode::Float, std::bit_cast<std::int32_t>(value));
}

std::int32_t CLibraryCaller::NewBool(bool value)
{
    return NewVariable(typecode::Bool, value ? 1 : 0);
}

std::int32_t CLibraryCaller::NewString(std::string_view text)
{
    // The view need not end in a NUL, so a std::string supplies one. Text after an embedded NUL is
    // lost.
    return m_table.NewStringPage(std::string(text).c_str());
}

std::int32_t CLibraryCaller::NewArray(std::int32_t elementType)
{
    const std::int32_t page = m_table.NewArrayPage(elementType, -1, 0);
    EXPECT_NE(m_table.GetArrayPage(page), nullptr);
    return page;
}

std::int32_t CLibraryCaller::NewStringArray(const std::vector<std::string>& texts)
{
    const std::int32_t page = NewArray(typecode::String);
    tarnvm::CArrayPage* array = m_table.GetArrayPage(page);
    EXPECT_TRUE(array->Alloc(static_cast<int>(texts.size())));
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(array->SetString(static_cast<int>(i), texts[i].c_str()));
    return page;
}

CHLLArg CLibraryCaller::Ref(std::int32_t type, std::int32_t page)
{
    // This is the reference that CallEntry gives back after the call. Without it, the call would
    // release the variable's own reference, and the test could not read the variable afterwards.
    EXPECT_TRUE(m_table.AddRef(page));
    return CHLLArg{type, 0, page, 0};
}

CHLLArg CLibraryCaller::RefInt(std::int32_t variable)
{
    return Ref(typecode::RefInt, variable);
}

CHLLArg CLibraryCaller::RefFloat(std::int32_t variable)
{
    return Ref(typecode::RefFloat, variable);
}

CHLLArg CLibraryCaller::RefBool(std::int32_t variable)
{
    return Ref(typecode::RefBool, variable);
}

CHLLArg CLibraryCaller::RefString(std::int32_t variable)
{
    return Ref(typecode::RefString, variable);
}

CHLLArg CLibraryCaller::RefArray(std::int32_t array)
{
    return Ref(typecode::RefArray, array);
}

CHLLArg CLibraryCaller::Dangling(std::int32_t referenceType)
{
    // Releasing a page that does not exist does nothing.
    return CHLLArg{referenceType, 0, kBadPage, 0};
}

std::int32_t CLibraryCaller::IntOf(std::int32_t variable) const
{
    std::int32_t word = 0;
    EXPECT_TRUE(m_table.GetSlot(variable, 0, word));
    return word;
}

float CLibraryCaller::FloatOf(std::int32_t variable) const
{
    return std::bit_cast<float>(IntOf(variable));
}

std::string CLibraryCaller::TextOf(std::int32_t variable) const
{
    const tarnvm::CStringPage* page = m_table.GetStringPage(variable);
    EXPECT_NE(page, nullptr);
    // A missing page fails the test but still yields an empty string, so the test can run on.
    return page && page->Text() ? page->Text() : "";
}

// Returns the raw words: bit patterns for floats, and page numbers for strings, which TextsOf
// looks up in turn.
std::vector<std::int32_t> CLibraryCaller::IntsOf(std::int32_t array) const
{
    std::vector<std::int32_t> words;
    const int count = m_table.GetSlotCount(array);
    for (int i = 0; i < count; ++i) {
        std::int32_t word = 0;
        EXPECT_TRUE(m_table.GetSlot(array, i, word));
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> CLibraryCaller::TextsOf(std::int32_t array) const
{
    std::vector<std::string> texts;
    for (std::int32_t page : IntsOf(array))
        texts.push_back(TextOf(page));
    return texts;
}

} // namespace testsupport
