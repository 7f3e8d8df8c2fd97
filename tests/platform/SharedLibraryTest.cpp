#include "platform/SharedLibrary.h"

#include "platform/HostPath.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedLibrary, DllNamesBecomeSharedObjectNames)
{
    EXPECT_EQ(platform::ToSharedObjectName("X.dll"), "X.so");
    EXPECT_EQ(platform::ToSharedObjectName("Plug\\In.DLL"), "Plug\\In.so");
    EXPECT_EQ(platform::ToSharedObjectName("libz.so.1"), "libz.so.1");
    EXPECT_EQ(platform::ToSharedObjectName(".dll"), ".so");
    EXPECT_EQ(platform::ToSharedObjectName("dll"), "dll");
}

TEST(SharedLibrary, LoadsByDllNameAndFindsExports)
{
    std::string engine = platform::ToEnginePath(MEREL_FIXTURE_RUNPATCH);
    engine.replace(engine.size() - 3, 3, ".DLL");

    platform::CSharedLibrary attached;
    EXPECT_FALSE(attached.Attach("MerelRunPatch.dll")) << "not loaded yet";

    platform::CSharedLibrary library;
    ASSERT_TRUE(library.Load(engine));
    EXPECT_NE(library.GetSymbol("RunPatch"), nullptr);
    EXPECT_EQ(library.GetSymbol("NoSuchExport"), nullptr);

    // Once loaded, it is found by its file name in any case.
    ASSERT_TRUE(attached.Attach("C:\\Somewhere\\merelrunpatch.dll"));
    EXPECT_EQ(attached.GetSymbol("RunPatch"), library.GetSymbol("RunPatch"));
    // A name without an extension stands for the shared object; one ending
    // in a point for the bare file name, which no module has.
    platform::CSharedLibrary bare;
    EXPECT_TRUE(bare.Attach("MerelRunPatch"));
    EXPECT_FALSE(bare.Attach("MerelRunPatch."));

    platform::CSharedLibrary missing;
    EXPECT_FALSE(missing.Load("\\no\\such\\Plugin.dll"));
    EXPECT_EQ(missing.GetSymbol("RunPatch"), nullptr);
}

} // namespace
