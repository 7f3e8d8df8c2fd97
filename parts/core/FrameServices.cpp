/*
 * Keeps the main window and input engine found by a thread's outermost CFrameServices in a
 * thread-local record, which the static getters read while it is held.
 */
#include "parts/core/FrameServices.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"

namespace partsengine {

namespace {

struct SHeld {
    bool held = false;
    IMainWindow* window = nullptr;
    IInputEngine* input = nullptr;
};

// Per thread: only the thread that updates the parts holds them.
thread_local SHeld t_held;

IMainWindow* LookUpMainWindow()
{
    return host::QueryMainSystem<IMainWindow>(IID_IMainWindow);
}

IInputEngine* LookUpInputEngine()
{
    return host::QueryMainSystem<IInputEngine>(IID_IInputEngine);
}

} // namespace

CFrameServices::CFrameServices() : m_outer(!t_held.held)
{
    if (m_outer)
        t_held = {true, LookUpMainWindow(), LookUpInputEngine()};
}

CFrameServices::~CFrameServices()
{
    // An inner object must not clear the record, as the outer one still relies on it.
    if (m_outer)
        t_held = {};
}

IMainWindow* CFrameServices::GetMainWindow()
{
    // Tests held, not the pointer: a null look-up stays the answer until the outer object ends.
    return t_held.held ? t_held.window : LookUpMainWindow();
}

IInputEngine* CFrameServices::GetInputEngine()
{
    return t_held.held ? t_held.input : LookUpInputEngine();
}

} // namespace partsengine
