/*
 * Runs small assembler scripts that call the data libraries by name, and checks the globals and
 * files they leave. The fixture registers the libraries and creates their components; Machine
 * wraps the script's code into a whole program and Run executes it to the message pump. Results
 * travel through numbered globals, so the order of the declarations in the globals string has to
 * match the numbers pushed in the script. Files and start-up data have to be in place before Run,
 * since the script reads them while it runs.
 */
#include "data/DataLibraries.h"
#include "data/commonsystemdata/CommonSystemData.h"
#include "data/exfile/EXWriter.h"
#include "data/mainexfile/MainEXFile.h"
#include "data/msgskip/MsgSkip.h"
#include "data/obkfactory/OBKFactory.h"
#include "data/passregister/PassRegister.h"
#include "data/textfile/TextFile.h"
#include "data/vsfile/VSFile.h"
#include "tests/data/obkfactory/ArchiveFolder.h"
#include "tests/support/EXDump.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

using testsupport::BytesOf;

// A path inside an assembler string literal.
std::string Literal(std::string path)
{
    std::string quoted;
    for (char c : path) {
        // The assembler reads a backslash as the start of an escape, so a folder separator has to
        // be doubled: a\new would otherwise hold a line break.
        if (c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// Scripts that call the data libraries by name, run on the machine with
// the data components in place.
class DataLibraryScript : public ::testing::Test {
protected:
    // Standard error is captured last and its text is thrown away. GoogleTest allows one capture
    // at a time, so the destructor has to end it before the next test starts its own.
    DataLibraryScript()
    {
        data::RegisterHLLLibraries();
        CreateMainEXFile();
        CreateOBKFactory();
        CreateVSFile();
        CreateCommonSystemData();
        CreateMsgSkip();
        CreatePassRegister();
        ::testing::internal::CaptureStderr();
    }
    ~DataLibraryScript() override
    {
        ::testing::internal::GetCapturedStderr();
        // The constructor doesn't make the text file and EX writers; a script does, and may leave
        // them open. They're released here, before the components go in reverse order of creation.
        DestroyTextFileWriter();
        exfile::ReleaseEXWriters();
        DestroyPassRegister();
        DestroyMsgSkip();
        DestroyCommonSystemData();
        DestroyVSFile();
        DestroyOBKFactory();
        DestroyMainEXFile();
    }

    // The machine over the code (ending at the script's message pump) with
    // the libraries and globals given.
    static std::unique_ptr<testsupport::CScriptMachine> Machine(const std::string& code, std::string_view libraries,
                                                                const std::string& globals)
    {
        // text, all and tables are named locals that live until ScriptProgram has built the
        // program, whether the fields copy them or just refer to them. "system" is put in front
        // because the closing Peek call needs it.
        testsupport::SScriptProgram program;
        const std::string text = "main:\n" + code + "\nCALLHLL \"system\" \"Peek\" void\n";
        program.code = text;
        const std::string all = std::string("\"system\", ") + std::string(libraries);
        program.libraries = all;
        const std::string tables = "globals { " + globals + " }";
        program.tables = tables;
        return std::make_unique<testsupport::CScriptMachine>(testsupport::ScriptProgram(program));
    }
    // The first message box is printed for a failed start, if there is one; Reports()[0] needs no
    // such check, as the message is evaluated only once the assertion has failed. An ASSERT here
    // ends Run, not the calling test.
    static void Run(testsupport::CScriptMachine& machine)
    {
        ASSERT_TRUE(machine.Initialize()) << (machine.Boxes().empty() ? "" : machine.Boxes()[0]);
        EXPECT_TRUE(machine.VM().RunUntilMessagePump());
        ASSERT_TRUE(machine.Reports().empty()) << machine.Reports()[0];
    }
};

TEST_F(DataLibraryScript, OBKFactoryOpensListsAndSearchesAnArchive)
{
    // PUSHGLOBALPAGE and PUSH n name global n as the target, and ASSIGN POP stores the call's
    // result there; a string target takes REF, S_ASSIGN and DeletePage instead. FindPrefix has to
    // be the last search, because GetFoundCount and GetFoundName answer for the latest one: 2
    // rather than the 3 of FindContaining or the 1 of FindSuffix.
    auto machine = Machine(R"(
        PUSHGLOBALPAGE PUSH 0 S_PUSH "Extra" CALLHLL "OBKFactory" "Exists" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 PUSH 1 S_PUSH "Extra.obk" CALLHLL "OBKFactory" "Open" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 PUSH 1 CALLHLL "OBKFactory" "GetCount" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 3 REF PUSH 1 PUSH 0 CALLHLL "OBKFactory" "GetName" void S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 4 PUSH 1 S_PUSH "e" CALLHLL "OBKFactory" "FindContaining" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 6 PUSH 1 S_PUSH "click" CALLHLL "OBKFactory" "FindSuffix" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 5 PUSH 1 S_PUSH "BGM" CALLHLL "OBKFactory" "FindPrefix" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 7 PUSH 1 CALLHLL "OBKFactory" "GetFoundCount" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 8 REF PUSH 1 PUSH 1 CALLHLL "OBKFactory" "GetFoundName" void S_ASSIGN DeletePage
    )",
                           "\"OBKFactory\"",
                           "bool exists, bool opened, int count, string name, int containing, int prefix, int suffix, "
                           "int found, string foundName");
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(obkpack::BuildOBKImage(
        {{"bgm\\Title.ogg", BytesOf("t")}, {"bgm\\end.ogg", BytesOf("e")}, {"se\\click.wav", BytesOf("c")}}, {}, image,
        error))
        << error;
    machine->Folder().WriteHostFile("Extra.obk", std::string(image.begin(), image.end()));
    Run(*machine);
    // Names come back in lower case and without extension. A set is used because the test doesn't
    // fix which entry has number 0.
    const std::set<std::string> names{"bgm\\title", "bgm\\end", "se\\click"};
    EXPECT_EQ(machine->Global(0), 1);
    EXPECT_EQ(machine->Global(1), 1);
    EXPECT_EQ(machine->Global(2), 3);
    EXPECT_TRUE(names.contains(machine->GlobalString(3))) << machine->GlobalString(3);
    // All three names contain an e, the one in se\click being in the folder part. The next check
    // shows that case is ignored, as BGM finds the two bgm entries.
    EXPECT_EQ(machine->Global(4), 3);
    EXPECT_EQ(machine->Global(5), 2);
    EXPECT_EQ(machine->Global(6), 1);
    EXPECT_EQ(machine->Global(7), 2);
    const std::string found = machine->GlobalString(8);
    EXPECT_TRUE(found == "bgm\\title" || found == "bgm\\end") << found;
}

TEST_F(DataLibraryScript, TheSmallStoresWriteWhatTheScriptGives)
{
    const testsupport::CTempFolder saves;
    const testsupport::CSaveFolder saveFolder(saves.Engine());
    const std::string out = Literal(saves.EnginePath("out.txt"));
    // In the raw string \r and \n reach the assembler as escapes, which it turns into characters.
    // The reading calls get a second global for the value, while their own result, stored in the
    // first, tells success. SetRead has no POP after it because it leaves no result.
    auto machine = Machine(R"(
        S_PUSH "v.vsf" CALLHLL "VSFile" "OpenWrite" void POP
        PUSH 258 CALLHLL "VSFile" "WriteInt" void POP
        CALLHLL "VSFile" "Close" void POP
        S_PUSH "v.vsf" CALLHLL "VSFile" "OpenRead" void POP
        PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 1 CALLHLL "VSFile" "ReadInt" void ASSIGN POP

        S_PUSH ")" + out + R"(" CALLHLL "TextFile" "Open" void POP
        S_PUSH "a\r" CALLHLL "TextFile" "Write" void POP
        S_PUSH "\nb\n" CALLHLL "TextFile" "Write" void POP
        CALLHLL "TextFile" "Close" void POP
        PUSHGLOBALPAGE PUSH 2 S_PUSH ")" + out + R"(" PUSHGLOBALPAGE PUSH 3 REF CALLHLL "TextFile" "Read" void ASSIGN POP

        S_PUSH "count" PUSH 41 CALLHLL "CommonSystemData" "SetInt" void POP
        PUSHGLOBALPAGE PUSH 4 S_PUSH "count" PUSHGLOBALPAGE PUSH 5 CALLHLL "CommonSystemData" "GetInt" void ASSIGN POP

        PUSH 1 S_PUSH "marks.psr" CALLHLL "PassRegister" "SetFileName" void POP
        PUSH 1 PUSH 7 CALLHLL "PassRegister" "AddInt" void POP
        PUSHGLOBALPAGE PUSH 6 PUSH 1 PUSH 7 CALLHLL "PassRegister" "HasInt" void ASSIGN POP

        PUSH 3 CALLHLL "MsgSkip" "SetRead" void
        PUSHGLOBALPAGE PUSH 7 PUSH 3 CALLHLL "MsgSkip" "IsRead" void ASSIGN POP
    )",
                           R"("VSFile", "TextFile", "CommonSystemData", "PassRegister", "MsgSkip")",
                           "bool vsRead, int vsValue, bool textRead, string text, bool csdRead, int csdValue, "
                           "bool passed, int read");
    // The fixture just creates the component; it has to be started before the script marks message
    // 3 as read.
    ASSERT_TRUE(StartMsgSkip(8, ""));
    Run(*machine);
    // The last four bytes are the int 258, or 0x0102, low byte first: 02 01 00 00.
    EXPECT_EQ(saves.ReadHostFile("v.vsf"), std::string("VSF\0\0\0\0\0\x01\x02\x01\0\0", 13));
    EXPECT_EQ(machine->Global(0), 1);
    EXPECT_EQ(machine->Global(1), 258);
    EXPECT_EQ(saves.ReadHostFile("out.txt"), "a\r\nb\r\n") << "the carriage return ending one write counts for the next";
    EXPECT_EQ(machine->Global(2), 1);
    EXPECT_EQ(machine->GlobalString(3), "a\r\nb\r\n");
    EXPECT_EQ(machine->Global(4), 1);
    EXPECT_EQ(machine->Global(5), 41);
    EXPECT_EQ(machine->Global(6), 1);
    EXPECT_NE(saves.ReadHostFile("marks.psr"), "<missing>");
    EXPECT_EQ(machine->Global(7), 1);
}

TEST_F(DataLibraryScript, EXWriterTextReadsBackEqual)
{
    // The writers get the ids 0 and 1, kept in the globals of the same number. "t.a" names the
    // value a in a table t. PAGE_COPY hands LoadText a copy of the string, so global 2 keeps its
    // own for the comparison with global 3.
    auto machine = Machine(R"(
        PUSHGLOBALPAGE PUSH 0 CALLHLL "EXWriter" "Create" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 0 REF S_PUSH "x" PUSH 5 CALLHLL "EXWriter" "SetInt" void POP
        PUSHGLOBALPAGE PUSH 0 REF S_PUSH "t.a" S_PUSH "line\n" CALLHLL "EXWriter" "SetString" void POP
        PUSHGLOBALPAGE PUSH 0 REF S_PUSH "list" F_PUSH 0.5 CALLHLL "EXWriter" "AddArrayFloat" void POP
        PUSHGLOBALPAGE PUSH 0 REF PUSHGLOBALPAGE PUSH 2 REF CALLHLL "EXWriter" "GetText" void POP
        PUSHGLOBALPAGE PUSH 1 CALLHLL "EXWriter" "Create" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 2 REF PAGE_COPY CALLHLL "EXWriter" "LoadText" void POP
        PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 3 REF CALLHLL "EXWriter" "GetText" void POP
    )",
                           "\"EXWriter\"", "int first, int other, string text, string again");
    Run(*machine);
    EXPECT_EQ(machine->Global(0), 0);
    EXPECT_EQ(machine->Global(1), 1);
    const std::string text = machine->GlobalString(2);
    // Set as x, t and list, the values are listed in order of name.
    EXPECT_EQ(testsupport::DumpEXText(text), "list: [f:0.5]\nt: {a: \"line\n\"}\nx: 5\n");
    EXPECT_EQ(machine->GlobalString(3), text);
}

TEST_F(DataLibraryScript, MainEXFileReadsTheMainDataAndKeepsItsStateInAnIntArray)
{
    // Loaded files are named as the script gives them, relative to the
    // current folder.
    const testsupport::CTempFolder files;
    files.WriteHostFile("more.txtex", "v = \"more\" // a comment");
    const std::string more = Literal(files.EnginePath("more.txtex"));
    // Id 0 stands for the main data, and the first loaded file gets 2. SaveState comes before
    // Release so that the state still lists the file; after LoadState the read of v uses the old
    // id in global 2. The second Load follows the restore and must get a new id.
    auto machine = Machine(R"(
        PUSHGLOBALPAGE PUSH 0 REF S_PUSH "name" S_PUSH "none" PUSH 0 CALLHLL "MainEXFile" "GetString" void
            S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 1 S_PUSH "level" PUSH -1 PUSH 0 CALLHLL "MainEXFile" "GetInt" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 S_PUSH ")" + more + R"(" CALLHLL "MainEXFile" "Load" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 3 REF CALLHLL "MainEXFile" "SaveState" void POP
        PUSHGLOBALPAGE PUSH 2 REF CALLHLL "MainEXFile" "Release" void
        PUSHGLOBALPAGE PUSH 4 PUSHGLOBALPAGE PUSH 3 REF CALLHLL "MainEXFile" "LoadState" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 5 REF S_PUSH "v" S_PUSH "none" PUSHGLOBALPAGE PUSH 2 REF
            CALLHLL "MainEXFile" "GetString" void S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 6 S_PUSH ")" + more + R"(" CALLHLL "MainEXFile" "Load" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 7 S_PUSH "" PUSHGLOBALPAGE PUSH 8 REF PUSH 0 CALLHLL "MainEXFile" "GetValueNames" void
            ASSIGN POP
    )",
                           "\"MainEXFile\"",
                           "string name, int level, int id, array<int> state, bool restored, string v, int next, "
                           "bool listed, array<string> names");
    const testsupport::CTempFolder& folder = machine->Folder();
    // The files go into the machine's folder, so they're written after it is made and before
    // LoadMainEXFile reads them. name is in the first debug folder and the game file, level in the
    // game file and the last debug folder, so both steps of precedence are tested.
    folder.WriteHostFile("codeEX.ex", testsupport::EXByteForm("name = \"main\"\nlevel = 3"));
    folder.MakeHostFolder("DebugData/01_First/EX");
    folder.MakeHostFolder("DebugData/02_Last/EX");
    folder.WriteHostFile("DebugData/01_First/EX/first.txtex", "name = \"first\"");
    folder.WriteHostFile("DebugData/02_Last/EX/last.txtex", "level = 99\nextra = 7");
    // Debug mode is on just for loading, which is when the debug folders are read; their values
    // stay in effect after it's switched off.
    machine->MainSystem().debugMode = true;
    ASSERT_TRUE(LoadMainEXFile(machine->MainSystem()));
    machine->MainSystem().debugMode = false;
    Run(*machine);

    EXPECT_EQ(machine->GlobalString(0), "first") << "the first debug folder wins over the game file";
    EXPECT_EQ(machine->Global(1), 3) << "the game file wins over the last debug folder";
    EXPECT_EQ(machine->Global(2), 2);
    const tarnvm::CArrayPage* state = machine->VM().GetPageTable().GetArrayPage(machine->Global(3));
    ASSERT_NE(state, nullptr);
    // Two empty name lists and one loaded file: three counts, the id and
    // the path with its NUL.
    const std::size_t imageSize = 4 * 4 + files.EnginePath("more.txtex").size() + 1;
    // The plus one means at least one byte of padding: a path of 20 characters gives 16 + 20 + 1 =
    // 37 bytes and 10 ints, one of 23 gives 40 bytes and 11 ints.
    EXPECT_EQ(static_cast<std::size_t>(state->Count()), imageSize / 4 + 1);
    EXPECT_EQ(machine->Global(4), 1);
    EXPECT_EQ(machine->GlobalString(5), "more") << "the state brought the released file back under its id";
    EXPECT_EQ(machine->Global(6), 3) << "ids are not handed out twice";
    EXPECT_EQ(machine->Global(7), 1);
    tarnvm::CArrayPage* names = machine->VM().GetPageTable().GetArrayPage(machine->Global(8));
    ASSERT_NE(names, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < names->GetCount(); ++i)
        texts.push_back(names->GetString(i)->Get());
    // Sorted because the order of the names isn't part of the test. The first folder gives one
    // name, the game file two and the last folder two, and repeated names are kept.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"extra", "level", "level", "name", "name"}))
        << "the names of every reader of the main data";
}

} // namespace
