/*
 * Routes the script's function numbers 0 to 10 to the program-wide save file object.
 * VSFileDispatch fetches the object and wraps the arguments, and Call picks the method: 0 to 2
 * open and close, 3 to 6 write a value, 7 to 10 read one. A read hands ReadIntoReference the
 * script's variable and a callback that fills in the value.
 */
#include "data/DataLibraries.h"
#include "data/LibraryCall.h"
#include "data/vsfile/VSFile.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace vsfile {

namespace {

constexpr unsigned kFunctionCount = 11;

bool Call(CVSFile& file, unsigned function, const tarnvm::CHLLArgs& a)
{
    switch (function) {
    case 0:
        return file.OpenWrite(a[0].GetString());
    case 1:
        return file.OpenRead(a[0].GetString());
    case 2:
        return file.Close();
    case 3:
        return file.WriteByte(a[0].GetInt());
    case 4:
        return file.WriteInt(a[0].GetInt());
    case 5:
        return file.WriteFloat(a[0].GetFloat());
    case 6:
        return file.WriteString(a[0].GetString());
    case 7:
        // A byte goes into an int variable of the script, just as an int does.
        return data::ReadIntoReference<std::int32_t>(a[0].GetRefInt(),
                                                     [&](std::int32_t& value) { return file.ReadByte(value); });
    case 8:
        return data::ReadIntoReference<std::int32_t>(a[0].GetRefInt(),
                                                     [&](std::int32_t& value) { return file.ReadInt(value); });
    case 9:
        return data::ReadIntoReference<float>(a[0].GetRefFloat(), [&](float& value) { return file.ReadFloat(value); });
    // Number 10, the string read.
    default:
        return data::ReadIntoReference<std::string>(a[0].GetStringPage(),
                                                    [&](std::string& value) { return file.ReadString(value); });
    }
}

} // namespace

tarnvm::CHLLValue* VSFileDispatch(tarnvm::CHLLValue* result, unsigned function, std::vector<tarnvm::CHLLArg>* arguments)
{
    CVSFile* file = GetVSFile();
    const tarnvm::CHLLArgs a(arguments);
    // Without an object the callback yields false, even for a close, so Call can take the file by
    // reference.
    return data::DispatchBool(result, function, kFunctionCount,
                              [&](unsigned number) { return file && Call(*file, number, a); });
}

} // namespace vsfile
