/*
 * Reads the attached game controllers through SDL and answers button and axis queries from the
 * last poll. Initialize starts SDL's controller subsystem and opens the devices, Update refreshes
 * SDL and polls each one, and the queries read the stored state, so they show nothing new until
 * Update has run again. When a poll finds the player at work, Update also tells the mouse cursor
 * and the screen saver guard.
 */
#include "host/ibis/Joystick.h"

#include "host/ibis/MouseCursor.h"

#include <SDL.h>

#include <iterator>

namespace ibis {

namespace {

// Raw axis readings run from 0 to 65535 with the centre at 32768; the stick
// points somewhere once it leaves the middle third.
constexpr int kLowThreshold = 21845;
constexpr int kHighThreshold = 43690;
// Lower than the third of the travel a direction needs: a stick pushed to 0.3 counts as use,
// though its raw 42598 is still below kHighThreshold and sets no direction.
constexpr float kActivityThreshold = 0.2f;

// Entry 0 of the state stays 0, entries 1 to 4 hold the left stick's directions, and kButtons[i]
// lands at kFirstButton + i.
enum EStateIndex { kLeft = 1, kRight = 2, kUp = 3, kDown = 4, kFirstButton = 5 };

// Buttons 1 to 10 as common pads number them; the rest follow in the
// controller API's order.
constexpr SDL_GameControllerButton kButtons[] = {
    SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,           SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,  SDL_CONTROLLER_BUTTON_GUIDE,      SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,   SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_MISC1,       SDL_CONTROLLER_BUTTON_PADDLE1,    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,     SDL_CONTROLLER_BUTTON_PADDLE4,    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
// The state has 5 + 32 = 37 entries, so a table longer than kButtonCount would make Poll write
// past its end.
static_assert(std::size(kButtons) <= CJoystickDevice::kButtonCount);

// X, Y, Z and Z rotation; the right stick stands in for Z and its rotation,
// as on most pads.
constexpr SDL_GameControllerAxis kAxes[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                            SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};

int RawAxis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    return SDL_GameControllerGetAxis(controller, axis) + 32768;
}

} // namespace

CJoystickDevice::CJoystickDevice(SDL_GameController* controller) : m_controller(controller) {}

CJoystickDevice::~CJoystickDevice()
{
    if (m_controller)
        SDL_GameControllerClose(m_controller);
}

bool CJoystickDevice::Poll(bool acquired)
{
    // Cleared before the check, so that a button held when the window goes inactive or the pad is
    // unplugged reads as released.
    m_state.fill(0);
    if (!acquired || !m_controller || !SDL_GameControllerGetAttached(m_controller))
        return false;
    int raw[std::size(kAxes)];
    for (std::size_t i = 0; i < std::size(kAxes); ++i) {
        raw[i] = RawAxis(m_controller, kAxes[i]);
        m_axes[i] = static_cast<float>(raw[i] - 32768) / 32768.0f;
    }
    m_state[kLeft] = raw[0] < kLowThreshold;
    m_state[kRight] = raw[0] > kHighThreshold;
    m_state[kUp] = raw[1] < kLowThreshold;
    m_state[kDown] = raw[1] > kHighThreshold;
    for (std::size_t i = 0; i < std::size(kButtons); ++i)
        m_state[kFirstButton + i] = SDL_GameControllerGetButton(m_controller, kButtons[i]) != 0;
    return ShowsActivity();
}

bool CJoystickDevice::ShowsActivity() const
{
    for (int entry : m_state) {
        if (entry)
            return true;
    }
    for (float axis : m_axes) {
        if (axis < -kActivityThreshold || axis > kActivityThreshold)
            return true;
    }
    return false;
}

bool CJoystickDevice::IsDown(int index) const
{
    return index >= 0 && index < kStateCount && m_state[index] != 0;
}

float CJoystickDevice::GetAxis(int axis) const
{
    // The axis numbers have a gap: 5 is the fourth stored axis, while 3 and 4 read 0 like an
    // unknown number.
    switch (axis) {
    case 0: return m_axes[0];
    case 1: return m_axes[1];
    case 2: return m_axes[2];
    case 5: return m_axes[3];
    default: return 0.0f;
    }
}

CJoystick::CJoystick() = default;

CJoystick::~CJoystick()
{
    ReleaseDevices();
    if (m_started)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool CJoystick::Initialize(platform::WindowHandle, void*)
{
    if (!m_enabled)
        return true;
    // A repeated call starts from an empty list, or each controller would be listed twice.
    ReleaseDevices();
    if (!m_started) {
        // Whether the window is active is ours to decide (SetActive); SDL
        // must not drop input on its own when no window has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return false;
        // Set only after success, so that the destructor's quit matches exactly one init.
        m_started = true;
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        // A device's number is its place in m_devices, not SDL's index: if index 0 is no game
        // controller, index 1 can become device 0.
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (!controller) {
            // One failed open gives up the devices opened so far. m_started stays set, so the
            // destructor still shuts the subsystem down.
            ReleaseDevices();
            return false;
        }
        m_devices.push_back(std::make_unique<CJoystickDevice>(controller));
    }
    return true;
}

void CJoystick::ReleaseDevices()
{
    m_devices.clear();
}

bool CJoystick::Update()
{
    if (m_devices.empty())
        return true;
    SDL_GameControllerUpdate();
    bool active = false;
    // Poll stands first because || would otherwise skip the remaining devices once one was active,
    // leaving their state stale.
    for (const auto& device : m_devices)
        active = device->Poll(m_acquired) || active;
    if (active && m_cursor)
        m_cursor->OnJoystickUse();
    if (active && m_screensaverGuard)
        m_screensaverGuard->SetEnabled(true);
    return true;
}

const CJoystickDevice* CJoystick::Device(int device) const
{
    if (device < 0 || device >= static_cast<int>(m_devices.size()))
        return nullptr;
    return m_devices[static_cast<std::size_t>(device)].get();
}

bool CJoystick::IsButtonDown(int device, int button)
{
    const CJoystickDevice* found = Device(device);
    return found && found->IsDown(button);
}

float CJoystick::GetAxis(int device, int axis)
{
    const CJoystickDevice* found = Device(device);
    return found ? found->GetAxis(axis) : 0.0f;
}

} // namespace ibis
