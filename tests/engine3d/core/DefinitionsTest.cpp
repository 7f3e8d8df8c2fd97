/*
 * Exercises the reader that keeps one EX tree per model folder and looks up values by a key, a dot
 * and a path inside the file. The tests write loose files or an archive first, then build a reader
 * with LooseReader or a manager with MakeManager, so that order has to be kept. Text written after
 * that reaches a reader through Reanalyse or AddFromText. Message boxes gathered by TakeBoxes show
 * which failures the user is told about, and calls into the main EX file show what scripts see.
 */
#include "data/DataLibraries.h"
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/VuzaEXReader.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/ResourceFixture.h"
#include "tests/support/EXDump.h"
#include "tests/support/FakePageMachine.h"
#include "tests/support/LibraryCaller.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/ObjType.h"

namespace {

using namespace engine3dtest;
using Names = std::vector<std::string>;

// The asterisks give the depth: foot lies in leg, which lies in Parts, so its path is
// Parts.leg.foot. The text holds an integer, a string, a float and nested trees, so one file
// serves the typed getters.
constexpr const char* kHero = "Scale = 7\n"
                              "Name = \"hero\"\n"
                              "Parts\n* arm = 1\n* leg\n** foot = 2\n"
                              "Motion\n* speed = 1.5\n";

class Definitions : public CResourceFixture {
protected:
    // The folder reader of a debug-mode manager over the loose folder.
    sealengine::CVuzaEXReader& LooseReader()
    {
        auto* reader = new sealengine::CVuzaEXReader(m_temp.EnginePath("3D") + "\\");
        reader->LoadFolder();
        // The Release gives back the reference that came with new, once m_reader has its own. The
        // returned reference is therefore good only until the next LooseReader call or the end of
        // the fixture.
        m_reader.Reset(reader);
        reader->Release();
        return *reader;
    }

    // Builds a VM string array with the given strings in order. The page belongs to the table of
    // machine and is not freed by the tests, so the reference can be used throughout a test.
    tarnvm::CArrayPage& Array(const Names& strings)
    {
        tarnvm::CArrayPage& array =
            *machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::String, -1, 0));
        array.Alloc(static_cast<int>(strings.size()));
        for (std::size_t i = 0; i < strings.size(); ++i)
            array.SetString(static_cast<int>(i), strings[i].c_str());
        return array;
    }
    // Copies the page into a vector, so one comparison covers count, order and content.
    static Names Strings(tarnvm::CArrayPage& array)
    {
        Names strings;
        for (int i = 0; i < array.GetCount(); ++i)
            strings.push_back(array.GetString(i)->Get());
        return strings;
    }

    common::CCountedRef<sealengine::CVuzaEXReader> m_reader;
    // The program only returns. The fixture needs the machine for its page table.
    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
};

// A name is cut at its first dot: chara\hero.Parts.leg.foot gives the key chara\hero and the path
// Parts.leg.foot, whose value is 2. The key is the folder of the file, not the file's own name,
// and its letter case does not matter.
TEST_F(Definitions, DottedNamesReachTheModelsFile)
{
    // extra.txt is listed first but does not analyse: hero.txtex is the file.
    WriteLoose("chara/hero/extra.txt", BytesOf("Scale = ]"));
    WriteLoose("chara/hero/hero.txtex", BytesOf(kHero));
    WriteLoose("root.txt", BytesOf("Value = 3\n"));
    sealengine::CVuzaEXReader& reader = LooseReader();
    // The types seen here are 6 for a whole file, 7 for a tree inside one, 1 for an integer and 0
    // for nothing found. A tree has no integer value, so GetInt gives the default 5 for it just as
    // for a missing name. The last row reaches root.txt, which lies directly in the folder.
    const struct {
        const char* name;
        int type;
        int value; // GetInt with the default 5
    } cases[] = {
        {"chara\\hero", 6, 5},
        {"chara\\hero.Parts", 7, 5},
        {"chara\\hero.Scale", 1, 7},
        {"CHARA\\Hero.Scale", 1, 7},
        {"chara\\hero.Parts.leg.foot", 1, 2},
        // A model name with a dot of its own is cut at that dot.
        {"chara\\hero.alt", 0, 5},
        {"chara\\villain.Scale", 0, 5},
        {"unknown", 0, 5},
        {".Value", 1, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reader.GetType(c.name), c.type) << c.name;
        EXPECT_EQ(reader.GetInt(c.name, 5), c.value) << c.name;
        EXPECT_EQ(reader.Exists(c.name), c.type != 0) << c.name;
    }
    common::CStringWrapper text;
    reader.GetString(&text, "Chara\\HERO.Name", "d");
    EXPECT_EQ(text.Str(), "hero");
    reader.GetString(&text, "nobody.Name", "d");
    EXPECT_EQ(text.Str(), "d");
    EXPECT_FLOAT_EQ(reader.GetFloat("chara\\hero.Motion.speed", 0.0f), 1.5f);
    // A bare key gives the top of the file and a path gives the tree at its end. Names are then
    // relative to that tree, so arm is asked for without Parts.
    EXPECT_EQ(reader.GetTree("chara\\hero")->GetInt("Scale", 0), 7);
    EXPECT_EQ(reader.GetTree("chara\\hero.Parts")->GetInt("arm", 0), 1);
    EXPECT_EQ(reader.GetTree("chara\\hero.alt"), nullptr);
    // The root lists the files by key.
    ASSERT_EQ(reader.GetTreeCount(), 2);
    reader.GetTreeName(&text, 0);
    EXPECT_EQ(text.Str(), "");
    reader.GetTreeName(&text, 1);
    EXPECT_EQ(text.Str(), "chara\\hero");
    // The two files have the indexes 0 and 1, so 2 is one past the end and is refused.
    EXPECT_FALSE(reader.GetTreeName(&text, 2));
    // Files count as trees of the root. The Value in root.txt belongs to that file's tree and is
    // not counted as data here.
    EXPECT_EQ(reader.GetDataCount(), 0);
}

// For a whole file the three old strings vanish and the result comes in name order, Motion before
// Parts, although the text has Parts first. For a path inside a file the old strings stay and leg
// is added after them.
TEST_F(Definitions, TreeNamesReplaceForAWholeFileAndAppendForAPath)
{
    WriteLoose("chara/hero/hero.txtex", BytesOf(kHero));
    sealengine::CVuzaEXReader& reader = LooseReader();
    tarnvm::CArrayPage& whole = Array({"a", "b", "c"});
    EXPECT_TRUE(reader.GetTreeNames(&whole, "chara\\hero"));
    EXPECT_EQ(Strings(whole), (Names{"Motion", "Parts"}));
    tarnvm::CArrayPage& path = Array({"a", "b", "c"});
    EXPECT_TRUE(reader.GetTreeNames(&path, "chara\\hero.Parts"));
    EXPECT_EQ(Strings(path), (Names{"a", "b", "c", "leg"}));
    EXPECT_TRUE(reader.GetValueNames(&path, "chara\\hero.Parts"));
    // The array still holds the earlier names, so only its last entry is checked. The value
    // directly in Parts is arm, while foot lies one level deeper and is not the last name.
    EXPECT_EQ(Strings(path).back(), "arm");
    // A whole file is refused for value names, although this one has Scale and Name at its top.
    EXPECT_FALSE(reader.GetValueNames(&path, "chara\\hero"));
    EXPECT_FALSE(reader.GetTreeNames(&path, "nobody"));
}

// Binary data is taken only for a key that has no file yet, while text replaces an existing file
// as long as it analyses.
TEST_F(Definitions, AdditionsReplaceOnlyWhereTheyMay)
{
    WriteLoose("chara/hero/hero.txtex", BytesOf(kHero));
    sealengine::CVuzaEXReader& reader = LooseReader();
    const std::string binary = testsupport::EXByteForm("Scale = 9\n");
    // This points into binary, which must therefore live until both AddFromBinary calls are done.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(binary.data());
    // The key matches the loaded file in spite of its capitals, so the addition is refused and
    // Scale stays 7 instead of becoming 9.
    EXPECT_FALSE(reader.AddFromBinary("Chara\\Hero", bytes, static_cast<int>(binary.size())));
    EXPECT_EQ(reader.GetInt("chara\\hero.Scale", 0), 7);
    EXPECT_TRUE(reader.AddFromBinary("chara\\other", bytes, static_cast<int>(binary.size())));
    EXPECT_EQ(reader.GetInt("chara\\other.Scale", 0), 9);

    // A load that holds the file keeps reading it while it is replaced.
    const sealengine::SEXTree held = reader.FindTree("chara\\hero");
    // The text is analysed before the old tree is given up: a failure leaves Scale at 7, not
    // missing.
    EXPECT_FALSE(reader.AddFromText("chara\\hero", "Scale = ]"));
    EXPECT_EQ(reader.GetInt("chara\\hero.Scale", 0), 7);
    EXPECT_TRUE(reader.AddFromText("chara\\hero", "Scale = 11\n"));
    EXPECT_EQ(reader.GetInt("chara\\hero.Scale", 0), 11);
    // Replacing puts a new tree under the key and does not change the old one. The held tree still
    // says 7 while a new lookup says 11.
    EXPECT_EQ(held->GetInt("Scale", 0), 7);
}

TEST_F(Definitions, TheFirstPolEntrysCompanionWinsInItsDirectory)
{
    // Two pol entries share chara\hero. The first, a.pol.zlb, decides, so Scale is 1 from a.txt.ex
    // and not 2 from b.txtex.ex. Both endings, .txt.ex and .txtex.ex, are accepted for a
    // companion.
    WriteArchive({{"chara\\hero\\a.pol.zlb", modeltool::WriteZlbContainer(BytesOf("pol"))},
                  {"chara\\hero\\a.txt.ex", BytesOf(testsupport::EXByteForm("Scale = 1\nName = \"a\"\n"))},
                  {"chara\\hero\\b.pol.zlb", modeltool::WriteZlbContainer(BytesOf("pol"))},
                  {"chara\\hero\\b.txtex.ex", BytesOf(testsupport::EXByteForm("Scale = 2\n"))},
                  {"chara\\villain\\villain.pol.zlb", modeltool::WriteZlbContainer(BytesOf("pol"))},
                  {"chara\\villain\\villain.txtex.ex",
                   BytesOf(testsupport::EXByteForm("Scale = 3\nName = \"villain\"\n"))}});
    MakeManager(false);
    EXPECT_EQ(m_manager->GetEXTree("chara\\hero")->GetInt("Scale", 0), 1);
    EXPECT_EQ(m_manager->GetEXTree("Chara\\Villain")->GetInt("Scale", 0), 3);
    EXPECT_FALSE(m_manager->GetEXTree("chara\\nobody"));
    // In debug mode the loose definition file of the model stays.
    WriteLoose("chara/hero/hero.txtex", BytesOf(kHero));
    // The archive is unchanged, so the hero now has two sources: the loose file with 7 and the
    // companion with 1. The villain has no loose file and still comes from the archive, as the
    // script call below shows.
    MakeManager(true);
    EXPECT_EQ(m_manager->GetEXTree("chara\\hero")->GetInt("Scale", 0), 7);
    EXPECT_TRUE(TakeBoxes().empty());

    // Scripts read the definitions as the main EX file's reader 1.
    testsupport::CLibraryCaller ex{mainexfile::MainEXFileDispatch};
    using Result = testsupport::CLibraryCaller::SResult;
    // The last argument picks reader 1. The defaults, d here and -1 in the next call, differ from
    // the stored values, so a failed lookup could not pass for a hit.
    EXPECT_EQ(ex.Call(17, {ex.String("chara\\villain.Name"), ex.String("d"), testsupport::CLibraryCaller::Int(1)}),
              Result::Text("villain"));
    EXPECT_EQ(ex.Call(15, {ex.String("chara\\hero.Parts.leg.foot"), testsupport::CLibraryCaller::Int(-1),
                           testsupport::CLibraryCaller::Int(1)}),
              Result::Int(2));
}

TEST_F(Definitions, ACompanionTheArchiveCannotDeliverFailsTheSetUp)
{
    WriteArchive({{"chara\\hero\\hero.pol.zlb", modeltool::WriteZlbContainer(BytesOf("pol"))},
                  {"chara\\hero\\hero.txt.ex", BytesOf(testsupport::EXByteForm("Scale = 1\n"))}});
    // Starts as true, so the false below must have come from the set-up.
    bool initialized = true;
    // The companion's bytes are gone by the time they are wanted, because 3D.obk then holds only
    // three letters. The box still names the entry, so its listing was known.
    MakeManager(false, &initialized, [&] { m_temp.WriteHostFile("3D.obk", "cut"); });
    EXPECT_FALSE(initialized);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{FormatString(sealengine::texts::kCompanionFailed,
                                                                 "chara\\hero\\hero.txt.ex")});
}

TEST_F(Definitions, AFailedReanalysisIsShownAndKeepsTheOldFile)
{
    WriteLoose("chara/hero/hero.txtex", BytesOf(kHero));
    MakeManager(true);
    ASSERT_TRUE(m_manager->GetEXTree("chara\\hero"));
    // The manager and this separate reader both have to load the good text before it is
    // overwritten, or there would be no old file to keep.
    sealengine::CVuzaEXReader& reader = LooseReader();
    WriteLoose("chara/hero/hero.txtex", BytesOf("Scale = ]"));
    WriteLoose("chara/other/other.txt", BytesOf("Scale = 4\n"));
    const std::string expected = std::string(sealengine::texts::kDefinitionReanalyseBegin) + "chara\\hero" +
                                 sealengine::texts::kDefinitionReanalyseEnd;
    // One box names the file.
    EXPECT_FALSE(reader.Reanalyse());
    // The new file in chara/other analyses and adds no box, so the list holds the hero's failure
    // alone.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{expected});
    // The old tree stays in use after the failure, so Scale is 7.
    EXPECT_EQ(reader.GetInt("chara\\hero.Scale", 0), 7);
    // Scripts reanalyse through the main EX file's reader 1.
    IEXReader* definitions = FindMainEXReader(1);
    ASSERT_NE(definitions, nullptr);
    EXPECT_FALSE(definitions->Reanalyse());
    const std::vector<std::string> boxes = TakeBoxes();
    // The box only has to be among those shown by this call, unlike the exact list checked above.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), expected), boxes.end());
    EXPECT_EQ(m_manager->GetEXTree("chara\\hero")->GetInt("Scale", 0), 7);
    // Folders that had no file get theirs.
    EXPECT_EQ(m_manager->GetEXTree("chara\\other")->GetInt("Scale", 0), 4);
}

} // namespace
