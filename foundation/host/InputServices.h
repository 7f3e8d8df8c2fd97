#pragma once

#include "foundation/common/Interface.h"

#include <cstddef>
#include <vector>

// Services of the main window and the input engine through which scripts
// read the mouse, the keys and joysticks. All but IJoystick are plain
// interfaces that live as long as their owner; callers never release them.

// Notches of the wheel turned with the pointer at one place, that place
// and how many each way.
struct SWheelTurn {
    int x = 0;
    int y = 0;
    int forward = 0;
    int backward = 0;
};

// The cursor in view coordinates.
class IInputDevice {
public:
    // Both pointers must be given; true when the point lies inside the view.
    // An inactive window gives 0, 0 and false.
    virtual bool GetCursorPos(int* x, int* y) = 0;
    // The notches counted since the wheel was cleared, by where the pointer
    // was as they were turned (on the view or off it), in the order turned;
    // none while the window is inactive. The wheel ends no pump: the pointer
    // may have moved on since, and over other parts, within the frame.
    virtual void GetWheelTurns(std::vector<SWheelTurn>& turns) = 0;
    virtual ~IInputDevice() = default;
};

class IMouseCursorPos {
public:
    // Moves the cursor to a view point; false when the window is inactive
    // or the point is not on the window's client area.
    virtual bool SetCursorPos(int x, int y) = 0;
    virtual ~IMouseCursorPos() = default;
};

// The mouse cursor's three hide settings: 0 hide when idle, 1 hide on
// joystick use, 2 hide on keyboard use. False for other types and while no
// cursor is attached.
class IMouseCursorConfig {
public:
    virtual bool Set(int type, int value) = 0;
    // Writes 0 or 1.
    virtual bool Get(int type, int& value) = 0;
    virtual ~IMouseCursorConfig() = default;
};

// The script's own hiding of the cursor.
class IHideMouseCursorByGame {
public:
    virtual void SetHidden(bool hidden) = 0;
    // False while no cursor is attached.
    virtual bool IsHidden() = 0;
    virtual ~IHideMouseCursorByGame() = default;
};

// Joysticks and joypads; counted.
class IJoystick : public IInterface {
public:
    // Polls every device; the queries below answer from the last poll.
    virtual bool Update() = 0;
    virtual int GetDeviceCount() = 0;
    // State index 1 to 4: left, right, up, down of the stick; 5 to 36:
    // buttons 1 to 32. False outside the devices or the indices.
    virtual bool IsButtonDown(int device, int button) = 0;
    // Axis 0 X, 1 Y, 2 Z, 5 Z rotation, from -1 to just below 1; any other
    // axis or device reads 0.
    virtual float GetAxis(int device, int axis) = 0;

protected:
    ~IJoystick() = default;
};

// Whether a key is held, as the input engine sees it: only while the main
// window is active, and never for F10 to F24.
class IKeyState {
public:
    virtual bool IsKeyDown(int virtualKey) = 0;
    // down[i] is whether codes[i] is held, for count keys: a frame's keys
    // in one call, which an engine can answer with one look at its window.
    virtual void ReadKeys(const int* codes, std::size_t count, bool* down)
    {
        for (std::size_t i = 0; i < count; ++i)
            down[i] = IsKeyDown(codes[i]);
    }
    virtual ~IKeyState() = default;
};

// The input engine as the parts engine reads it once per frame: whether its
// window services are there, the cursor in window pixels, the wheel and the
// window's active state. Key states come through IKeyState.
class IInputEngine : public IKeyState {
public:
    virtual bool IsReady() = 0;
    // False (and 0, 0) when the position is not valid.
    virtual bool GetCursorPos(int* x, int* y) = 0;
    // Both written; 0 when unknown.
    virtual void GetWheel(int* forward, int* backward) = 0;
    // The notches GetWheel counts, by where the pointer was as they were
    // turned, in the pixels GetCursorPos gives; none when unknown.
    virtual void GetWheelTurns(std::vector<SWheelTurn>& turns) = 0;
    virtual bool IsWindowActive() = 0;
};
