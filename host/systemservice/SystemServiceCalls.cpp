/*
 * Carries out the script library's functions, known by the numbers 0 to 66. Call first stores the
 * function's default and then, once Acquire succeeds, lets CallReady overwrite it, so a case that
 * sets no result leaves the default standing. CallReady serves many numbers itself and sends the
 * ranges for system variables, machine facts and the graphics engine to three helpers. Some
 * functions also hand values back through reference arguments, which are written only when the
 * argument is of the fitting kind.
 */
#include "host/systemservice/SystemService.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/host/WindowServices.h"
#include "foundation/memory/ProcessInfo.h"
#include "foundation/win32only/SystemInfo.h"
#include "host/mainwindow/MainMenu.h"
#include "platform/DisplayModes.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <cstdint>
#include <ctime>
#include <iterator>

namespace systemservice {

namespace {

// What each function gives while the services are missing.
enum EDefault : std::uint8_t { Void, Int, Float, Text, Bool, True };

// Indexed by function number, and its length is the bound that Call tests, so a new function needs
// an entry at its own position. Some entries also serve when the services are there: 47 keeps its
// 0 because CallReady does nothing for it.
constexpr EDefault kDefaults[] = {
    Int,  Text, Bool, Bool, Bool, Bool, Bool, Int,  Int,  Int,  // 0-9
    Int,  Void, Float, Void, Void, Int, Int,  Bool, Bool, Void, // 10-19
    Bool, Bool, Bool, Int,  Bool, Int,  True, True, True, True, // 20-29
    Text, Void, Void, True, Text, Bool, Void, Text, Int,  Text, // 30-39
    Void, Bool, Void, Text, Int,  Text, Void, Int,  Void, Void, // 40-49
    Void, Void, Bool, Bool, Bool, Bool, Void, Bool, Void, Void, // 50-59
    Text, Text, Void, Int,  Int,  Void, Bool,                   // 60-66
};

void SetDefault(tarnvm::CHLLValue& result, EDefault kind)
{
    switch (kind) {
    case Void: result.SetVoid(); break;
    case Int: result.SetInt(0); break;
    // Used for function 12, the window's scale: 1 is the scale at which coordinates stay
    // unchanged.
    case Float: result.SetFloat(1.0f); break;
    case Text: result = tarnvm::CHLLValue(""); break;
    case Bool: result.SetBool(false); break;
    case True: result.SetBool(true); break;
    }
}

// A null text becomes an empty string, so the pointers the services return can be passed in
// without a test.
void SetText(tarnvm::CHLLValue& result, const char* text)
{
    result = tarnvm::CHLLValue(text ? text : "");
}

// Writes through an int reference when the argument is one.
void WriteInt(const tarnvm::CHLLArg& argument, int value)
{
    if (std::int32_t* slot = argument.GetRefInt())
        *slot = value;
}

// Does nothing when the argument has no string page. The text goes over as a C string, so it ends
// at its first zero byte.
void WriteText(const tarnvm::CHLLArg& argument, const std::string& text)
{
    if (IString* page = argument.GetStringPage())
        page->Set(text.c_str());
}

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own tm, where localtime would return a buffer shared by the whole
    // process.
    localtime_r(&now, &local);
    return local;
}

} // namespace

void CApp::Call(tarnvm::CHLLValue& result, unsigned function, const std::vector<tarnvm::CHLLArg>& arguments)
{
    // This test has to come before kDefaults is indexed.
    if (function >= std::size(kDefaults)) {
        result.SetInvalid();
        return;
    }
    SetDefault(result, kDefaults[function]);
    if (Acquire())
        CallReady(result, function, arguments);
}

// Runs only from Call, with the services found and function at most 66. That is why the pointers
// are not tested here and why the open range from 64 below has an end.
void CApp::CallReady(tarnvm::CHLLValue& result, unsigned function, const std::vector<tarnvm::CHLLArg>& arguments)
{
    const tarnvm::CHLLArgs a(&arguments);
    IMainWindow& window = *m_mainWindow;
    switch (function) {
    case 0: result.SetInt(m_gameVersion->Get()); break;
    case 1: SetText(result, m_ini->GetGameName()); break;
    case 2: result.SetBool(window.IsFullScreen()); break;
    case 3: result.SetBool(window.LeaveFullScreen()); break;
    case 4: result.SetBool(window.EnterFullScreen()); break;
    case 5: result.SetBool(window.ResetWindowPlacement()); break;
    case 6: result.SetBool(window.DrawFrame()); break;
    case 7: result.SetInt(window.GetBaseWidth()); break;
    case 8: result.SetInt(window.GetBaseHeight()); break;
    case 9: result.SetInt(window.GetViewWidth()); break;
    case 10: result.SetInt(window.GetViewHeight()); break;
    case 11: window.SetScale(a[0].GetFloat()); break;
    case 12: result.SetFloat(window.GetScale()); break;
    case 13: window.SetViewSize(a[0].GetInt(), a[1].GetInt()); break;
    case 14: window.MoveWindowTo(a[0].GetInt(), a[1].GetInt()); break;
    case 15: result.SetInt(window.GetLeft()); break;
    case 16: result.SetInt(window.GetTop()); break;
    // Divisor 1 is the capture at the view's full size; function 18 takes the divisor from the
    // script, and Capture refuses one that is not a power of two.
    case 17: result.SetBool(Capture(a[0].GetArrayPage(), 1)); break;
    case 18: result.SetBool(Capture(a[0].GetArrayPage(), a[1].GetInt())); break;
    case 19: window.SetViewFollowsWindow(a[0].GetBool()); break;
    case 20: result.SetBool(window.GetViewFollowsWindow()); break;
    case 21:
        result.SetBool(window.SaveScreenshot(a[0].GetString().c_str(), a[1].GetInt(), a[2].GetInt(), a[3].GetInt(),
                                             a[4].GetInt()));
        break;
    case 22: result.SetBool(m_dxOption->Set(0, a[0].GetInt())); break;
    case 24: result.SetBool(m_dxOption->Set(1, a[0].GetInt())); break;
    case 23:
    case 25: {
        int value = 0;
        // 23 reads option 0 and 25 option 1, the ones that 22 and 24 set. A failed read gives 0,
        // whatever Get left in value.
        result.SetInt(m_dxOption->Get(function == 23 ? 0 : 1, value) ? value : 0);
        break;
    }
    case 26: result.SetBool(m_windowSetting->Set(a[0].GetInt(), a[1].GetInt())); break;
    case 28: result.SetBool(m_cursorConfig->Set(a[0].GetInt(), a[1].GetInt())); break;
    case 27:
    case 29: {
        int value = 0;
        const bool read = function == 27 ? m_windowSetting->Get(a[0].GetInt(), value)
                                         : m_cursorConfig->Get(a[0].GetInt(), value);
        // After a failed read the script's variable keeps its old value, and the result changes
        // from the default true to false.
        if (read)
            WriteInt(a[1], value);
        result.SetBool(read);
        break;
    }
    case 30: SetText(result, m_quillPath->GetGameFolder()); break;
    case 31: {
        const std::tm now = LocalNow();
        // The C library counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 are
        // written as 2024 and 1. The weekday goes out as it is, with 0 for Sunday.
        WriteInt(a[0], now.tm_year + 1900);
        WriteInt(a[1], now.tm_mon + 1);
        WriteInt(a[2], now.tm_mday);
        WriteInt(a[3], now.tm_wday);
        break;
    }
    case 32: {
        const std::tm now = LocalNow();
        WriteInt(a[0], now.tm_hour);
        WriteInt(a[1], now.tm_min);
        WriteInt(a[2], now.tm_sec);
        break;
    }
    case 33: result.SetBool(m_mainSystem->IsRestarted()); break;
    case 34: SetText(result, host::GetStartToken().c_str()); break;
    case 51:
    case 52: {
        // Both functions find the manual the same way. 52 reports whether it exists; 51 opens it,
        // and does nothing when it is absent.
        const std::string manual = mainwindow::GetManualPath(m_mainSystem);
        const bool exists = mainwindow::ManualExists(manual);
        if (function == 52)
            result.SetBool(exists);
        else if (exists)
            m_openWeb->OpenFile(manual.c_str());
        break;
    }
    case 53: result.SetBool(!m_events.empty()); break;
    case 54:
    case 55: {
        // A cell is taken only when there is somewhere to put it.
        const bool toInt = function == 54;
        // Leaving here keeps the default false and the queue as it was.
        if (toInt ? !a[0].GetRefInt() : !a[0].GetStringPage())
            break;
        SCell cell;
        if (!TakeCell(cell))
            break;
        // The cell's kind is not compared with the function: 54 on a text cell writes 0 and the
        // text is gone, 55 on an int cell writes an empty text. A script has to take the cells of
        // an event in the order and kinds in which they were pushed.
        if (toInt)
            WriteInt(a[0], cell.value);
        else
            WriteText(a[0], cell.text);
        result.SetBool(true);
        break;
    }
    // IsScriptHandlingClose passes this flag on through the event queue interface; Acquire starts
    // it at false.
    case 56: m_scriptHandlesClose = a[0].GetBool(); break;
    case 57: result.SetBool(m_scriptHandlesClose); break;
    // 62 lies within the range 58 to 63 below but is caught here, so CallMachineFacts does not see
    // it.
    case 62: m_screensaver->SetEnabled(true); break;
    default:
        // 35 to 40 work on the first set of variables, 41 to 46 on the second.
        if (function >= 35 && function <= 46)
            CallSystemVariable(result, function, function >= 41, arguments);
        else if (function >= 58 && function <= 63)
            CallMachineFacts(result, function, arguments);
        else if (function >= 64)
            CallGraphEngine(result, function, arguments);
        // 47 to 50 read their argument and do nothing.
        break;
    }
}

// Two ranges of six functions share one switch. Subtracting the start of the range gives the
// operation, so 37 - 35 and 43 - 41 are both 2, the read, and second picks the methods ending in
// 2.
void CApp::CallSystemVariable(tarnvm::CHLLValue& result, unsigned function, bool second,
                              const std::vector<tarnvm::CHLLArg>& arguments)
{
    const tarnvm::CHLLArgs a(&arguments);
    ISystemVariable& table = *m_systemVariable;
    // Read for every operation, although the count in case 3 needs no name and case 4 takes an
    // index from the same argument.
    const std::string key = a[0].GetString();
    switch (function - (second ? 41 : 35)) {
    case 0: result.SetBool(second ? table.Exists2(key.c_str()) : table.Exists(key.c_str())); break;
    case 1: {
        const std::string value = a[1].GetString();
        second ? table.Set2(key.c_str(), value.c_str()) : table.Set(key.c_str(), value.c_str());
        break;
    }
    case 2: SetText(result, second ? table.Get2(key.c_str()) : table.Get(key.c_str())); break;
    case 3: result.SetInt(second ? table.GetCount2() : table.GetCount()); break;
    case 4: SetText(result, second ? table.GetValueAt2(a[0].GetInt()) : table.GetValueAt(a[0].GetInt())); break;
    case 5: second ? table.Remove2(key.c_str()) : table.Remove(key.c_str()); break;
    default: break;
    }
}

void CApp::CallMachineFacts(tarnvm::CHLLValue& result, unsigned function, const std::vector<tarnvm::CHLLArg>& arguments)
{
    const tarnvm::CHLLArgs a(&arguments);
    switch (function) {
    case 58: {
        std::string vendor;
        std::uint32_t signature = 0;
        std::uint32_t features = 0;
        std::string brand;
        GetCpuInfo(vendor, signature, features, brand);
        WriteText(a[0], vendor);
        // The script's ints are signed: the cast keeps the 32 bits, so a value with its top bit
        // set arrives as a negative number.
        WriteInt(a[1], static_cast<int>(signature));
        WriteInt(a[2], static_cast<int>(features));
        WriteText(a[3], brand);
        break;
    }
    case 59: {
        // Both references are required before the status is asked for, so the two values are
        // written together or not at all.
        std::int32_t* total = a[0].GetRefInt();
        std::int32_t* used = a[1].GetRefInt();
        std::uint32_t totalMB = 0;
        std::uint32_t usedMB = 0;
        if (total && used && GetMemoryStatus(totalMB, usedMB)) {
            *total = static_cast<std::int32_t>(totalMB);
            *used = static_cast<std::int32_t>(usedMB);
        }
        break;
    }
    case 60: SetText(result, GetOSName().c_str()); break;
    case 61: {
        const platform::SDisplayMode mode = platform::GetDisplayModes().GetDesktopMode();
        // A desktop of 1920 by 1080 at 32 bits gives "1920 x 1080 (32bpp)".
        SetText(result, FormatString("%d x %d (%dbpp)", mode.width, mode.height, mode.bitsPerPixel).c_str());
        break;
    }
    case 63: result.SetInt(static_cast<int>(GetWorkingSetMB())); break;
    default: break;
    }
}

void CApp::CallGraphEngine(tarnvm::CHLLValue& result, unsigned function, const std::vector<tarnvm::CHLLArg>& arguments)
{
    auto* engine = static_cast<IGraphEngine*>(m_mainWindow->QueryInterface(IID_IGraphEngine));
    // The default from Call stands: 0 for function 64, false for 66.
    if (!engine)
        return;
    const tarnvm::CHLLArgs a(&arguments);
    switch (function) {
    case 64: result.SetInt(engine->GetGpuMemorySize()); break;
    case 65: engine->SetMipLevelColoring(a[0].GetBool()); break;
    case 66: result.SetBool(engine->GetMipLevelColoring()); break;
    default: break;
    }
    // Gives back the reference from QueryInterface, so the cases above must break and not return.
    engine->Release();
}

} // namespace systemservice
