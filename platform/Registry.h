#pragma once

#include <string>
#include <string_view>

// The system registry as far as the engine uses it: whether a key exists.
// Keys that exist are listed in an optional key file, one full key per line
// in UTF-8 (for example "HKEY_CURRENT_USER\SOFTWARE\Maker\Game"); blank
// lines and lines starting with '#' are ignored, and a listed key implies
// its parents. The file is $MEREL_REGISTRY_FILE, else
// $XDG_CONFIG_HOME/merel/registry.keys, else ~/.config/merel/registry.keys.
// Without the file no key exists.
namespace platform {

enum class ERegistryRoot {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
};

// The root's name as the key file writes it ("HKEY_CURRENT_USER", ...).
const char* GetRegistryRootName(ERegistryRoot root);

// Whether root\subKey exists; subKey is engine text. Names are compared
// without regard to ASCII case, as the registry does.
bool RegistryKeyExists(ERegistryRoot root, std::string_view subKey);

} // namespace platform
