/*
 * Looks up registry keys in a text file of key paths, which the MEREL_REGISTRY_FILE variable
 * names. The file is written in UTF-8 while the lookups pass code page 932 text, so a match needs
 * a conversion.
 */
#include "platform/Registry.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::ERegistryRoot;

TEST(Registry, KeysExistWhenTheKeyFileListsThem)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("registry.keys",
                       "# installed games\r\n"
                       "HKEY_LOCAL_MACHINE\\SOFTWARE\\MerelSoft\\\xE3\x82\xBD Game\r\n"
                       "\n"
                       "  HKEY_CURRENT_USER\\Software\\Other\\  \n");
    ::setenv("MEREL_REGISTRY_FILE", temp.HostPath("registry.keys").c_str(), 1);

    struct SCase {
        ERegistryRoot root;
        const char* key;
        bool exists;
    };
    // The 5C in 83 5C is a trail byte, not a separator. The fourth case ends right after it and
    // must not pass for a parent of the listed key.
    const SCase cases[] = {
        {ERegistryRoot::LocalMachine, "SOFTWARE\\MerelSoft\\\x83\x5C Game", true},
        {ERegistryRoot::LocalMachine, "software\\merelsoft\\\x83\x5C game", true},
        {ERegistryRoot::LocalMachine, "SOFTWARE\\MerelSoft", true}, // a parent
        {ERegistryRoot::LocalMachine, "SOFTWARE\\MerelSoft\\\x83\x5C", false},
        {ERegistryRoot::LocalMachine, "SOFTWARE\\MerelSoftGames", false},
        {ERegistryRoot::CurrentUser, "SOFTWARE\\MerelSoft\\\x83\x5C Game", false},
        {ERegistryRoot::CurrentUser, "Software\\Other", true},
        {ERegistryRoot::CurrentUser, "installed games", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(platform::RegistryKeyExists(c.root, c.key), c.exists) << c.key;

    ::setenv("MEREL_REGISTRY_FILE", temp.HostPath("missing.keys").c_str(), 1);
    // The first file did list this key, so a changed variable must take effect at the next lookup.
    EXPECT_FALSE(platform::RegistryKeyExists(ERegistryRoot::CurrentUser, "Software\\Other"));
    ::unsetenv("MEREL_REGISTRY_FILE");
}

} // namespace
