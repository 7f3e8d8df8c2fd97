/*
 * Writes, reads and deletes whole files in a real temporary folder, passing engine paths to the
 * calls and checking the result through host paths. Several tests also compare the folder's full
 * listing, because a temporary left behind counts as a failure just as wrong bytes do. Child
 * processes supply what one process cannot show about itself: a save cut short by a size limit, a
 * writer killed half-way, and a writer that is still running.
 */
#include "foundation/filesystem/WholeFile.h"

#include "foundation/common/Memory.h"
#include "foundation/filesystem/ReplacingFile.h"
#include "tests/support/BlockedChild.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Every entry of a host folder, hidden ones included.
std::set<std::string> Entries(const std::string& folder)
{
    // A folder that cannot be opened gives an empty set, so a comparison with expected names fails
    // instead of crashing. The set is sorted, which the dead-writer test relies on.
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

TEST(WholeFile, RoundTripsBytesAndEmptyFiles)
{
    testsupport::CTempFolder temp;
    const std::string name = temp.EnginePath("save.dat");
    // The data starts with a zero byte, so the length has to come from the argument; treating the
    // data as text would write nothing.
    EXPECT_TRUE(WriteWholeFile(name, "\0\1\2", 3));
    EXPECT_EQ(GetFileSizeByName(name), 3u);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(name, 3, bytes), EBoundedRead::Read);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 2}));

    // A null pointer with length 0 and a negative length both succeed and leave an empty file.
    EXPECT_TRUE(WriteWholeFile(name, nullptr, 0));
    EXPECT_TRUE(WriteWholeFile(name, "ignored", -5));
    EXPECT_EQ(temp.ReadHostFile("save.dat"), "");
    EXPECT_EQ(ReadWholeFile(name, 0, bytes), EBoundedRead::Read);
    // The vector still held 0, 1, 2 from the first read, so this also shows that a read replaces
    // the old contents.
    EXPECT_TRUE(bytes.empty());
    IMemory* memory = ReadWholeFileToMemory(name, 0);
    ASSERT_NE(memory, nullptr) << "an empty file is an empty block";
    EXPECT_EQ(memory->GetSize(), 0);
    memory->Release();

    EXPECT_EQ(Entries(temp.Host()), std::set<std::string>{"save.dat"}) << "no temporary left";
    EXPECT_EQ(ReadWholeFileToMemory(temp.EnginePath("missing"), 1), nullptr);
    EXPECT_EQ(ReadWholeFile(temp.EnginePath("missing"), 1, bytes), EBoundedRead::Failed);
    // A missing file has size 0, just like an empty one, so the size alone does not tell whether a
    // file exists.
    EXPECT_EQ(GetFileSizeByName(temp.EnginePath("missing")), 0u);
    // Missing parent folders are not created; the write fails instead.
    EXPECT_FALSE(WriteWholeFile(temp.EnginePath("no\\such\\folder.dat"), "x", 1));
}

TEST(WholeFile, ReplacingKeepsCaseAndPermissions)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("Config.ini", "old");
    ASSERT_EQ(::chmod(temp.HostPath("Config.ini").c_str(), 0640), 0);
    // The name differs from the host file's only in case. It must find and replace Config.ini; a
    // second file beside it would show up in the listing below.
    EXPECT_TRUE(WriteWholeFile(temp.EnginePath("CONFIG.INI"), "new", 3));
    EXPECT_EQ(temp.ReadHostFile("Config.ini"), "new");
    EXPECT_EQ(Entries(temp.Host()), std::set<std::string>{"Config.ini"});
    struct stat st;
    ASSERT_EQ(::stat(temp.HostPath("Config.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WholeFile, AFullDiskLeavesTheOldFileWhole)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("save.dat", "the old save");
    const std::string name = temp.EnginePath("save.dat");
    // A file-size limit makes the disk look full part-way through.
    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The child ignores SIGXFSZ first, since its default action would kill the process before
        // the write could return an error. The limit covers the whole process, hence the child:
        // 100000 bytes cannot fit into 4096, and the child returns 0 when the write reports
        // failure.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(100000, 'n');
        return WriteWholeFile(name, big.data(), static_cast<int>(big.size())) ? 1 : 0;
    }), 0) << "the write must report failure";
    EXPECT_EQ(temp.ReadHostFile("save.dat"), "the old save");
    EXPECT_EQ(Entries(temp.Host()), std::set<std::string>{"save.dat"}) << "no temporary left";
}

TEST(WholeFile, TheNextSaveRemovesTemporariesOfDeadWriters)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("save.dat", "the old save");
    const std::string name = temp.EnginePath("save.dat");
    // Killed half-way through a save: its temporary stays behind.
    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        filesystem::CReplacingFile file;
        // SIGKILL runs no destructors, so the temporary is not cleaned up. The child reaches the
        // return below only if opening or writing failed, so the expected -1 also proves that both
        // worked.
        if (file.Open(name) && file.Write("half", 4))
            ::kill(::getpid(), SIGKILL);
        return 0;
    }), -1);
    std::set<std::string> entries = Entries(temp.Host());
    ASSERT_EQ(entries.size(), 2u);
    // '.' sorts before 's', so the temporary comes first and save.dat second.
    const std::string leftover = *entries.begin();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    ASSERT_EQ(leftover.rfind(".save.dat.", 0), 0u) << leftover;

    // A writer that still runs keeps its temporary, and other files' stay too.
    testsupport::CBlockedChild live;
    ASSERT_TRUE(live.IsStarted());
    // A temporary is named by a dot, the target's name, the writer's process id, two more numbers
    // and .tmp. The id is what ties it to a running or dead writer.
    const std::string liveTemporary = ".save.dat." + std::to_string(live.Id()) + "-0-0.tmp";
    // Keeps the dead writer's id and numbers but names another target, so a save of save.dat must
    // leave it alone.
    const std::string other = ".other.dat" + leftover.substr(std::string(".save.dat").size());
    for (const std::string& kept : {liveTemporary, other, std::string(".save.dat.bak"), std::string("save.dat.1-0-0.tmp")})
        temp.WriteHostFile(kept, "x");

    EXPECT_TRUE(WriteWholeFile(name, "new", 3));
    EXPECT_EQ(temp.ReadHostFile("save.dat"), "new");
    // The leftover is the one name absent here. The last two survive because one has no process id
    // and the other no leading dot.
    EXPECT_EQ(Entries(temp.Host()), (std::set<std::string>{"save.dat", liveTemporary, other, ".save.dat.bak",
                                                           "save.dat.1-0-0.tmp"}));
}

TEST(WholeFile, TemporariesOfDeadWritersGoFromAWholeTreeAtOnce)
{
    // Temporaries of files that are never saved again, in the folder and
    // its sub-folders; a live writer's, look-alikes and one behind a link
    // stay.
    testsupport::CTempFolder temp;
    testsupport::CBlockedChild live;
    ASSERT_TRUE(live.IsStarted());
    // An id that no process can have marks a writer as dead without having to start and kill one.
    const std::string dead = std::to_string(testsupport::ImpossibleProcessId());
    const std::string alive = std::to_string(live.Id());
    temp.MakeHostFolder("Saves/Screenshot/deep");
    temp.MakeHostFolder("elsewhere");
    // The last name belongs to a target that itself starts with a dot, \".x\", hence the two dots.
    const std::vector<std::string> gone = {"Saves/.a.sav." + dead + "-0-0.tmp",
                                           "Saves/Screenshot/.Shot 1.bmp." + dead + "-3-15.tmp",
                                           "Saves/Screenshot/deep/..x." + dead + "-1-2.tmp"};
    // In order: a running writer, no leading dot, no target name, one number too few after the id,
    // extra text after .tmp, process id 0, and a proper leftover outside the tree.
    const std::vector<std::string> kept = {"Saves/.a.sav." + alive + "-0-0.tmp",
                                           "Saves/a.sav." + dead + "-0-0.tmp",
                                           "Saves/." + dead + "-0-0.tmp",
                                           "Saves/.a.sav." + dead + "-0.tmp",
                                           "Saves/.a.sav." + dead + "-0-0.tmpx",
                                           "Saves/.a.sav.0-0-0.tmp",
                                           "elsewhere/.b.sav." + dead + "-0-0.tmp"};
    for (const auto& list : {gone, kept})
        for (const std::string& name : list)
            temp.WriteHostFile(name, "x");
    // Following this link would reach the leftover in elsewhere, whose name matches in full, so
    // its survival shows that links are not entered.
    ASSERT_EQ(::symlink(temp.HostPath("elsewhere").c_str(), temp.HostPath("Saves/link").c_str()), 0);

    filesystem::RemoveDeadTemporariesBelow(temp.EnginePath("Saves"));
    for (const std::string& name : gone)
        EXPECT_EQ(temp.ReadHostFile(name), "<missing>") << name;
    for (const std::string& name : kept)
        EXPECT_EQ(temp.ReadHostFile(name), "x") << name;
    // A folder that is not there is no error.
    filesystem::RemoveDeadTemporariesBelow(temp.EnginePath("missing"));
}

TEST(WholeFile, DeleteRemovesFilesButNeverFolders)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("gone.dat", "x");
    temp.MakeHostFolder("folder");
    EXPECT_TRUE(DeleteFileByName(temp.EnginePath("gone.dat")));
    EXPECT_EQ(temp.ReadHostFile("gone.dat"), "<missing>");
    // Deleting a file that does not exist counts as success, while a folder is refused and stays.
    EXPECT_TRUE(DeleteFileByName(temp.EnginePath("never.dat")));
    EXPECT_FALSE(DeleteFileByName(temp.EnginePath("folder")));
    EXPECT_EQ(Entries(temp.Host()), (std::set<std::string>{"folder"}));
}

} // namespace
