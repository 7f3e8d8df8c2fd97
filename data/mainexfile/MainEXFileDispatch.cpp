/*
 * Answers numbered script calls on the main EX state: the number picks the operation, the argument
 * list supplies its inputs and the result is written into the caller's value. Numbers 0 to 6 act
 * on the state as a whole, such as loading files or saving the state into an int array. Numbers 7
 * to 32 read from one registered reader, which a table of argument counts helps to find before
 * ReadEntry does the work. A missing state, reader or entry does not stop a call: it gets a fixed
 * answer or the script's own default.
 */
#include "data/DataLibraries.h"
#include "data/mainexfile/MainEXFile.h"
#include "foundation/common/StringWrapper.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <climits>

namespace mainexfile {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;

constexpr unsigned kFirstReaderFunction = 7;
constexpr unsigned kFunctionCount = 33;

// What functions 7 to 32 read: the reader's id is their last argument,
// and each reads the root or one named entry of the reader.
enum class EEntry { Root, Array, Table, ArrayOrTable, Tree };
// argumentCount includes the name at the front and the id at the end, so the id is at index
// argumentCount - 1.
struct SReaderFunction {
    int argumentCount;
    EEntry entry;
};
// Indexed by function number less 7: function 21 is row 14, {5, Table}, with the arguments name,
// row, column, default and id. The rows must stay in step with the switch in ReadEntry. A row left
// out would be filled with zeros at the end of the table and put the id at index -1.
constexpr SReaderFunction kReaderFunctions[kFunctionCount - kFirstReaderFunction] = {
    {2, EEntry::Table}, {2, EEntry::ArrayOrTable}, {2, EEntry::Root}, {3, EEntry::Array}, // 7 to 10
    {4, EEntry::Table}, {2, EEntry::Root}, {3, EEntry::Array}, {4, EEntry::Table},        // 11 to 14
    {3, EEntry::Root}, {3, EEntry::Root}, {3, EEntry::Root},                               // 15 to 17
    {4, EEntry::Array}, {4, EEntry::Array}, {4, EEntry::Array},                            // 18 to 20
    {5, EEntry::Table}, {5, EEntry::Table}, {5, EEntry::Table},                            // 21 to 23
    {3, EEntry::Table}, {3, EEntry::Table}, {3, EEntry::Table},                            // 24 to 26
    {2, EEntry::Tree}, {2, EEntry::Tree}, {4, EEntry::Tree}, {4, EEntry::Tree},            // 27 to 30
    {3, EEntry::Root}, {3, EEntry::Root},                                                  // 31, 32
};

// The state image lives in a script int array; an array of anything else
// is not touched.
tarnvm::IVMArray* IntArray(const tarnvm::CHLLArg& argument)
{
    tarnvm::IVMArray* array = argument.GetArrayPage();
    return array && array->GetType() == tarnvm::typecode::Int ? array : nullptr;
}

// Packs the image into the empty array, four bytes to an element, little
// end first, with one element more than whole words take.
bool SaveStateInto(const CMainEXFile& state, tarnvm::IVMArray* array)
{
    // Only an empty array is filled, so a script's existing elements are never overwritten.
    if (!array || array->GetCount() != 0)
        return false;
    const std::vector<std::uint8_t> image = state.SaveState();
    // An image of 8 bytes takes 8 / 4 + 1 = 3 elements, the last one zero; 9 bytes also take 3,
    // the last holding one byte and three zeros. So at least one zero byte follows the image.
    const std::size_t count = image.size() / 4 + 1;
    if (count > INT_MAX || !array->Alloc(static_cast<int>(count)))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t word = 0;
        // The second condition stops at the image's end and leaves the rest of the word zero. The
        // bytes 01 02 00 00 become 0x00000201, which is 513.
        for (std::size_t b = 0; b < 4 && i * 4 + b < image.size(); ++b)
            word |= static_cast<std::uint32_t>(image[i * 4 + b]) << (8 * b);
        if (!array->SetInt(static_cast<int>(i), static_cast<std::int32_t>(word)))
            return false;
    }
    return true;
}

// Undoes the packing of SaveStateInto. The length of the image is not stored, so the zero bytes
// added there come back too; LoadState reads by the counts inside the image and leaves them
// unread.
bool LoadStateFrom(CMainEXFile& state, tarnvm::IVMArray* array)
{
    if (!array)
        return false;
    const int count = array->GetCount();
    std::vector<std::uint8_t> image;
    image.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 4);
    for (int i = 0; i < count; ++i) {
        const int* element = array->GetIntPtr(i);
        if (!element)
            return false;
        // Unsigned, so that the shifts bring in zeros whatever the sign: -2 is 0xFFFFFFFE and
        // gives the bytes FE FF FF FF.
        const auto word = static_cast<std::uint32_t>(*element);
        for (int b = 0; b < 4; ++b)
            image.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    }
    return state.LoadState(image.data(), image.size());
}

// The name queries of a tree reader into a script string.
bool NameOf(IEXTreeReader* tree, bool (IEXTreeReader::*name)(IString*, int), int index, IString* out)
{
    // The member pointer chooses between tree names and data names, so both functions share the
    // null checks. Without a tree or a target string the answer is false and nothing is written.
    return tree && out && (tree->*name)(out, index);
}

// A string value, or the default when the reader (or its entry) is missing.
template <class TRead>
CHLLValue StringOf(const std::string& defaultValue, TRead read)
{
    // The text starts as the default, so a read that finds no reader can simply do nothing. The
    // default is also passed on, for a reader that is there but lacks the value.
    common::CStringWrapper text(defaultValue);
    read(text, defaultValue.c_str());
    return CHLLValue(text.Str());
}

// Functions 7 to 32 on the reader registered under the id; what is missing
// gives the value the function answers for a missing entry.
void ReadEntry(CHLLValue& result, unsigned function, const CHLLArgs& a, IEXReader* reader)
{
    // This copy has to live until the end of the function, as n points into it and is used by the
    // lookups and by the switch.
    const std::string name = a[0].GetString();
    const char* n = name.c_str();
    // Only the kind of entry the function reads is looked up.
    const EEntry entry = kReaderFunctions[function - kFirstReaderFunction].entry;
    // Whichever of these stays null makes its cases below give their missing value, so a missing
    // reader and a missing entry are answered alike.
    IEXArrayReader* array = nullptr;
    IEXTableReader* table = nullptr;
    IEXTreeReader* tree = nullptr;
    if (reader && (entry == EEntry::Array || entry == EEntry::ArrayOrTable))
        array = reader->GetArray(n);
    // For ArrayOrTable the table is tried only when no array has the name. Function 8 therefore
    // gives an array's element count if there is one, and otherwise a table's column count.
    if (reader && (entry == EEntry::Table || (entry == EEntry::ArrayOrTable && !array)))
        table = reader->GetTable(n);
    if (reader && entry == EEntry::Tree)
        tree = reader->GetTree(n);
    switch (function) {
    case 7:
        result.SetInt(table ? table->GetRowCount() : 0);
        break;
    case 8:
        result.SetInt(array ? array->GetCount() : table ? table->GetColumnCount() : 0);
        break;
    case 9:
        result.SetInt(reader ? reader->GetType(n) : 0);
        break;
    case 10:
        result.SetInt(array ? array->GetType(a[1].GetInt()) : 0);
        break;
    case 11:
        result.SetInt(table ? table->GetType(a[1].GetInt(), a[2].GetInt()) : 0);
        break;
    case 12:
        result.SetBool(reader && reader->Exists(n));
        break;
    case 13:
        result.SetBool(array && array->Exists(a[1].GetInt()));
        break;
    case 14:
        result.SetBool(table && table->Exists(a[1].GetInt(), a[2].GetInt()));
        break;
    case 15:
        // In the value functions, 15 to 23, the default is the argument just before the id. It is
        // used directly when there is nothing to ask, and otherwise handed to the reader.
        result.SetInt(reader ? reader->GetInt(n, a[1].GetInt()) : a[1].GetInt());
        break;
    case 16:
        result.SetFloat(reader ? reader->GetFloat(n, a[1].GetFloat()) : a[1].GetFloat());
        break;
    case 17:
        result = StringOf(a[1].GetString(), [&](IString& out, const char* fallback) {
            if (reader)
                reader->GetString(&out, n, fallback);
        });
        break;
    case 18:
        result.SetInt(array ? array->GetInt(a[1].GetInt(), a[2].GetInt()) : a[2].GetInt());
        break;
    case 19:
        result.SetFloat(array ? array->GetFloat(a[1].GetInt(), a[2].GetFloat()) : a[2].GetFloat());
        break;
    case 20:
        result = StringOf(a[2].GetString(), [&](IString& out, const char* fallback) {
            if (array)
                array->GetString(&out, a[1].GetInt(), fallback);
        });
        break;
    case 21:
        result.SetInt(table ? table->GetInt(a[1].GetInt(), a[2].GetInt(), a[3].GetInt()) : a[3].GetInt());
        break;
    case 22:
        result.SetFloat(table ? table->GetFloat(a[1].GetInt(), a[2].GetInt(), a[3].GetFloat()) : a[3].GetFloat());
        break;
    case 23:
        result = StringOf(a[3].GetString(), [&](IString& out, const char* fallback) {
            if (table)
                table->GetString(&out, a[1].GetInt(), a[2].GetInt(), fallback);
        });
        break;
    case 24:
        // The three searches answer -1 without a table, because 0 would look like the first row or
        // column.
        result.SetInt(table ? table->FindRowByIntKey(a[1].GetInt()) : -1);
        break;
    case 25:
        result.SetInt(table ? table->FindRowByStringKey(a[1].GetString().c_str()) : -1);
        break;
    case 26:
        result.SetInt(table ? table->GetColumnIndex(a[1].GetString().c_str()) : -1);
        break;
    case 27:
        result.SetInt(tree ? tree->GetTreeCount() : 0);
        break;
    case 28:
        result.SetInt(tree ? tree->GetDataCount() : 0);
        break;
    case 29:
        result.SetBool(NameOf(tree, &IEXTreeReader::GetTreeName, a[1].GetInt(), a[2].GetStringPage()));
        break;
    case 30:
        result.SetBool(NameOf(tree, &IEXTreeReader::GetDataName, a[1].GetInt(), a[2].GetStringPage()));
        break;
    // Only 31 and 32 get here, since the dispatcher passes on nothing outside 7 to 32.
    default: {
        // Names are appended as strings: an array of anything else is left
        // alone.
        tarnvm::IVMArray* names = a[1].GetArrayPage();
        const bool usable = reader && names && names->GetType() == tarnvm::typecode::String;
        result.SetBool(usable && (function == 31 ? reader->GetTreeNames(names, n) : reader->GetValueNames(names, n)));
        break;
    }
    }
}

} // namespace

CHLLValue* MainEXFileDispatch(CHLLValue* result, unsigned function, std::vector<tarnvm::CHLLArg>* arguments)
{
    const CHLLArgs a(arguments);
    CMainEXFile* state = GetMainEXFile();
    if (function >= kFirstReaderFunction && function < kFunctionCount) {
        // For function 7 the count is 2, so the id is a[1]. FindMainEXReader gives null for an
        // unknown id or without a state, and ReadEntry accepts that.
        const int idArgument = kReaderFunctions[function - kFirstReaderFunction].argumentCount - 1;
        ReadEntry(*result, function, a, FindMainEXReader(a[static_cast<std::size_t>(idArgument)].GetInt()));
        return result;
    }
    switch (function) {
    case 0:
        // Every member is analysed again; each failure has shown its box.
        if (state)
            state->GetMainList()->Reanalyse();
        // Tells only whether there was a state; the outcome of the analysis is not part of the
        // answer.
        result->SetBool(state != nullptr);
        break;
    case 1:
        result->SetInt(state ? state->LoadEXFile(a[0].GetString()) : -1);
        break;
    case 2:
        ReleaseMainEXReader(a[0].GetInt());
        result->SetVoid();
        break;
    case 3:
        result->SetBool(state && state->AddEXFileFront(a[0].GetString()));
        break;
    case 4:
        result->SetBool(state && state->AddEXSourceFront(a[0].GetString()));
        break;
    case 5:
        result->SetBool(state && SaveStateInto(*state, IntArray(a[0])));
        break;
    case 6:
        // IntArray gives null for an array of another type, which LoadStateFrom turns into false
        // before the state is touched.
        result->SetBool(state && LoadStateFrom(*state, IntArray(a[0])));
        break;
    default:
        // Numbers from 33 up end here, as 7 to 32 have already returned above.
        result->SetInvalid();
        break;
    }
    return result;
}

} // namespace mainexfile
