/*
 * Carries out the calls a script makes to the built-in library "system". SystemDispatch picks a
 * branch by function number, reads the arguments by position, and leaves the answer in *result,
 * which it also returns. The work sits in small helpers that keep no state here: they look up the
 * current machine, or a host service by its interface id, anew on each call. Where the machine or
 * service is missing, the script gets false, 0, an empty string or simply no effect.
 */
#include "vm/tarnvm/SystemLibrary.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/Clock.h"
#include "vm/tarnvm/CurrentVM.h"
#include "vm/tarnvm/GlobalLoader.h"
#include "vm/tarnvm/GlobalSaver.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/ResumeCalls.h"

#include <string>
#include <thread>

namespace tarnvm {

namespace {

namespace fn {
// SystemDispatch receives these numbers from its caller, so changing one sends existing calls to
// another operation. The nested namespace keeps fn::Sleep apart from the function Sleep below.
constexpr unsigned ResumeSave = 0;
constexpr unsigned ResumeLoad = 1;
constexpr unsigned Peek = 2;
constexpr unsigned Exit = 3;
constexpr unsigned Reset = 4;
constexpr unsigned IsDebugMode = 5;
constexpr unsigned ResumeWriteComment = 6;
constexpr unsigned ResumeReadComment = 7;
constexpr unsigned GroupSave = 8;
constexpr unsigned GroupLoad = 9;
constexpr unsigned ExistsResume = 10;
constexpr unsigned DeleteResume = 11;
constexpr unsigned CopyResume = 12;
constexpr unsigned Sleep = 13;
constexpr unsigned Output = 14;
constexpr unsigned Error = 15;
constexpr unsigned OkCancelBox = 16;
constexpr unsigned ScriptError = 17;
constexpr unsigned OpenWeb = 18;
constexpr unsigned GetSaveFolderName = 19;
constexpr unsigned GetGameName = 20;
constexpr unsigned GetTime = 21;
constexpr unsigned GetFuncStackName = 22;
constexpr unsigned ExistsFunc = 23;
} // namespace fn

void SetText(CHLLValue* result, const std::string& text)
{
    *result = CHLLValue(text);
}

// The developer's keys that run the call profiler while they are held.
constexpr int kProfilerKeyA = 0xBA;
constexpr int kProfilerKeyB = 0xBB;

// Runs one round of messages and, in debug mode, passes the state of the profiler keys on. When
// PumpMessagesOnce answers false, the profiler is left alone for this round.
void Pump()
{
    CJaffaVM* vm = GetCurrentVM();
    if (!vm || !vm->PumpMessagesOnce() || !vm->IsDebugMode())
        return;
    auto* keys = host::QueryMainSystem<IKeyState>(IID_IKeyState);
    // Both keys must be down together; without a key service this is false, so the profiler is
    // told that they are not held.
    const bool held = keys && keys->IsKeyDown(kProfilerKeyA) && keys->IsKeyDown(kProfilerKeyB);
    vm->GetProfiler().UpdateKeys(true, held);
}

// The two steps do not depend on each other: with no IShutdown the machine still stops, and with
// no machine the host still gets the request.
void EndGame()
{
    if (auto* shutdown = host::QueryMainSystem<IShutdown>(IID_IShutdown))
        shutdown->RequestShutdown();
    if (CJaffaVM* vm = GetCurrentVM())
        vm->StopExecution();
}

// The main system is checked first, so that the machine is not held when there is nobody to ask
// for a reload. The hold is placed before the request, so that the script does not go on once the
// reload is pending.
void Reload()
{
    IMainSystem* mainSystem = host::GetMainSystem();
    if (!mainSystem)
        return;
    if (CJaffaVM* vm = GetCurrentVM())
        vm->HoldBeforeNextInstruction();
    mainSystem->RequestReload();
}

// Zero yields the thread and a negative value returns at once. The sign is tested before the cast
// because -1 would turn into 4294967295 milliseconds, a wait of about 49 days.
void Sleep(std::int32_t milliseconds)
{
    if (milliseconds > 0)
        platform::SleepMilliseconds(static_cast<std::uint32_t>(milliseconds));
    else if (milliseconds == 0)
        std::this_thread::yield();
}

// Joins the two parts as they stand, with no separator added: "Save\" and "Game" give "Save\Game",
// while "Save" and "Game" give "SaveGame". A missing service or a null answer adds nothing, so the
// result may be empty.
std::string SaveFolderName()
{
    auto* paths = host::QueryMainSystem<IQuillPath>(IID_IQuillPath);
    auto* ini = host::QueryMainSystem<IFennIni2>(IID_IFennIni2);
    std::string name;
    if (const char* root = paths ? paths->GetSaveFolder() : nullptr)
        name = root;
    if (const char* folder = ini ? ini->GetSaveFolder() : nullptr)
        name += folder;
    return name;
}

std::string GameName()
{
    auto* ini = host::QueryMainSystem<IFennIni2>(IID_IFennIni2);
    const char* name = ini ? ini->GetGameName() : nullptr;
    return name ? name : "";
}

std::int32_t Time()
{
    auto* timer = host::QueryMainSystem<ITimer>(IID_ITimer);
    return timer ? static_cast<std::int32_t>(timer->GetTime()) : 0;
}

// The function whose call is `level` frames below the current one.
std::string FunctionOnStack(std::int32_t level)
{
    CJaffaVM* vm = GetCurrentVM();
    if (!vm || level < 0)
        return {};
    const CIntStack& locals = vm->GetLocalPageStack();
    // Level 0 is the top of the stack. With 5 entries, level 0 gives index 4, level 4 gives index
    // 0 and level 5 gives -1, which is answered with an empty name.
    const int index = locals.Count() - 1 - level;
    if (index < 0)
        return {};
    const CFuncPage* local = vm->GetPageTable().GetFuncPage(locals.At(index));
    const SFunction* function = local ? local->GetFunction() : nullptr;
    return function ? function->name : std::string();
}

// The resume manager's answer about the named images; false without a
// machine.
template <class Operation>
bool OnResumeImages(Operation operation)
{
    CJaffaVM* vm = GetCurrentVM();
    return vm && operation(*vm, vm->GetResumeManager());
}

bool FunctionExists(const std::string& name)
{
    const CJaffaVM* vm = GetCurrentVM();
    return vm && vm->GetProgram().FindFunctionByName(name);
}

// "system" functions 8 and 9: the count goes into the script's int once the
// operation is over, looked up anew, since a load may have rebuilt the page
// it lives in.
bool SaveOrLoadGroup(unsigned function, const CHLLArgs& args)
{
    CJaffaVM* vm = GetCurrentVM();
    // The three names are copied out before the work starts, so a load that rebuilds pages cannot
    // change them halfway.
    const std::string key = args[0].GetString();
    const std::string file = args[1].GetString();
    const std::string group = args[2].GetString();
    std::int32_t count = 0;
    bool done = false;
    // Saving needs a group name; loading passes an empty one on to the loader.
    if (vm && function == fn::GroupSave && !group.empty()) {
        CGlobalSaver saver(vm->GetMemoryFileCompress());
        done = saver.Save(group, key, file, count, vm->GetProgram(), vm->GetPageTable());
    } else if (vm && function == fn::GroupLoad) {
        CGlobalLoader loader(vm->GetMemoryFileCompress());
        done = loader.Load(group, key, file, count, vm->GetProgram(), vm->GetPageTable());
    }
    // Runs after a failure too, so the script's int then gets 0 or whatever the operation left in
    // count.
    if (std::int32_t* out = args[3].GetRefInt())
        *out = count;
    return done;
}

} // namespace

CHLLValue* SystemDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    const auto arg = [arguments](std::size_t i) -> const CHLLArg& { return GetHLLArg(arguments, i); };
    switch (function) {
    case fn::ResumeSave:
        // Carried out by the library-call instruction when "system" is the
        // first library; declared elsewhere it saves nothing.
        result->SetBool(false);
        break;
    case fn::ResumeLoad:
        result->SetVoid();
        break;
    case fn::Peek:
        Pump();
        result->SetVoid();
        break;
    case fn::Exit:
        EndGame();
        result->SetVoid();
        break;
    case fn::Reset:
        Reload();
        result->SetVoid();
        break;
    case fn::IsDebugMode: {
        const CJaffaVM* vm = GetCurrentVM();
        result->SetBool(vm && vm->IsDebugMode());
        break;
    }
    case fn::GroupSave:
    case fn::GroupLoad:
        result->SetBool(SaveOrLoadGroup(function, CHLLArgs(arguments)));
        break;
    case fn::ResumeWriteComment:
    case fn::ResumeReadComment: {
        const std::string key = arg(0).GetString();
        const std::string name = arg(1).GetString();
        IVMArray* array = arg(2).GetArrayPage();
        // Capturing by reference works because OnResumeImages calls the lambda before it returns
        // and does not keep it.
        result->SetBool(OnResumeImages([&](CJaffaVM& vm, CResumeManager&) {
            return function == fn::ResumeWriteComment ? ResumeWriteComments(vm, key, name, array)
                                                      : ResumeReadComments(vm, key, name, array);
        }));
        break;
    }
    case fn::ExistsResume:
        result->SetBool(OnResumeImages(
            [name = arg(0).GetString()](CJaffaVM&, CResumeManager& images) { return images.Exists(name); }));
        break;
    case fn::DeleteResume:
        result->SetBool(OnResumeImages(
            [name = arg(0).GetString()](CJaffaVM&, CResumeManager& images) { return images.Delete(name); }));
        break;
    case fn::CopyResume:
        result->SetBool(OnResumeImages([&](CJaffaVM&, CResumeManager& images) {
            return images.Copy(arg(0).GetString(), arg(1).GetString());
        }));
        break;
    case fn::Sleep:
        Sleep(arg(0).GetInt());
        result->SetVoid();
        break;
    case fn::Output: {
        std::string text = arg(0).GetString();
        const CJaffaVM* vm = GetCurrentVM();
        // The log gets the text in debug mode alone, but the script gets it back either way.
        if (vm && vm->IsDebugMode())
            WriteDebugLog(text);
        SetText(result, text);
        break;
    }
    case fn::Error: {
        std::string text = arg(0).GetString();
        usernotice::Error(text);
        SetText(result, text);
        break;
    }
    case fn::OkCancelBox:
        // Answers 1 for the box's result 1 and 0 for every other result.
        result->SetInt(usernotice::ErrorOkCancel(arg(0).GetString()) == 1 ? 1 : 0);
        break;
    case fn::ScriptError: {
        std::string text = arg(0).GetString();
        if (CJaffaVM* vm = GetCurrentVM())
            vm->ReportContinuableError(text);
        SetText(result, text);
        break;
    }
    case fn::OpenWeb:
        if (auto* web = host::QueryMainSystem<IOpenWeb>(IID_IOpenWeb))
            web->OpenURL(arg(0).GetString().c_str());
        result->SetVoid();
        break;
    case fn::GetSaveFolderName:
        SetText(result, SaveFolderName());
        break;
    case fn::GetGameName:
        SetText(result, GameName());
        break;
    case fn::GetTime:
        result->SetInt(Time());
        break;
    case fn::GetFuncStackName:
        SetText(result, FunctionOnStack(arg(0).GetInt()));
        break;
    case fn::ExistsFunc:
        result->SetBool(FunctionExists(arg(0).GetString()));
        break;
    default:
        // An unknown number is marked invalid, which is set apart from the void result of
        // functions that have nothing to return.
        result->SetInvalid();
        break;
    }
    return result;
}

} // namespace tarnvm
