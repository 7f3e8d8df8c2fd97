/*
 * Checks the factory that hands out one archive object for each identifier and merges opened files
 * into it. The tests cover the objects made on demand, the lookup of archive files, the game
 * folder archives named after the compiled script, the rebuilt mark across all archives, and the
 * reference counts that let a holder outlive the factory. Files are made by CArchiveFolder, and
 * expected failures are run with stderr captured because they write to the log.
 */
#include "data/obkfactory/OBKFactory.h"

#include "data/obkfactory/OBKFile.h"
#include "foundation/common/StringWrapper.h"
#include "tests/data/obkfactory/ArchiveFolder.h"
#include "tests/support/FakeMainSystem.h"

#include <gtest/gtest.h>

namespace {

using testsupport::BytesOf;

// The folder member is constructed before the factory is created and outlives its destruction, so
// the archives never lose their folder while the fixture's factory is alive.
class OBKFactory : public ::testing::Test {
protected:
    OBKFactory() { CreateOBKFactory(); }
    ~OBKFactory() override { DestroyOBKFactory(); }

    static IOBKFactory& Factory() { return *obkfactory::GetOBKFactory(); }

    testsupport::CArchiveFolder folder;
};

TEST_F(OBKFactory, AnIdentifierNeverOpenedGetsOneEmptyObjectThatStays)
{
    // Asking for an unknown identifier creates its object, so callers get no null here.
    IOBKFile* first = Factory().Get(6);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCount(), 0);
    EXPECT_EQ(Factory().Get(6), first);
    EXPECT_NE(Factory().Get(1), first);
}

TEST_F(OBKFactory, OpeningMergesFilesIntoTheIdentifiersObject)
{
    folder.Write("Sound.obk", {{"bgm\\a.ogg", BytesOf("s")}, {"se\\b.ogg", BytesOf("s")}}, 3);
    // bgm\a.wav has the same key as bgm\a.ogg from the first file, so two and two entries make
    // three. The two files also differ in version, which does not hinder the merge.
    folder.Write("Voice.obk", {{"voice\\c.ogg", BytesOf("v")}, {"bgm\\a.wav", BytesOf("v")}}, 2);
    EXPECT_TRUE(Factory().Open(5, "Sound.obk"));
    EXPECT_TRUE(Factory().Open(5, "Voice.obk"));
    // Opening the same file again succeeds and adds nothing.
    EXPECT_TRUE(Factory().Open(5, "Voice.obk"));
    EXPECT_EQ(Factory().Get(5)->GetCount(), 3);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Factory().Open(0, "Missing.obk"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Factory().Get(0)->GetCount(), 0);
}

TEST_F(OBKFactory, ExistsLooksForTheArchiveFileOfTheName)
{
    folder.Write("Extra.obk", {{"a", BytesOf("a")}}, 2);
    // A folder that bears the name of an archive must not count as one.
    folder.Temp().MakeHostFolder("Folder.obk");
    EXPECT_TRUE(Factory().Exists("Extra.txt"));
    EXPECT_TRUE(Factory().Exists("Extra"));
    EXPECT_FALSE(Factory().Exists("Folder"));
    EXPECT_FALSE(Factory().Exists("Other.obk"));
    EXPECT_FALSE(Factory().Exists(nullptr));
}

TEST_F(OBKFactory, GameFolderArchivesAreNamedAfterTheCompiledScript)
{
    testsupport::CFakeMainSystem mainSystem;
    // The extension is cut off and the archive's suffix added: Game.ain and CG.obk give
    // GameCG.obk.
    mainSystem.codeName = "Game.ain";
    folder.Write("GameCG.obk", {{"cg\\title.qnt", BytesOf("t")}}, 3);
    folder.WriteBytes("Game3D.obk", BytesOf("damaged"));

    IOBKFile* cg = OpenGameFolderArchive(obkfactory::kCGArchive, "CG.obk");
    ASSERT_NE(cg, nullptr);
    EXPECT_TRUE(cg->Exists("CG\\Title"));
    // An absent file leaves the identifier with an empty object.
    IOBKFile* flat = OpenGameFolderArchive(obkfactory::kFlatArchive, "Flat.obk");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetCount(), 0);
    // A file that is there but cannot be read gives null.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenGameFolderArchive(obkfactory::k3DArchive, "3D.obk"), nullptr);
    ::testing::internal::GetCapturedStderr();

    DestroyOBKFactory();
    EXPECT_EQ(OpenGameFolderArchive(obkfactory::kCGArchive, "CG.obk"), nullptr);
}

TEST_F(OBKFactory, GameFolderArchivesNeedTheMainSystem)
{
    folder.Write("codeCG.obk", {{"a", BytesOf("a")}}, 3);
    // No main system is set up in this test, so there is no script name to build the file name
    // from.
    EXPECT_EQ(OpenGameFolderArchive(obkfactory::kCGArchive, "CG.obk"), nullptr);
}

TEST_F(OBKFactory, ArchivesAreRebuiltUntilOneIsNot)
{
    EXPECT_TRUE(AreArchivesRebuilt());
    folder.Write("r.obk", {{"a", BytesOf("a")}}, 3, true);
    folder.Write("n.obk", {{"a", BytesOf("a")}}, 2, false);
    ASSERT_TRUE(Factory().Open(1, "r.obk"));
    EXPECT_TRUE(AreArchivesRebuilt());
    // One archive without the mark is enough to turn the answer for the whole factory, although
    // identifier 1 still holds a rebuilt one.
    ASSERT_TRUE(Factory().Open(2, "n.obk"));
    EXPECT_FALSE(AreArchivesRebuilt());
    DestroyOBKFactory();
    EXPECT_TRUE(AreArchivesRebuilt());
}

TEST_F(OBKFactory, AHolderKeepsTheFactoryAndItsArchivesPastTheirDestruction)
{
    folder.Write("k.obk", {{"kept", BytesOf("k")}}, 3);
    IOBKFactory* held = obkfactory::GetOBKFactory();
    // The factory and the archive each get a reference of their own, since the pointers from the
    // getters would not keep them alive past the replacement below.
    held->AddRef();
    IOBKFile* archive = held->Get(4);
    archive->AddRef();
    ASSERT_TRUE(held->Open(4, "k.obk"));

    // Creating again replaces the current factory by a new, empty one, while the old one lives on
    // through the reference held here.
    CreateOBKFactory();
    EXPECT_NE(obkfactory::GetOBKFactory(), held);
    EXPECT_EQ(obkfactory::GetOBKFactory()->Get(4)->GetCount(), 0);
    EXPECT_EQ(held->Get(4), archive);
    // Gives up the old factory; from here on the archive lives by the test's own reference and
    // must still know its entries.
    held->Release();
    EXPECT_TRUE(archive->Exists("kept"));
    archive->Release();
}

} // namespace
