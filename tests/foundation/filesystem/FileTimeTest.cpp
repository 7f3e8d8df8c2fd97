/*
 * Checks that file stamps are returned as broken-down local time and that failures zero the
 * result. The time zone is fixed first, because the expected day and hour depend on it, and then
 * the file's stamps are set to known seconds.
 */
#include "foundation/filesystem/FileTime.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

namespace {

TEST(FileTime, StampsComeInLocalTime)
{
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    testsupport::CTempFolder temp;
    temp.WriteHostFile("f.txt", "x");
    // 2021-03-14 15:09:26 UTC, a Sunday; in JST (UTC+9) Monday 00:09:26.
    const timespec times[2] = {{1615734566, 0}, {1615734566 - 86400, 0}};
    // The first entry sets the access time and the second the write time. They are one day apart,
    // so mixing them up would give the wrong day.
    ASSERT_EQ(::utimensat(AT_FDCWD, temp.HostPath("f.txt").c_str(), times, 0), 0);

    SFileTime access, write, creation;
    ASSERT_TRUE(GetFileLastAccessTime(temp.EnginePath("F.TXT"), access));
    EXPECT_EQ(access.year, 2021);
    EXPECT_EQ(access.month, 3);
    EXPECT_EQ(access.day, 15);
    EXPECT_EQ(access.dayOfWeek, 1);
    EXPECT_EQ(access.hour, 0);
    EXPECT_EQ(access.minute, 9);
    EXPECT_EQ(access.second, 26);
    ASSERT_TRUE(GetFileLastWriteTime(temp.EnginePath("f.txt"), write));
    EXPECT_EQ(write.day, 14);
    EXPECT_EQ(write.dayOfWeek, 0);
    EXPECT_TRUE(GetFileCreationTime(temp.EnginePath("f.txt"), creation));
    // utimensat cannot set a creation time, so only a lower bound is checked.
    EXPECT_GE(creation.year, 2021);
    ::unsetenv("TZ");
}

TEST(FileTime, FailuresClearEveryField)
{
    testsupport::CTempFolder temp;
    SFileTime time;
    // Non-zero values everywhere make a field that was not cleared show up in the sum.
    time.year = time.month = time.day = time.dayOfWeek = time.hour = time.minute = time.second = 9;
    EXPECT_FALSE(GetFileLastWriteTime(temp.EnginePath("missing"), time));
    EXPECT_EQ(time.year + time.month + time.day + time.dayOfWeek + time.hour + time.minute + time.second, 0);
    EXPECT_FALSE(GetFileCreationTime(temp.Engine(), time)) << "a folder is no file";
}

} // namespace
