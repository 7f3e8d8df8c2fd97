/*
 * Fills a temporary folder with dummy files and checks how the debug loader indexes them by bare
 * name, without folder or extension, and reads them back. The contents are filler, as only paths
 * and sizes are compared. Register has to come before any lookup, and calling it again replaces
 * the index.
 */
#include "images/cgmanager/DebugCGLoader.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class DebugCGLoader : public ::testing::Test {
protected:
    void Write(const std::string& relative, std::size_t size)
    {
        const std::size_t slash = relative.rfind('/');
        if (slash != std::string::npos)
            folder.MakeHostFolder(relative.substr(0, slash));
        folder.WriteHostFile(relative, std::string(size, 'x'));
    }
    // The path the loader keeps for the name, relative to the folder.
    std::string PathOf(const std::string& name)
    {
        const std::string path = loader.GetPath(name);
        // Cuts off the folder and the separator after it; an empty path, meaning not found, stays
        // empty.
        return path.empty() ? "" : path.substr(folder.Engine().size() + 1);
    }

    testsupport::CTempFolder folder;
    cgmanager::CDebugCGLoader loader;
};

TEST_F(DebugCGLoader, NamesFindFilesWhateverTheirExtensionAndFolder)
{
    Write("a.png", 150);
    Write("sub/a.qnt", 10);
    Write("b/x.png", 5000);
    Write("a/x.png", 10);
    Write("a.b.png", 10);
    Write(".hidden.png", 10);
    ::testing::internal::CaptureStderr();
    loader.Register(true, folder.Engine());
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(PathOf("a"), "a.png");
    EXPECT_EQ(PathOf("a.jpg"), "a.png");
    // Of two files with the same name, "a\\x.png" is kept although "b/x.png" was written earlier.
    EXPECT_EQ(PathOf("x.bmp"), "a\\x.png");
    // Requests lose their last extension too: "a.b" asks for "a".
    EXPECT_EQ(PathOf("a.b.qnt"), "a.b.png");
    EXPECT_EQ(PathOf("a.b"), "a.png");
    // A request with a folder finds nothing, since the index holds bare names, and case counts as
    // well.
    EXPECT_EQ(PathOf("sub\\a"), "");
    EXPECT_EQ(PathOf("A"), "");
    EXPECT_FALSE(loader.Exists(".hidden"));
    // Two duplicates, each named once (standard error is UTF-8).
    EXPECT_NE(log.find("\xE3\x80\x90" "a\xE3\x80\x91"), std::string::npos) << log;
    EXPECT_NE(log.find("\xE3\x80\x90" "x\xE3\x80\x91"), std::string::npos) << log;

    // ReadHead returns at most 200 bytes: this 150-byte file comes whole, the 5000-byte one below
    // is cut to 200, and LoadFile returns all 5000.
    IMemory* small = loader.ReadHead("a");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetSize(), 150);
    small->Release();
    // With only "b" registered, "x" now means the 5000-byte file instead of the 10-byte one in
    // "a".
    loader.Register(true, folder.Engine() + "\\b");
    IMemory* large = loader.ReadHead("x");
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->GetSize(), 200);
    large->Release();
    IMemory* whole = loader.LoadFile("x");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetSize(), 5000);
    whole->Release();
}

TEST_F(DebugCGLoader, OutsideDebugModeNothingIsFound)
{
    Write("a.png", 10);
    // The folder and the file exist, so the false flag alone keeps the index empty.
    loader.Register(false, folder.Engine());
    EXPECT_FALSE(loader.Exists("a"));
    EXPECT_EQ(loader.ReadHead("a"), nullptr);
    EXPECT_EQ(loader.LoadFile("a"), nullptr);
    // A missing folder gives an empty index.
    loader.Register(true, folder.Engine() + "\\none");
    EXPECT_FALSE(loader.Exists("a"));
}

} // namespace
