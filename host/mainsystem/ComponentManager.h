#pragma once

class IComponentSupplier;
class IMainSystem;

namespace mainsystem {

// The built-in components, each a program-wide object of its subsystem,
// created in one fixed order (later ones look earlier ones up while they
// are made) and destroyed in one fixed order. Subsystems that are not built
// yet have no entry.
class CComponentManager {
public:
    ~CComponentManager() { DestroyAll(); }

    // Sets the program-wide main system, then creates every component in
    // order; false at the first that fails, leaving those made so far. The
    // module instance is the one windows of the components are made for;
    // the supplier (borrowed) is how the 3-D engine reaches the others.
    bool CreateAll(IMainSystem* mainSystem, IComponentSupplier* supplier, void* instance);
    // Destroys every component and clears the program-wide main system; a
    // second call finds nothing left to do.
    void DestroyAll();
    // Lets go of the debugger plug-ins that live for the whole process; at
    // shutdown only, since they keep their state across reloads.
    void ReleaseDebugControllers();
};

// Adds the creators of the debug plug-ins built into the engine to the main
// window's creation list; a component creation step.
bool AddDebugPluginCreators();

} // namespace mainsystem
