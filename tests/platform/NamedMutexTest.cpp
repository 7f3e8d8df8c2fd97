#include "platform/NamedMutex.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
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
    test::CTempFolder m_runtime;
};

using EResult = platform::CNamedMutex::EResult;

std::string UniqueName(const char* what)
{
    return std::string("merel-test\\") + what + "-" + std::to_string(::getpid());
}

// What Create answers in a separate process.
EResult CreateInChild(const std::string& name)
{
    const pid_t child = ::fork();
    if (child == 0) {
        platform::CNamedMutex mutex;
        ::_exit(static_cast<int>(mutex.Create(name)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<EResult>(WEXITSTATUS(status));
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
    const pid_t child = ::fork();
    if (child == 0) {
        platform::CNamedMutex mutex;
        mutex.Create(name);
        ::_exit(0); // no destructor runs
    }
    ::waitpid(child, nullptr, 0);
    platform::CNamedMutex mutex;
    EXPECT_EQ(mutex.Create(name), EResult::Created);
}

} // namespace
