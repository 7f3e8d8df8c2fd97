/*
 * Turns numbered script calls into calls on the writers. Creating and releasing are handled apart,
 * because they return a handle and nothing, while the other functions return a bool. For those,
 * the first argument is the handle and the second is usually the name, path or text to work on.
 */
#include "data/DataLibraries.h"
#include "data/LibraryCall.h"
#include "data/exfile/EXWriter.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace exfile {

namespace {

constexpr unsigned kCreate = 0;
constexpr unsigned kRelease = 1;
// Numbers run from 0 to 20. The default label in Call serves 20, so a new function needs a case of
// its own as well as a larger count.
constexpr unsigned kFunctionCount = 21;

// Passed on as the column's type, which AppendCell later compares with the type of the cell, so
// these numbers must stay equal to the EX type values.
enum EColumnType : int { kIntColumn = 1, kFloatColumn = 2, kStringColumn = 3 };

// Loads resolve the authoring tool's constants through the script's debug
// information, when the main system has it.
IDebugFile* DebugFile()
{
    return host::QueryMainSystem<IDebugFile>(IID_IDebugFile);
}

// Functions 2 and up, on the writer the first argument names.
bool Call(CEXWriter& writer, unsigned function, const tarnvm::CHLLArgs& a)
{
    const std::string text = a[1].GetString();
    switch (function) {
    case 2:
        return writer.Load(text, DebugFile());
    case 3:
        return writer.Save(text);
    case 4:
        return writer.LoadText(text, DebugFile());
    case 5:
        // Here the second argument is an output: GetText fills the string that goes back to the
        // script.
        return data::ReadIntoReference<std::string>(a[1].GetStringPage(),
                                                    [&](std::string& out) { return writer.GetText(out); });
    case 6:
        return writer.Remove(text);
    case 7:
        return writer.Move(text, a[2].GetString());
    case 8:
        return writer.SetOpenForAdditions(text, a[2].GetBool());
    case 9:
        return writer.SetInt(text, a[2].GetInt());
    case 10:
        return writer.SetFloat(text, a[2].GetFloat());
    case 11:
        return writer.SetString(text, a[2].GetString());
    case 12:
        return writer.AddArrayInt(text, a[2].GetInt());
    case 13:
        return writer.AddArrayFloat(text, a[2].GetFloat());
    case 14:
        return writer.AddArrayString(text, a[2].GetString());
    case 15:
        return writer.AddColumn(text, a[2].GetString(), kIntColumn, a[3].GetBool());
    case 16:
        // Float columns cannot be keys, so no fourth argument is read.
        return writer.AddColumn(text, a[2].GetString(), kFloatColumn, false);
    case 17:
        return writer.AddColumn(text, a[2].GetString(), kStringColumn, a[3].GetBool());
    case 18:
        return writer.AppendInt(text, a[2].GetInt());
    case 19:
        return writer.AppendFloat(text, a[2].GetFloat());
    default:
        return writer.AppendString(text, a[2].GetString());
    }
}

} // namespace

tarnvm::CHLLValue* EXWriterDispatch(tarnvm::CHLLValue* result, unsigned function,
                                    std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    if (function == kCreate) {
        result->SetInt(CreateEXWriter());
    } else if (function == kRelease) {
        ReleaseEXWriter(a[0].GetInt());
        result->SetVoid();
    } else {
        data::DispatchBool(result, function, kFunctionCount, [&](unsigned number) {
            CEXWriter* writer = FindEXWriter(a[0].GetInt());
            // An unknown or released handle yields false, and Call is not reached.
            return writer && Call(*writer, number, a);
        });
    }
    return result;
}

} // namespace exfile
