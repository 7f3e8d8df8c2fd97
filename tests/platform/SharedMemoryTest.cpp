/*
 * Exercises named shared memory between processes: one side creates and writes, another opens and
 * reads, and the name goes away with its last holder. Child processes report through their exit
 * codes, which the parent compares. The last test plants objects by hand through the host's own
 * calls, to see which ones are refused.
 */
#include "platform/SharedMemory.h"


#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using EResult = platform::CSharedMemory::EResult;

// The process id keeps test runs going on at the same time apart. Children use the string captured
// from the parent, as a call made in the child would give another name.
std::string UniqueName(const char* what)
{
    return std::string("MerelTest") + what + std::to_string(::getpid());
}

TEST(SharedMemory, OthersReadWhatTheCreatorWrote)
{
    const std::string name = UniqueName("Text");
    platform::CSharedMemory creator;
    ASSERT_EQ(creator.Create(name, 6), EResult::Created);
    ASSERT_EQ(creator.GetSize(), 6u);
    ASSERT_TRUE(creator.Write(0, "hello", 6));

    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        platform::CSharedMemory reader;
        // One byte more than the memory holds: a read of 7 that returns 6 shows that the length is
        // cut at the end.
        char read[7] = {};
        if (!reader.Open(name) || reader.GetSize() != 6 || reader.Read(0, read, sizeof read) != 6)
            return 1;
        return std::memcmp(read, "hello", 6) == 0 ? 0 : 2;
    }), 0);

    creator.Close();
    platform::CSharedMemory late;
    EXPECT_FALSE(late.Open(name));
}

TEST(SharedMemory, CreatingANameThatExistsFails)
{
    const std::string name = UniqueName("Busy");
    platform::CSharedMemory first;
    ASSERT_EQ(first.Create(name, 16), EResult::Created);

    // The exit code packs two facts, the result and 10 more if the object is open after the failed
    // creation, so one comparison checks both.
    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        platform::CSharedMemory second;
        const EResult result = second.Create(name, 16);
        return static_cast<int>(result) + (second.IsOpen() ? 10 : 0);
    }), static_cast<int>(EResult::AlreadyExists));

    // Also while only a reader still holds it; the last close frees it.
    platform::CSharedMemory reader;
    ASSERT_TRUE(reader.Open(name));
    first.Close();
    platform::CSharedMemory third;
    EXPECT_EQ(third.Create(name, 16), EResult::AlreadyExists);
    EXPECT_FALSE(third.IsOpen());
    reader.Close();
    EXPECT_EQ(third.Create(name, 16), EResult::Created);
}

TEST(SharedMemory, NameOfACrashedCreatorCanBeMadeAgain)
{
    const std::string name = UniqueName("Stale");
    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        platform::CSharedMemory memory;
        const bool created = memory.Create(name, 8) == EResult::Created;
        ::_exit(created ? 0 : 1); // leaves the name behind
        // Not reached, but it gives the lambda its int result. _exit runs no destructors, so
        // memory is never closed.
        return 2;
    }), 0);
    platform::CSharedMemory again;
    // No living process holds the name any more, so Create takes it over instead of answering
    // AlreadyExists.
    EXPECT_EQ(again.Create(name, 8), EResult::Created);
}

TEST(SharedMemory, ZeroSizeAndMissingNamesFail)
{
    platform::CSharedMemory memory;
    EXPECT_EQ(memory.Create(UniqueName("Zero"), 0), EResult::Failed);
    EXPECT_FALSE(memory.Open(UniqueName("Missing")));
    EXPECT_FALSE(memory.IsOpen());
}

TEST(SharedMemory, NamesOpenToOthersOrOfOthersAreNotOurs)
{
    // Made by hand as another program would: open to everyone, or (where
    // the test may give files away) another user's, left behind by nobody.
    struct SCase {
        const char* what;
        mode_t mode;
        bool otherOwner;
    };
    for (const SCase& c : {SCase{"open to others", 0666, false}, SCase{"group readable", 0640, false},
                           SCase{"another user's", 0600, true}}) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && ::geteuid() != 0)
            continue;
        const std::string name = UniqueName("Planted");
        // The host's own form of the name makes shm_open create the very object that Open will
        // look for.
        const std::string hostName = platform::GetSharedMemoryHostName(name);
        const int fd = ::shm_open(hostName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // A new object is empty. With 8 bytes in it, the refusal below cannot be due to a zero
        // size.
        EXPECT_EQ(::ftruncate(fd, 8), 0);
        // The mode given to shm_open is cut by the umask, while fchmod sets exactly the bits of
        // the case.
        EXPECT_EQ(::fchmod(fd, c.mode), 0);
        if (c.otherOwner) {
            EXPECT_EQ(::fchown(fd, 65534, 65534), 0);
        }
        ::close(fd);
        platform::CSharedMemory reader;
        EXPECT_FALSE(reader.Open(name));
        EXPECT_FALSE(reader.IsOpen());
        // Another user's name is never taken over as a stale one.
        if (c.otherOwner) {
            platform::CSharedMemory creator;
            EXPECT_EQ(creator.Create(name, 8), EResult::AlreadyExists);
        }
        ::shm_unlink(hostName.c_str());
    }
}

} // namespace
