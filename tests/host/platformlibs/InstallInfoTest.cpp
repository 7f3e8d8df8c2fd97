/*
 * Calls the library through its dispatch function with a function number and an argument list.
 * Function 0 looks a name up in the key file that an environment variable points to, function 1
 * sorts the registry name given by the fake main system into kinds, and number 2 is answered as
 * invalid.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/common/InterfaceIds.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;

TEST(InstallInfoLibrary, AGameIsRegisteredUnderEitherMakerKeyOfEitherRoot)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("registry.keys", "HKEY_LOCAL_MACHINE\\SOFTWARE\\MerelSoftGames\\First\n"
                                        "HKEY_CURRENT_USER\\SOFTWARE\\MerelSoft\\Second\n"
                                        "HKEY_CURRENT_USER\\SOFTWARE\\Elsewhere\\Third\n");
    ::setenv("MEREL_REGISTRY_FILE", temp.HostPath("registry.keys").c_str(), 1);
    CLibraryCaller caller(installinfo::InstallInfoDispatch);
    // The name matches in either case, so "second" finds Second, and an empty name counts as
    // registered while the file holds such keys.
    const struct {
        const char* name;
        bool registered;
    } kCases[] = {{"First", true}, {"second", true}, {"Third", false}, {"", true}, {"Fourth", false}};
    for (const auto& c : kCases)
        EXPECT_EQ(caller.Call(0, {caller.String(c.name)}), Result::Bool(c.registered)) << c.name;
    ::unsetenv("MEREL_REGISTRY_FILE");
    // The same caller found this name before, so its earlier answer must not be kept once the
    // variable is gone.
    EXPECT_EQ(caller.Call(0, {caller.String("First")}), Result::Bool(false)) << "no key file, no keys";
    EXPECT_EQ(caller.Call(2, {}), Result::Invalid());
}

TEST(InstallInfoLibrary, ADownloadEditionIsOneWhoseRegistryNameEndsInAComponentStartingWithDL)
{
    testsupport::CFakeMainSystem mainSystem;
    CLibraryCaller caller(installinfo::InstallInfoDispatch);
    // Only the part after the last backslash counts, and its case matters: "Box\DL" gives 2,
    // "DLGame\Box" and "dlGame" give 1.
    const struct {
        const char* regName;
        int kind;
    } kCases[] = {
        {"MerelSoft\\DLGame", 2}, {"DL", 2}, {"DLGame\\Box", 1}, {"D", 1}, {"", 1}, {"dlGame", 1}, {"Box\\DL", 2},
    };
    for (const auto& c : kCases) {
        mainSystem.regName = c.regName;
        EXPECT_EQ(caller.Call(1, {}), Result::Int(c.kind)) << c.regName;
    }
    mainSystem.hidden.push_back(IID_IFennIni);
    EXPECT_EQ(caller.Call(1, {}), Result::Int(0)) << "no start ini to ask";
}

} // namespace
