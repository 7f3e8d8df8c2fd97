#pragma once

#include "foundation/common/Guid.h"
#include "foundation/common/Interface.h"
#include "foundation/host/ProcessGlobals.h"

// The host's main system: the one place where components find each other's
// services by interface identifier. Not counted; it outlives every
// component.
class IMainSystem {
public:
    // The service for iid (pointing at the interface iid names), or null.
    // Answers are borrowed unless the identifier's owner says otherwise.
    virtual void* QueryInterface(const GUID& iid) = 0;
    virtual const char* GetVersionText() = 0;
    // Releases the objects registered for the end of the current run.
    virtual void ReleaseRunObjects() = 0;
    // While a reload is requested the message pump answers false; once the
    // machine has left its run the game starts again from the beginning.
    virtual void RequestReload() = 0;
    virtual bool IsReloadRequested() = 0;
    virtual void SetRestarted(bool restarted) = 0;
    virtual bool IsRestarted() = 0;
    virtual ~IMainSystem() = default;
};

// The main system's second set-up phase, which the virtual machine runs right
// after it has loaded the script. Each failure is reported by the phase
// itself; false ends the machine's initialisation.
class IInitMainSystem {
public:
    virtual bool AnalyseExternalDefinitions() = 0;
    virtual ~IInitMainSystem() = default;
};

// Objects whose Release ends a component's work of one run: the main system
// releases each, in the order they came, when the run ends, and forgets
// them. No reference is added.
class ISetCallback {
public:
    virtual void Add(IInterface* object) = 0;
    virtual ~ISetCallback() = default;
};

// The door through which plug-ins reach the engine's components.
class IComponentSupplier : public IInterface {
public:
    // Borrowed.
    virtual IMainSystem* GetMainSystem() = 0;
    // Whether the answer carries a reference depends on the identifier.
    virtual void* QueryInterface(const GUID& iid) = 0;

protected:
    ~IComponentSupplier() = default;
};

namespace host {

// Asks the program-wide main system for a service; null when there is no
// main system or it does not know the identifier.
template <class T>
T* QueryMainSystem(const GUID& iid)
{
    IMainSystem* mainSystem = GetMainSystem();
    return mainSystem ? static_cast<T*>(mainSystem->QueryInterface(iid)) : nullptr;
}

} // namespace host
