/*
 * Joins the script machine to the part handlers by function number. A call arrives in one of two
 * ways: the dispatcher passes a vector of argument records to the row's handler, while a word
 * entry receives bare words and either runs the row's own function or builds records and runs that
 * same handler. Handlers read arguments by position, so a declaration is matched against its row
 * before a word entry is handed out. The tables are built on first use and do not change
 * afterwards, which lets word calls keep pointers into them.
 */
#include "parts/script/PartsEngineLibrary.h"

#include "foundation/common/InterfaceIds.h"
#include "parts/core/GUIEngine.h"
#include "parts/script/PartsEngineFamilies.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <algorithm>
#include <new>
#include <utility>

namespace partsengine {

namespace {

const PartsHandlerTable& Handlers()
{
    static const PartsHandlerTable table = [] {
        // The braces set every row to null first, so a row no family fills stays null and callers
        // can test for it. Each family writes into this one table, so two that set the same number
        // would leave the later one's handler.
        PartsHandlerTable handlers{};
        FillEngineControl(handlers);
        FillActivities(handlers);
        FillMessageQueue(handlers);
        FillPartGeometry(handlers);
        FillPartDisplay(handlers);
        FillPartTree(handlers);
        FillPartOptions(handlers);
        FillPartMotion(handlers);
        FillButtonFunctions(handlers);
        FillCheckBoxFunctions(handlers);
        FillScrollbarFunctions(handlers);
        FillTextBoxFunctions(handlers);
        FillListBoxFunctions(handlers);
        FillComboBoxFunctions(handlers);
        FillMultiTextBoxFunctions(handlers);
        FillLayoutBoxFunctions(handlers);
        FillRadioButtonBoxFunctions(handlers);
        FillMessageWindowFunctions(handlers);
        FillSpinBoxFunctions(handlers);
        FillPanelFunctions(handlers);
        FillFormFunctions(handlers);
        FillFormGroupFunctions(handlers);
        FillUserComponentFunctions(handlers);
        FillPlainPartCG(handlers);
        FillPlainPartText(handlers);
        FillPlainPartMeters(handlers);
        FillPlainPartFlat(handlers);
        FillPlainPartOtherKinds(handlers);
        FillEngineUtilities(handlers);
        FillPartsState(handlers);
        return handlers;
    }();
    return table;
}

// Lower-case letters except 'a' take any plain value, upper-case ones only a reference of their
// own kind: 'i' accepts a Float, but 'I' refuses a RefFloat.
bool MatchesArgument(char kind, std::int32_t declared)
{
    switch (kind) {
    case 'i':
    case 'f':
    case 's':
    case 'b':
        // Plain values are converted by the readers, whatever their kind.
        return declared == tarnvm::typecode::Int || declared == tarnvm::typecode::Float ||
               declared == tarnvm::typecode::String || declared == tarnvm::typecode::Bool ||
               declared == tarnvm::typecode::Enum;
    case 'I': return declared == tarnvm::typecode::RefInt || declared == tarnvm::typecode::RefEnum;
    case 'F': return declared == tarnvm::typecode::RefFloat;
    case 'S': return declared == tarnvm::typecode::RefString;
    case 'B': return declared == tarnvm::typecode::RefBool;
    case 'a': return declared == tarnvm::typecode::Array || declared == tarnvm::typecode::RefArray;
    // An unknown letter matches nothing, so a row containing one refuses every declaration.
    default: return false;
    }
}

// Stricter than the argument test, as no reader converts a result: an Int row declared as Float
// fails, although an 'i' argument declared that way passes. A row without a result has to be
// declared as Slot.
bool MatchesResult(EPartsResult kind, std::int32_t declared)
{
    switch (kind) {
    case EPartsResult::Void: return declared == tarnvm::typecode::Slot;
    case EPartsResult::Int: return declared == tarnvm::typecode::Int || declared == tarnvm::typecode::Enum;
    case EPartsResult::Float: return declared == tarnvm::typecode::Float;
    case EPartsResult::String: return declared == tarnvm::typecode::String;
    case EPartsResult::Bool: return declared == tarnvm::typecode::Bool;
    }
    return false;
}

// The type a plain argument letter's records take in the word entry; 0
// for the other letters.
constexpr std::uint8_t WordArgumentType(char kind)
{
    switch (kind) {
    case 'i': return tarnvm::typecode::Int;
    case 'f': return tarnvm::typecode::Float;
    case 'b': return tarnvm::typecode::Bool;
    default: return 0;
    }
}

// Row 76 is the only entry set at present; another family with entries of its own has to be called
// here as well.
const PartsWordTable& OwnWordEntries()
{
    static const PartsWordTable table = [] {
        PartsWordTable entries{};
        FillPartGeometryWords(entries);
        return entries;
    }();
    return table;
}

// The most arguments a row of plain words has.
constexpr std::size_t kMostWordArguments = 16;

// What the word entry needs of a row of plain words: its handler and the
// types of the records it makes of the words.
struct SPartsWordRow {
    // Null marks a row that words cannot serve, whatever the types hold, since the scan may have
    // filled some of them before it stopped.
    PartsHandler handler = nullptr;
    std::uint8_t count = 0;
    std::array<std::uint8_t, kMostWordArguments> types{};
};
using PartsWordRows = std::array<SPartsWordRow, kPartsFunctionCount>;

// Every row's, made once when the first script binds the library; a row
// with another letter, too many arguments or no handler has no handler
// here.
const PartsWordRows& WordRows()
{
    static const PartsWordRows rows = [] {
        PartsWordRows made{};
        for (std::size_t number = 0; number < made.size(); ++number) {
            SPartsWordRow& row = made[number];
            const char* kinds = kPartsFunctions[number].arguments;
            bool plain = true;
            std::size_t count = 0;
            for (; kinds[count] != '\0' && plain; ++count) {
                // The limit is tested first, so a seventeenth letter ends the scan without a write
                // past the types. For "ifs" the scan stores Int and Float, then stops at 's' and
                // leaves the handler null.
                plain = count < kMostWordArguments && WordArgumentType(kinds[count]) != 0;
                if (plain)
                    row.types[count] = WordArgumentType(kinds[count]);
            }
            if (plain) {
                row.handler = Handlers()[number];
                // The count is at most 16 here, so it fits the byte.
                row.count = static_cast<std::uint8_t>(count);
            }
        }
        return made;
    }();
    return rows;
}

// The library's word entry for rows of `kCount` arguments: the row's
// handler runs on records made of the words as the machine makes a plain
// call's, and only as many as the row has; the same answers and the same
// invalid result as through the entry.
template <std::size_t kCount>
std::int32_t PartsEngineWords(const void* bound, const std::int32_t* words, std::int32_t& result)
{
    // The bound pointer is the row FindPartsWordEntry returned beside this function; it lies in a
    // static table and so stays valid for later calls.
    const auto& row = *static_cast<const SPartsWordRow*>(bound);
    // Tested on each call, because the entry is bound once and the engine may be gone by the time
    // it runs.
    if (!GetGUIEngine())
        return tarnvm::typecode::None;
    // Raw bytes hold the records until they are constructed below. The maximum keeps room for one,
    // as an array of length zero is not allowed when kCount is 0.
    alignas(tarnvm::CHLLArg) unsigned char storage[std::max<std::size_t>(kCount, 1) * sizeof(tarnvm::CHLLArg)];
    auto* records = reinterpret_cast<tarnvm::CHLLArg*>(storage);
    for (std::size_t i = 0; i < kCount; ++i)
        new (&records[i]) tarnvm::CHLLArg{row.types[i], words[i], 0, 0};
    tarnvm::CHLLValue value;
    row.handler(value, tarnvm::CHLLArgs(records, kCount));
    // Only a word can be handed back. A value that is neither empty nor scalar is released here,
    // since the caller never sees it, and the call counts as invalid with the result word left
    // unwritten.
    if (value.type != tarnvm::typecode::Slot && !tarnvm::hlltype::IsScalar(value.type)) [[unlikely]] {
        value.Release();
        return tarnvm::typecode::None;
    }
    result = value.value;
    return value.type;
}

// By argument count.
template <std::size_t... kCounts>
constexpr std::array<tarnvm::HLLWordEntry, sizeof...(kCounts)> MakeWordEntries(std::index_sequence<kCounts...>)
{
    return {PartsEngineWords<kCounts>...};
}
// Indexed by argument count: 0 to 16 are 17 counts, hence the added one.
constexpr auto kWordEntries = MakeWordEntries(std::make_index_sequence<kMostWordArguments + 1>());

} // namespace

tarnvm::SHLLWordCall FindPartsWordEntry(std::size_t number, const tarnvm::SLibraryFunction& declared)
{
    // The match comes first because it also checks the number's range, which the table lookups
    // after it rely on. String results are turned away since a word entry returns a bare word.
    if (!MatchesPartsDeclaration(number, declared) || kPartsFunctions[number].result == EPartsResult::String)
        return {};
    const SPartsWordRow& row = WordRows()[number];
    if (!row.handler)
        return {};
    // The match above lets an 'i' be declared as Float because readers convert by the record's
    // type. Here that type comes from the row, so a float's word would be labelled Int and read
    // unconverted; such declarations get no word entry. The match has also proved the argument
    // counts equal, which keeps this index in range.
    for (std::size_t i = 0; i < row.count; ++i) {
        if (declared.argumentTypes[i] != row.types[i])
            return {};
    }
    if (const tarnvm::HLLWordEntry own = OwnWordEntries()[number])
        return {own, &row};
    return {kWordEntries[row.count], &row};
}

PartsHandler GetPartsHandler(unsigned function)
{
    // Being unsigned, a negative number arrives as a huge one and fails the same single test.
    return function < static_cast<unsigned>(kPartsFunctionCount) ? Handlers()[function] : nullptr;
}

tarnvm::CHLLValue* PartsEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                       std::vector<tarnvm::CHLLArg>* arguments)
{
    const PartsHandler handler = GetPartsHandler(function);
    // The library serves only while the engine exists.
    if (!handler || !GetGUIEngine()) {
        result->SetInvalid();
        return result;
    }
    handler(*result, tarnvm::CHLLArgs(arguments));
    return result;
}

IDrawD3DPluginManager* QueryDrawD3DPluginManager(const GUID& iid)
{
    CGUIEngine* engine = GetGUIEngine();
    if (!engine || !IsSameGUID(iid, IID_IDrawD3DPluginManager))
        return nullptr;
    CDrawD3DPluginManager& manager = engine->GetDrawD3DPluginManager();
    // The reference is added before the pointer is handed out, so the caller owns one and has to
    // release it.
    manager.AddRef();
    return &manager;
}

bool MatchesPartsDeclaration(std::size_t number, const tarnvm::SLibraryFunction& declared)
{
    // The range test must stay on the left, as it guards the table lookup on the right.
    return number < static_cast<std::size_t>(kPartsFunctionCount) &&
           MatchesLibraryRow(kPartsFunctions[number], declared);
}

bool MatchesLibraryRow(const SPartsFunction& row, const tarnvm::SLibraryFunction& declared)
{
    if (!MatchesResult(row.result, declared.returnType))
        return false;
    std::size_t i = 0;
    // Both lengths are checked: for a row "if", one declared argument fails at index 1, while
    // three let the loop end at 2, which differs from 3.
    for (; row.arguments[i] != '\0'; ++i) {
        if (i >= declared.argumentTypes.size() || !MatchesArgument(row.arguments[i], declared.argumentTypes[i]))
            return false;
    }
    return i == declared.argumentTypes.size();
}

bool RegisterHLLLibrary()
{
    // Word entries are registered only once the library itself has been accepted, and a refusal of
    // either gives false.
    return hllbinder::RegisterHLLLibrary("PartsEngine", PartsEngineDispatch, MatchesPartsDeclaration) &&
           hllbinder::RegisterHLLWordEntries("PartsEngine", FindPartsWordEntry);
}

} // namespace partsengine
