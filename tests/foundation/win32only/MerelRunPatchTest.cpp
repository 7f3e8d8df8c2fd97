/*
 * Installs small shared libraries as the optional MerelRunPatch.dll hook and checks what Run
 * answers when it is absent, present or lacks its entry. Run loads the hook from the start folder,
 * calls it and frees it again, while CGetDLL finds only modules that are already loaded.
 */
#include "foundation/win32only/GetDLL.h"
#include "foundation/win32only/MerelRunPatch.h"

#include "platform/HostPath.h"
#include "platform/SharedLibrary.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class MerelRunPatch : public ::testing::Test {
protected:
    int Run() const
    {
        return win32only::CMerelRunPatch().Run(reinterpret_cast<void*>(0x1000), nullptr, "-x", 5, "token");
    }
    void Install(const char* sharedObject, const char* asName) const
    {
        std::filesystem::copy_file(sharedObject, m_temp.HostPath(asName));
    }

    testsupport::CTempFolder m_temp;
    // Must stay below m_temp, which its initialiser uses.
    testsupport::CStartFolder m_start{m_temp.Engine()};
};

TEST_F(MerelRunPatch, AbsentHookAnswersZero)
{
    EXPECT_EQ(win32only::CMerelRunPatch().GetPath(), m_temp.EnginePath("MerelRunPatch.dll"));
    EXPECT_EQ(Run(), 0);
}

TEST_F(MerelRunPatch, PresentHookAnswersForTheProgram)
{
    // Installed in lower case and as .so, yet found under the name MerelRunPatch.dll.
    Install(MEREL_FIXTURE_RUNPATCH, "merelrunpatch.so");
    EXPECT_EQ(Run(), 4205) << "the hook saw the five values";
    EXPECT_FALSE(win32only::CGetDLL("MerelRunPatch.dll").IsLoaded()) << "freed after the call";
}

TEST_F(MerelRunPatch, HookWithoutItsEntryAnswersZero)
{
    Install(MEREL_FIXTURE_NORUNPATCH, "MerelRunPatch.so");
    EXPECT_EQ(Run(), 0);
}

TEST(GetDLL, FindsOnlyModulesAlreadyLoaded)
{
    // Has to come before the Load below, which would make the module findable.
    EXPECT_FALSE(win32only::CGetDLL("NoRunPatch.dll").IsLoaded());
    platform::CSharedLibrary loaded;
    ASSERT_TRUE(loaded.Load(platform::ToEnginePath(MEREL_FIXTURE_NORUNPATCH)));
    const win32only::CGetDLL module("NORUNPATCH.DLL");
    ASSERT_TRUE(module.IsLoaded());
    EXPECT_NE(module.GetProcAddress("NotThePatchEntry"), nullptr);
    EXPECT_EQ(module.GetProcAddress("RunPatch"), nullptr);
}

} // namespace
