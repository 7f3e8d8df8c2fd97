/*
 * Answers script calls about the mouse, wheel, keyboard and joystick by passing them to interfaces
 * of the main system. Nearly every method goes through IsReady, which looks the interfaces up on
 * first use and tries again on later calls until the required ones exist. Until then the queries
 * give false, zero or an empty list, and the commands do nothing. Joystick state is refreshed at
 * most once between two calls of ClearJoystickPolled, so the reads in between see the same poll.
 */
#include "host/ibis/IbisInputEngine.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "platform/Window.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <iterator>

namespace ibis {

namespace {

std::unique_ptr<CIbisInputEngine> g_inputEngine;

// F10 to F24: the system keeps F10 for the menu, and the rest are no keys a
// game may count on.
constexpr int kFirstUnreadKey = 121;
// Both bounds belong to the range: 120 and 136 are still passed on to the platform, 121 and 135
// are not.
constexpr int kLastUnreadKey = 135;

// Whether a key outside that range is held; the range reads as up.
bool IsReadKeyHeld(int key)
{
    return (key < kFirstUnreadKey || key > kLastUnreadKey) && platform::IsKeyHeld(key);
}

void Store(std::int32_t* target, std::int32_t value)
{
    // Either output of a wheel query may be null, and is then skipped.
    if (target)
        *target = value;
}

} // namespace

CIbisInputEngine::CIbisInputEngine() = default;

CIbisInputEngine::~CIbisInputEngine()
{
    // The joystick is the one interface given back here; it stays null if the lookup never found
    // one.
    if (m_joystick)
        m_joystick->Release();
}

CMouseCursor& CIbisInputEngine::GetMouseCursor()
{
    // Made on first use, so an engine whose cursor is never needed does not create one.
    if (!m_mouseCursor)
        m_mouseCursor = std::make_unique<CMouseCursor>();
    return *m_mouseCursor;
}

// The input device and the window's active state are required. The joystick, wheel, cursor
// position and hide interfaces may be missing, so their users test them for null. Once this has
// succeeded nothing is looked up again, and an optional interface that was missing then stays
// missing.
bool CIbisInputEngine::IsReady()
{
    if (m_ready)
        return true;
    m_inputDevice = host::QueryMainSystem<IInputDevice>(IID_IInputDevice);
    if (!m_inputDevice)
        return false;
    // An earlier attempt may have got the joystick and then failed on the active state. Keeping
    // that pointer avoids asking for a second one when the destructor releases only one.
    if (!m_joystick)
        m_joystick = host::QueryMainSystem<IJoystick>(IID_IJoystick);
    m_mouseWheel = host::QueryMainSystem<IMouseWheel>(IID_IMouseWheel);
    m_cursorPos = host::QueryMainSystem<IMouseCursorPos>(IID_IMouseCursorPos);
    m_hideByGame = host::QueryMainSystem<IHideMouseCursorByGame>(IID_IHideMouseCursorByGame);
    m_activeState = host::QueryMainSystem<IWindowActiveState>(IID_IWindowActiveState);
    if (!m_activeState)
        return false;
    m_joystickPolled = false;
    m_ready = true;
    return true;
}

bool CIbisInputEngine::GetCursorPos(int* x, int* y)
{
    return IsReady() && m_inputDevice->GetCursorPos(x, y);
}

bool CIbisInputEngine::SetCursorPos(int x, int y)
{
    return IsReady() && m_cursorPos && m_cursorPos->SetCursorPos(x, y);
}

bool CIbisInputEngine::SetCursorHidden(bool hidden)
{
    if (!IsReady() || !m_hideByGame)
        return false;
    // Passes the wish on; true means that it was delivered, not that the cursor's state changed.
    m_hideByGame->SetHidden(hidden);
    return true;
}

bool CIbisInputEngine::IsCursorHidden()
{
    return IsReady() && m_hideByGame && m_hideByGame->IsHidden();
}

void CIbisInputEngine::NoteKeyboardUse()
{
    if (IsReady())
        GetMouseCursor().OnKeyboardUse();
}

void CIbisInputEngine::ResetWheel()
{
    if (IsReady() && m_mouseWheel)
        m_mouseWheel->Reset();
}

void CIbisInputEngine::GetWheel(int* forward, int* backward)
{
    // Both counts depend on one check, so without a wheel interface the two outputs are set to 0
    // and not left as they were.
    const bool known = IsReady() && m_mouseWheel;
    Store(forward, known ? m_mouseWheel->GetForwardCount() : 0);
    Store(backward, known ? m_mouseWheel->GetBackwardCount() : 0);
}

void CIbisInputEngine::GetWheelTurns(std::vector<SWheelTurn>& turns)
{
    // Emptied before the check, so a caller that reuses its list never sees old turns when the
    // engine is not ready.
    turns.clear();
    if (IsReady())
        m_inputDevice->GetWheelTurns(turns);
}

bool CIbisInputEngine::IsWindowActive()
{
    return IsReady() && m_activeState->IsActive();
}

bool CIbisInputEngine::IsKeyDown(int virtualKey)
{
    // Keys read as up while the window is inactive, so typing into another program does not reach
    // the game.
    return IsWindowActive() && IsReadKeyHeld(virtualKey);
}

void CIbisInputEngine::ReadKeys(const int* codes, std::size_t count, bool* down)
{
    // Asked once for the whole batch, so the keys of one call are all judged by the same window
    // state. An inactive window still fills every entry, with false.
    const bool active = IsWindowActive();
    for (std::size_t i = 0; i < count; ++i) {
        down[i] = active && IsReadKeyHeld(codes[i]);
    }
}

void CIbisInputEngine::ClearJoystickPolled()
{
    if (IsReady())
        m_joystickPolled = false;
}

int CIbisInputEngine::GetJoystickCount()
{
    return IsReady() && m_joystick ? m_joystick->GetDeviceCount() : 0;
}

// Refreshes the joystick on the first read after the flag was cleared and lets later reads reuse
// that state. A failed update leaves the flag clear, so the next read tries again.
bool CIbisInputEngine::PollJoystickOnce()
{
    if (!IsReady() || !m_joystick)
        return false;
    if (!m_joystickPolled) {
        if (!m_joystick->Update())
            return false;
        m_joystickPolled = true;
    }
    return true;
}

bool CIbisInputEngine::IsJoystickButtonDown(int device, int button)
{
    // The poll comes first in the condition: it also proves that the joystick pointer is not null.
    return PollJoystickOnce() && m_joystick->IsButtonDown(device, button);
}

float CIbisInputEngine::GetJoystickAxis(int device, int axis)
{
    return PollJoystickOnce() ? m_joystick->GetAxis(device, axis) : 0.0f;
}

CIbisInputEngine* GetInputEngine()
{
    return g_inputEngine.get();
}

tarnvm::CHLLValue* InputEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                       std::vector<tarnvm::CHLLArg>* arguments)
{
    enum EResult { Void, Bool, Int, Float };
    // One entry for each function number, in the order of the cases below. Setting the typed zero
    // before the engine is looked up means that a call outside the engine's lifetime still returns
    // a value of the right kind.
    static constexpr EResult kResults[] = {Bool, Bool, Bool, Bool, Void, Void, Void, Bool, Void, Int, Bool, Float};
    // A number the library does not have is a failed call: answering no
    // value would leave a script that expects one short on its stack.
    if (function >= std::size(kResults)) {
        result->SetInvalid();
        return result;
    }
    switch (kResults[function]) {
    case Void: result->SetVoid(); break;
    case Bool: result->SetBool(false); break;
    case Int: result->SetInt(0); break;
    case Float: result->SetFloat(0.0f); break;
    }
    CIbisInputEngine* engine = GetInputEngine();
    if (!engine)
        return result;
    const tarnvm::CHLLArgs a(arguments);
    switch (function) {
    case 0: result->SetBool(engine->GetCursorPos(a[0].GetRefInt(), a[1].GetRefInt())); break;
    case 1: result->SetBool(engine->SetCursorPos(a[0].GetInt(), a[1].GetInt())); break;
    case 2: result->SetBool(engine->SetCursorHidden(a[0].GetBool())); break;
    case 3: result->SetBool(engine->IsCursorHidden()); break;
    case 4: engine->NoteKeyboardUse(); break;
    case 5: engine->ResetWheel(); break;
    case 6: engine->GetWheel(a[0].GetRefInt(), a[1].GetRefInt()); break;
    case 7: result->SetBool(engine->IsKeyDown(a[0].GetInt())); break;
    case 8: engine->ClearJoystickPolled(); break;
    case 9: result->SetInt(engine->GetJoystickCount()); break;
    case 10: result->SetBool(engine->IsJoystickButtonDown(a[0].GetInt(), a[1].GetInt())); break;
    // Only 11 can arrive here, as larger numbers were turned away above.
    default: result->SetFloat(engine->GetJoystickAxis(a[0].GetInt(), a[1].GetInt())); break;
    }
    return result;
}

bool CreateInputEngine()
{
    // The engine exists before the library is registered. Its interfaces are not looked up here
    // but at the first call that needs them.
    g_inputEngine = std::make_unique<CIbisInputEngine>();
    return hllbinder::RegisterHLLLibrary("IbisInputEngine", InputEngineDispatch);
}

void DestroyInputEngine()
{
    // From here on the dispatcher finds no engine and answers with the defaults.
    g_inputEngine.reset();
}

} // namespace ibis
