#include "parts/script/PartsEngineLibrary.h"

#include "foundation/common/InterfaceIds.h"
#include "parts/core/GUIEngine.h"
#include "parts/script/PartsEngineFamilies.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <new>

namespace partsengine {

namespace {

const PartsHandlerTable& Handlers()
{
    static const PartsHandlerTable table = [] {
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
    default: return false;
    }
}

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
std::int32_t WordArgumentType(char kind)
{
    switch (kind) {
    case 'i': return tarnvm::typecode::Int;
    case 'f': return tarnvm::typecode::Float;
    case 'b': return tarnvm::typecode::Bool;
    default: return 0;
    }
}

// The most arguments a row of plain words has.
constexpr std::size_t kMostWordArguments = 16;

constexpr std::size_t WordArgumentCount(const char* kinds)
{
    std::size_t count = 0;
    while (kinds[count] != '\0')
        ++count;
    return count;
}

} // namespace

std::int32_t PartsEngineWords(unsigned function, const std::int32_t* words, std::int32_t& result)
{
    const PartsHandler handler = GetPartsHandler(function);
    if (!handler || !GetGUIEngine())
        return tarnvm::typecode::None;
    const char* kinds = kPartsFunctions[function].arguments;
    // Made as the machine makes a plain call's records, and only as many as
    // the row has.
    alignas(tarnvm::CHLLArg) unsigned char storage[kMostWordArguments * sizeof(tarnvm::CHLLArg)];
    auto* records = reinterpret_cast<tarnvm::CHLLArg*>(storage);
    std::size_t count = 0;
    for (; kinds[count] != '\0' && count < kMostWordArguments; ++count)
        new (&records[count]) tarnvm::CHLLArg{WordArgumentType(kinds[count]), words[count], 0, 0};
    tarnvm::CHLLValue value;
    handler(value, tarnvm::CHLLArgs(records, count));
    if (value.type != tarnvm::typecode::Slot && !tarnvm::hlltype::IsScalar(value.type)) {
        value.Release();
        return tarnvm::typecode::None;
    }
    result = value.value;
    return value.type;
}

tarnvm::HLLWordEntry FindPartsWordEntry(std::size_t number, const tarnvm::SLibraryFunction& declared)
{
    if (!MatchesPartsDeclaration(number, declared) || kPartsFunctions[number].result == EPartsResult::String)
        return nullptr;
    const char* kinds = kPartsFunctions[number].arguments;
    if (WordArgumentCount(kinds) > kMostWordArguments)
        return nullptr;
    for (std::size_t i = 0; kinds[i] != '\0'; ++i) {
        const std::int32_t type = WordArgumentType(kinds[i]);
        if (type == 0 || declared.argumentTypes[i] != type)
            return nullptr;
    }
    return PartsEngineWords;
}

PartsHandler GetPartsHandler(unsigned function)
{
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
    manager.AddRef();
    return &manager;
}

bool MatchesPartsDeclaration(std::size_t number, const tarnvm::SLibraryFunction& declared)
{
    return number < static_cast<std::size_t>(kPartsFunctionCount) &&
           MatchesLibraryRow(kPartsFunctions[number], declared);
}

bool MatchesLibraryRow(const SPartsFunction& row, const tarnvm::SLibraryFunction& declared)
{
    if (!MatchesResult(row.result, declared.returnType))
        return false;
    std::size_t i = 0;
    for (; row.arguments[i] != '\0'; ++i) {
        if (i >= declared.argumentTypes.size() || !MatchesArgument(row.arguments[i], declared.argumentTypes[i]))
            return false;
    }
    return i == declared.argumentTypes.size();
}

bool RegisterHLLLibrary()
{
    return hllbinder::RegisterHLLLibrary("PartsEngine", PartsEngineDispatch, MatchesPartsDeclaration) &&
           hllbinder::RegisterHLLWordEntries("PartsEngine", FindPartsWordEntry);
}

} // namespace partsengine
