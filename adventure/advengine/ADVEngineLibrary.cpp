/*
 * Exposes the engine to scripts as a library of numbered functions. A call arrives in
 * ADVEngineDispatch with a number and an argument list; the dispatcher picks the engine or its
 * loaded function, converts the arguments and stores the answer in the result. Loading and editor
 * calls go to the engine, while questions about lines mostly go straight to its CFunctionSyntax.
 * The numbers are the contract with the script side, so a case must not be renumbered on its own.
 */
#include "adventure/advengine/ADVEngine.h"

#include "foundation/common/StringWrapper.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

namespace advengine {

namespace {

// Resizes the script's array to the file's function names and fills it.
void ListScenarioFunctions(const std::string& file, tarnvm::IVMArray* array)
{
    // A file that cannot be read gives no names, so the script's array is resized to 0 and not
    // left with old entries.
    const std::vector<std::string> names = CFunctionSyntax::ListFunctionNames(file);
    if (!array || !array->Realloc(static_cast<int>(names.size())))
        return;
    for (std::size_t i = 0; i < names.size(); ++i)
        array->SetString(static_cast<int>(i), names[i].c_str());
}

// Functions 13 to 16: the output is written only when the value is found.
bool GetCallArg(const CADVEngine& engine, unsigned function, const tarnvm::CHLLArgs& a)
{
    // Argument 0 is the script's output variable, argument 1 the line and argument 2 the position
    // within the call, both counted from 0.
    const int line = a[1].GetInt();
    const int argument = a[2].GetInt();
    switch (function) {
    case 13: {
        std::int32_t* out = a[0].GetRefInt();
        // The engine fills a local first, so the script's variable keeps its old value when there
        // is neither an argument nor a default.
        int value = 0;
        if (!out || !engine.GetCallArgInt(value, line, argument))
            return false;
        *out = value;
        return true;
    }
    case 14: {
        float* out = a[0].GetRefFloat();
        float value = 0.0f;
        if (!out || !engine.GetCallArgFloat(value, line, argument))
            return false;
        *out = value;
        return true;
    }
    case 15: {
        // The script's bool is a 32-bit integer, so the engine's bool cannot be written into it
        // directly and is stored as exactly 1 or 0.
        std::int32_t* out = a[0].GetRefBool();
        bool value = false;
        if (!out || !engine.GetCallArgBool(value, line, argument))
            return false;
        *out = value ? 1 : 0;
        return true;
    }
    // Stands for function 16, since the dispatcher sends nothing but 13 to 16 here.
    default: {
        IString* out = a[0].GetStringPage();
        std::string value;
        if (!out || !engine.GetCallArgString(value, line, argument))
            return false;
        out->Set(value.c_str());
        return true;
    }
    }
}

} // namespace

tarnvm::CHLLValue* ADVEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                     std::vector<tarnvm::CHLLArg>* arguments)
{
    CADVEngine* engine = GetADVEngine();
    // The number is unsigned, so one bound covers the whole range 0 to 21. The default case below
    // serves 21 and relies on this check; a new function needs both the bound raised and a case of
    // its own.
    if (function > 21 || !engine) {
        result->SetInvalid();
        return result;
    }
    const tarnvm::CHLLArgs a(arguments);
    // Refers to the engine's own function, not a copy, so cases 1 to 3 change what it shows. The
    // queries below therefore describe whatever was loaded last.
    const CFunctionSyntax& scenario = engine->GetFunction();
    switch (function) {
    case 0: ListScenarioFunctions(a[0].GetString(), a[1].GetArrayPage()); break;
    case 1: result->SetBool(engine->LoadScenarioFunction(a[0].GetString())); return result;
    case 2: result->SetBool(engine->LoadScenarioFunctionFromFile(a[0].GetString(), a[1].GetString())); return result;
    case 3: engine->UnloadScenarioFunction(); break;
    case 4: result->SetBool(scenario.ContainsLowerCaseIf()); return result;
    case 5: result->SetInt(scenario.GetLineCount()); return result;
    case 6: *result = tarnvm::CHLLValue(scenario.GetLineText(a[0].GetInt())); return result;
    case 7: engine->OpenLineInEditor(a[0].GetInt()); break;
    case 8: result->SetInt(scenario.GetLineKind(a[0].GetInt())); return result;
    case 9: *result = tarnvm::CHLLValue(scenario.GetMessageText(a[0].GetInt())); return result;
    // Answers true for whatever line index is passed, even one outside the lines.
    case 10:
        a[0].GetInt();
        result->SetBool(true);
        return result;
    case 11: *result = tarnvm::CHLLValue(scenario.GetCallName(a[0].GetInt())); return result;
    case 12: result->SetInt(engine->GetCallSignature(a[0].GetInt())); return result;
    case 13:
    case 14:
    case 15:
    case 16: result->SetBool(GetCallArg(*engine, function, a)); return result;
    case 17: *result = tarnvm::CHLLValue(scenario.GetIfFunctionName(a[0].GetInt())); return result;
    case 18: *result = tarnvm::CHLLValue(scenario.GetIfArgument(a[0].GetInt())); return result;
    case 19: result->SetInt(scenario.GetIfCompareValue(a[0].GetInt())); return result;
    case 20: result->SetBool(scenario.IsLowerCaseIf(a[0].GetInt())); return result;
    default: *result = tarnvm::CHLLValue(scenario.GetAttribute(a[0].GetString())); return result;
    }
    // Reached by the cases that break, 0, 3 and 7, which have no value to return. The others set
    // their result and return directly.
    result->SetVoid();
    return result;
}

bool RegisterHLLLibrary()
{
    return hllbinder::RegisterHLLLibrary("ADVEngine", ADVEngineDispatch);
}

} // namespace advengine
