/*
 * Answers two script questions: whether a game of a given name has a registry key, and which kind
 * of install is running. The first tries a fixed list of registry places, the second judges the
 * registry name from the start ini.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/PathString.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/win32only/Registry.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <string>

namespace installinfo {

namespace {

// The game's key under either maker key, the machine's first.
bool IsRegistered(const std::string& name)
{
    static constexpr struct {
        platform::ERegistryRoot root;
        const char* prefix;
    } kPlaces[] = {
        {platform::ERegistryRoot::LocalMachine, "SOFTWARE\\MerelSoftGames\\"},
        {platform::ERegistryRoot::LocalMachine, "SOFTWARE\\MerelSoft\\"},
        {platform::ERegistryRoot::CurrentUser, "SOFTWARE\\MerelSoftGames\\"},
        {platform::ERegistryRoot::CurrentUser, "SOFTWARE\\MerelSoft\\"},
    };
    // The first key that opens settles it; its values are not looked at. The prefixes end in a
    // backslash, so the name is appended as it stands.
    for (const auto& place : kPlaces) {
        win32only::CRegistry key;
        if (key.Open(place.root, place.prefix + name))
            return true;
    }
    return false;
}

// 2 for a download edition, whose registry name's last component starts
// with "DL"; 0 while the start ini cannot be had.
int GetInstallKind()
{
    auto* ini = host::QueryMainSystem<IFennIni>(IID_IFennIni);
    if (!ini)
        return 0;
    const char* regName = ini->GetRegName();
    // A null name counts as empty and gives 1. "Maker\DLGame" gives 2 and "Maker\Game" gives 1;
    // the test is case-sensitive, so "Maker\dlGame" gives 1 too.
    return GetFileName(regName ? regName : "").starts_with("DL") ? 2 : 1;
}

} // namespace

tarnvm::CHLLValue* InstallInfoDispatch(tarnvm::CHLLValue* result, unsigned function,
                                       std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    switch (function) {
    case 0: result->SetBool(IsRegistered(a[0].GetString())); break;
    case 1: result->SetInt(GetInstallKind()); break;
    default: result->SetInvalid(); break;
    }
    return result;
}

} // namespace installinfo
