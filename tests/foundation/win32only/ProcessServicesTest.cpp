/*
 * Checks three services that work by name across processes or from the environment: the
 * single-instance mutex, the shared text mailbox and registry keys. Child processes play the
 * second program, and their return value tells the parent what happened.
 */
#include "foundation/win32only/DualBoot.h"
#include "foundation/win32only/FileMapping.h"
#include "foundation/win32only/Registry.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The process id keeps test runs at the same time apart. Children use the name made by the parent,
// so both sides mean the same object.
std::string UniqueName(const char* what)
{
    return std::string(what) + std::to_string(::getpid());
}

TEST(DualBoot, SecondInstanceIsRefused)
{
    testsupport::CTempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.Host().c_str(), 1);
    const std::string name = UniqueName("FennMutex");
    {
        // The scope releases the name at its end, which lets the child below create it and answer
        // 1.
        win32only::CDualBoot first;
        ASSERT_TRUE(first.Create(name));
        EXPECT_EQ(testsupport::RunInChildProcess([&] { return win32only::CDualBoot().Create(name) ? 1 : 0; }), 0);
        EXPECT_TRUE(first.Create(name)) << "creating again drops the old handle first";
    }
    EXPECT_EQ(testsupport::RunInChildProcess([&] { return win32only::CDualBoot().Create(name) ? 1 : 0; }), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(FileMapping, MailboxIsReadableByNameWhileItsCreatorHoldsIt)
{
    const std::string name = UniqueName("QuillVMOutput");
    win32only::CFileMapping mailbox;
    ASSERT_TRUE(mailbox.Create(name, 6));
    EXPECT_EQ(mailbox.GetName(), name);
    // Six bytes are the five characters and the closing zero, which fill the mapping exactly.
    ASSERT_TRUE(mailbox.Write(0, "text!", 6));

    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        win32only::CFileMapping other;
        if (other.Create(name, 6))
            return 1; // the name exists: creating it must fail
        std::string text;
        // Asks for up to 16 although 6 were written; the text ends at its zero. Codes 1 and 2 show
        // which step failed.
        if (!other.Open(name) || !other.ReadText(16, text) || text != "text!")
            return 2;
        return 0;
    }), 0);

    mailbox.Close();
    EXPECT_EQ(mailbox.GetSize(), 0u);
    EXPECT_EQ(mailbox.GetName(), "");
    EXPECT_TRUE(mailbox.Create(name, 6)) << "the next text can make the name again";
    EXPECT_FALSE(win32only::CFileMapping().Open(UniqueName("NoSuchMapping")));
}

TEST(Win32Registry, OpensListedKeysOnly)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("keys", "HKEY_LOCAL_MACHINE\\SOFTWARE\\MerelSoft\\Game\n");
    ::setenv("MEREL_REGISTRY_FILE", temp.HostPath("keys").c_str(), 1);
    win32only::CRegistry key;
    EXPECT_TRUE(key.Open(platform::ERegistryRoot::LocalMachine, "SOFTWARE\\MerelSoft\\Game"));
    EXPECT_TRUE(key.IsOpen());
    // The file lists the key under the other root, so this fails, and it must also close the key
    // opened before.
    EXPECT_FALSE(key.Open(platform::ERegistryRoot::CurrentUser, "SOFTWARE\\MerelSoft\\Game"));
    EXPECT_FALSE(key.IsOpen());
    ::unsetenv("MEREL_REGISTRY_FILE");
}

} // namespace
