/*
 * Keeps one creator function per service kind, stored at registration and handed back on lookup.
 */
#include "parts/core/GUIEngineService.h"

#include <array>

namespace partsengine {

namespace {

std::array<GUIEngineServiceCreator, kGUIEngineServiceKinds>& Creators()
{
    // Made on first use, so even static initialisers elsewhere can register; unregistered kinds
    // stay null.
    static std::array<GUIEngineServiceCreator, kGUIEngineServiceKinds> creators{};
    return creators;
}

} // namespace

void RegisterGUIEngineService(EGUIEngineService kind, GUIEngineServiceCreator creator)
{
    Creators()[static_cast<int>(kind)] = creator;
}

GUIEngineServiceCreator FindGUIEngineServiceCreator(EGUIEngineService kind)
{
    return Creators()[static_cast<int>(kind)];
}

} // namespace partsengine
