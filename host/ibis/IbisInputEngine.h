#pragma once

#include "foundation/host/InputServices.h"
#include "host/ibis/MouseCursor.h"

#include <memory>
#include <vector>

class IMouseWheel;
class IWindowActiveState;

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

namespace ibis {

// The state behind the "IbisInputEngine" library: the main window's input
// services, found on first use, and the mouse cursor. Every query answers
// its default (false, 0, 0.0, nothing) until the window's required services
// are there.
class CIbisInputEngine : public IInputEngine {
public:
    CIbisInputEngine();
    ~CIbisInputEngine() override;
    CIbisInputEngine(const CIbisInputEngine&) = delete;
    CIbisInputEngine& operator=(const CIbisInputEngine&) = delete;

    // Made on first use; the main window binds it for the run.
    CMouseCursor& GetMouseCursor();

    // True once the window's required services are there.
    bool IsReady() override;
    bool GetCursorPos(int* x, int* y) override;
    bool SetCursorPos(int x, int y);
    bool SetCursorHidden(bool hidden);
    bool IsCursorHidden();
    void NoteKeyboardUse();
    void ResetWheel();
    void GetWheel(int* forward, int* backward) override;
    void GetWheelTurns(std::vector<SWheelTurn>& turns) override;
    bool IsWindowActive() override;
    // Only while the main window is active; F10 to F24 never read as held.
    bool IsKeyDown(int virtualKey) override;
    void ReadKeys(const int* codes, std::size_t count, bool* down) override;
    // The next joystick query polls the devices again.
    void ClearJoystickPolled();
    int GetJoystickCount();
    bool IsJoystickButtonDown(int device, int button);
    float GetJoystickAxis(int device, int axis);

private:
    bool PollJoystickOnce();

    bool m_ready = false;
    IJoystick* m_joystick = nullptr; // counted
    IInputDevice* m_inputDevice = nullptr;
    IMouseWheel* m_mouseWheel = nullptr;
    IMouseCursorPos* m_cursorPos = nullptr;
    IHideMouseCursorByGame* m_hideByGame = nullptr;
    IWindowActiveState* m_activeState = nullptr;
    std::unique_ptr<CMouseCursor> m_mouseCursor;
    bool m_joystickPolled = false;
};

// The program-wide engine; null outside its component's lifetime.
CIbisInputEngine* GetInputEngine();

tarnvm::CHLLValue* InputEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                       std::vector<tarnvm::CHLLArg>* arguments);

// Component creation (which also registers the library with the binder)
// and destruction.
bool CreateInputEngine();
void DestroyInputEngine();

} // namespace ibis
