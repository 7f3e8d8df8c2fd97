#include "platform/NamedMutex.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Lock files go to the runtime folder; each test brings its own.
class NamedMutex : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_runtime.Host().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

private:
    testsupport::CTempFolder m_runtime;
};

using EResult = platform::CNamedMutex::EResult;

std::string UniqueName(const char* what)
{
    return std::string("merel-test\\") + what + "-" + std::to_string(::getpid());
}

// What Create answers in a separate process.
EResult CreateInChild(const std::string& name)
{
    return static_cast<EResult>(testsupport::RunInChildProcess([&] {
        platform::CNamedMutex mutex;
        return static_cast<int>(mutex.Create(name));
    }));
}

TEST_F(NamedMutex, SecondHolderIsToldTheNameExists)
{
    const std::string name = UniqueName("single");
    {
        platform::CNamedMutex first;
        ASSERT_EQ(first.Create(name), EResult::Created);
        EXPECT_EQ(CreateInChild(name), EResult::AlreadyExists);

        platform::CNamedMutex second;
        EXPECT_EQ(second.Create(name), EResult::AlreadyExists);
        EXPECT_TRUE(second.IsOpen());
    }
    // Gone with its holder.
    EXPECT_EQ(CreateInChild(name), EResult::Created);
}

TEST_F(NamedMutex, DeadHolderLeavesNothingBehind)
{
    const std::string name = UniqueName("crash");
    testsupport::RunInChildProcess([&] {
        platform::CNamedMutex mutex;
        mutex.Create(name);
        ::_exit(0); // no destructor runs
        return 1;
    });
    platform::CNamedMutex mutex;
    EXPECT_EQ(mutex.Create(name), EResult::Created);
}

// A runtime folder that cannot hold the lock falls back to the user's folder
// in /tmp, where the single-instance check still works.
TEST_F(NamedMutex, UnusableRuntimeFolderFallsBackToTmp)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("file", "");
    for (const std::string& runtime : {temp.HostPath("missing/run"), temp.HostPath("file")}) {
        SCOPED_TRACE(runtime);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const std::string name = UniqueName("fallback");
        platform::CNamedMutex first;
        ASSERT_EQ(first.Create(name), EResult::Created);
        EXPECT_EQ(CreateInChild(name), EResult::AlreadyExists);
    }
}

} // namespace
