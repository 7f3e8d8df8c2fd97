/*
 * Writes start files into a temporary folder, loads them and checks both the values read and the
 * message boxes shown. The headless user interface collects the boxes for the whole process, so it
 * is reset before each test and again wherever a test wants to see only the boxes of its next
 * load. A failure inside an included file travels outwards, and each enclosing file adds its own
 * box, so the order of the texts tells how deep the failure was.
 */
#include "host/startup/IniFile.h"

#include "foundation/usernotice/UserNotice.h"
#include "platform/Headless.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::CHeadlessUi;

// "【 X 】の読み込みに失敗しました" and the other texts, for the file names used below.
std::string ReadFailed(const std::string& name)
{
    // The space after the second escape also ends it: a hexadecimal escape takes in every
    // hexadecimal digit that follows.
    return "\x81\x79 " + name + " \x81\x7a\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
}
std::string TokenizeFailed(const std::string& name)
{
    return "\x81\x79 " + name + " \x81\x7a\x82\xcc\x89\xf0\x90\xcd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
}
std::string ParseError(const std::string& name)
{
    return "\x81\x79 " + name + " \x81\x7a\x89\xf0\x90\xcd\x83\x47\x83\x89\x81\x5b";
}
std::string UnknownKey(const std::string& token)
{
    return "\x82\x68\x82\x6d\x82\x68\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x89\xf0\x90\xcd\x95\x73\x94\x5c\x82\xc8\x8b\x4c\x8d\x86\x81\x79 " +
           token + " \x81\x7a\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb5\x82\xbd";
}
// The token is the one found where the comma was expected, not the one before the gap: for "a.dll"
// "b.dll" it is b.dll.
std::string MissingComma(const std::string& file, const std::string& token)
{
    return "\x82\x68\x82\x6d\x82\x68\x83\x74\x83\x40\x83\x43\x83\x8b\x81\x79 " + file + " \x81\x7a\n\x81\x79 " + token +
           " \x81\x7a\x82\xcc\x8c\xe3\x82\xc9\x81\x79 , \x81\x7a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
}

// "テスト" in code page 932.
const std::string kJapaneseGameName = "\x83\x65\x83\x58\x83\x67";

// Each test gets a new fixture, and with it an empty folder and an ini object that still holds its
// defaults. Within one test, a second Load works on the same ini object and adds to what the first
// left there.
class IniFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The boxes and the switch that turns them off outlive a test, so both are put back before
        // anything is loaded.
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
    }

    bool Load(const std::string& text, const std::string& name = "MerelStart.ini")
    {
        folder.WriteHostFile(name, text);
        return ini.Load(name);
    }

    // The texts of all boxes since the last reset, oldest first.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& box : CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    std::vector<std::string> LoadDLL()
    {
        std::vector<std::string> entries;
        for (int i = 0; i < ini.GetLoadDLLCount(); ++i)
            entries.emplace_back(ini.GetLoadDLL(i));
        return entries;
    }

    // Members are built in the order they are declared: start takes its value from folder, so
    // folder must come first, and it is then destroyed after start.
    testsupport::CTempFolder folder;
    testsupport::CStartFolder start{folder.Engine()};
    startup::CIniFile ini;
};

TEST_F(IniFile, DefaultsWithoutKeys)
{
    ASSERT_TRUE(Load("; nothing but a comment\n// and another\n"));
    EXPECT_EQ(ini.GetIniFileVersion(), 1);
    EXPECT_STREQ(ini.GetGameName(), "");
    EXPECT_STREQ(ini.GetCodeName(), "code.ain");
    EXPECT_EQ(ini.GetBootName(), "FennMutex");
    EXPECT_STREQ(ini.GetDLLFolder(), "DLL");
    EXPECT_STREQ(ini.GetSaveFolder(), "SaveData");
    EXPECT_FALSE(ini.UseJoypad());
    // With an empty list even index 0 is out of range; both ends of the range answer with null.
    EXPECT_EQ(ini.GetLoadDLL(0), nullptr);
    EXPECT_EQ(ini.GetLoadDLL(-1), nullptr);
    EXPECT_EQ(ini.GetViewWidth(), 1920);
    EXPECT_EQ(ini.GetViewHeight(), 1080);
    EXPECT_EQ(ini.GetSubViewWidth(), 1280);
    EXPECT_EQ(ini.GetSubViewHeight(), 720);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(IniFile, ValuesTakeTokensExactly)
{
    struct SCase {
        const char* text;
        const char* gameName;
        const char* codeName;
        int version;
        bool joypad;
    };
    // The table keeps only a pointer to the characters, so the joined text needs a named string
    // that lives as long as the table.
    const std::string quotedJapanese = "GameName = \"" + kJapaneseGameName + "\"";
    // Quotes protect comment marks, 2.9 is cut to 2, and only the token true, quoted or not,
    // switches the joypad on, so 1 leaves it off. The last of two equal keys wins. The keys in the
    // last case change none of the checked values, but their values must be read over correctly
    // for GameName to be found after them.
    const SCase cases[] = {
        {"GameName = Sample1", "Sample1", "code.ain", 1, false},
        {"GameName=\"a ; b // c\"", "a ; b // c", "code.ain", 1, false},
        {quotedJapanese.c_str(), kJapaneseGameName.c_str(), "code.ain", 1, false},
        {"CodeName = \"game.ain\"", "", "game.ain", 1, false},
        {"IniFileVersion = 2.9", "", "code.ain", 2, false},
        {"IniFileVersion = -7", "", "code.ain", -7, false},
        {"UseJoypad = 1", "", "code.ain", 1, false},
        {"UseJoypad = true", "", "code.ain", 1, true},
        {"UseJoypad = \"true\"", "", "code.ain", 1, true},
        {"GameName = A GameName = B", "B", "code.ain", 1, false},
        {"MainVM = 3 UseCD = x VolumeValancer[1] = 2, 3 ViewWidth = 640 GameName = Z", "Z", "code.ain", 1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new object for each case, so that a value set by one case cannot pass for the default
        // of the next.
        startup::CIniFile fresh;
        folder.WriteHostFile("MerelStart.ini", c.text);
        ASSERT_TRUE(fresh.Load("MerelStart.ini"));
        EXPECT_STREQ(fresh.GetGameName(), c.gameName);
        EXPECT_STREQ(fresh.GetCodeName(), c.codeName);
        EXPECT_EQ(fresh.GetIniFileVersion(), c.version);
        EXPECT_EQ(fresh.UseJoypad(), c.joypad);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(IniFile, FailuresShowTheirTexts)
{
    struct SCase {
        const char* text;
        std::vector<std::string> shown;
    };
    const std::string unquotedJapanese = "GameName = " + kJapaneseGameName;
    // Where the bad token stands decides the text: an unclosed quote after "GameName =" is a parse
    // error, while the same quote in place of a key is a tokenizer error. A missing comma shows
    // its own text first and then the parse error of the file.
    const SCase cases[] = {
        // A Shift-JIS byte cannot start a token; in value position the key fails.
        {unquotedJapanese.c_str(), {ParseError("MerelStart.ini")}},
        {"\x83\x65 = 1", {TokenizeFailed("MerelStart.ini")}},
        {"GameName = \"open", {ParseError("MerelStart.ini")}},
        {"\"open", {TokenizeFailed("MerelStart.ini")}},
        // The dot ends the identifier and then cannot start a key.
        {"CodeName = game.ain", {TokenizeFailed("MerelStart.ini")}},
        {"GameName \"x\"", {ParseError("MerelStart.ini")}},
        {"IniFileVersion = abc", {ParseError("MerelStart.ini")}},
        {"IniFileVersion =", {ParseError("MerelStart.ini")}},
        {"LoadDLL = { \"a.dll\" \"b.dll\" }", {MissingComma("MerelStart.ini", "b.dll"), ParseError("MerelStart.ini")}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CHeadlessUi::Instance().Reset();
        startup::CIniFile fresh;
        folder.WriteHostFile("MerelStart.ini", c.text);
        EXPECT_FALSE(fresh.Load("MerelStart.ini"));
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(IniFile, UnknownKeysAreReportedAndSkipped)
{
    // Only the unknown token itself is skipped, not its value. The "=" after Colour is therefore
    // read as the next key and reported too, and then "GameName = Kept" is read as usual. Neither
    // report makes the load fail.
    ASSERT_TRUE(Load("Colour = GameName = Kept"));
    EXPECT_STREQ(ini.GetGameName(), "Kept");
    EXPECT_EQ(Shown(), (std::vector<std::string>{UnknownKey("Colour"), UnknownKey("=")}));
}

TEST_F(IniFile, MissingFileFailsWithReadText)
{
    EXPECT_FALSE(ini.Load("MerelStart.ini"));
    EXPECT_EQ(Shown(), std::vector<std::string>{ReadFailed("MerelStart.ini")});
}

TEST_F(IniFile, OverlongTokenIsATokenizerError)
{
    // 12287 characters between the quotes are the most a token takes; one more fails. The token
    // stands in value position, so the box shows the parse error and not the tokenizer's text.
    EXPECT_TRUE(Load("GameName = \"" + std::string(12287, 'x') + "\""));
    EXPECT_EQ(std::string(ini.GetGameName()).size(), 12287u);
    EXPECT_FALSE(Load("GameName = \"" + std::string(12288, 'x') + "\""));
    EXPECT_EQ(Shown(), std::vector<std::string>{ParseError("MerelStart.ini")});
}

TEST_F(IniFile, LoadDLLListsAccumulate)
{
    // A comma before the closing brace, an empty list and a name without quotes are all accepted.
    // The empty list adds nothing and does not clear the entries before it.
    ASSERT_TRUE(Load("LoadDLL = { \"a.dll\", \"b.dll\", }\nLoadDLL = {}\nLoadDLL = { c }"));
    EXPECT_EQ(LoadDLL(), (std::vector<std::string>{"a.dll", "b.dll", "c"}));
}

TEST_F(IniFile, IncludesApplyOtherFiles)
{
    folder.WriteHostFile("more.inc", "GameName = Included LoadDLL = { \"x.dll\" }");
    // An include is applied at its place in the list, so x.dll lands between first.dll and
    // last.dll, and the include's own name is not an entry. A missing ".inn" is passed over and
    // the load still succeeds.
    ASSERT_TRUE(Load("LoadDLL = { \"first.dll\", \"more.inc\", \"absent.inn\", \"last.dll\" }"));
    EXPECT_STREQ(ini.GetGameName(), "Included");
    EXPECT_EQ(LoadDLL(), (std::vector<std::string>{"first.dll", "x.dll", "last.dll"}));

    // A missing ".inc" fails every enclosing file.
    CHeadlessUi::Instance().Reset();
    folder.WriteHostFile("outer.inc", "LoadDLL = { \"gone.inc\" }");
    EXPECT_FALSE(Load("LoadDLL = { \"outer.inc\" }"));
    // The innermost failure comes first, then one parse error for each file on the way out.
    EXPECT_EQ(Shown(), (std::vector<std::string>{ReadFailed("gone.inc"), ParseError("outer.inc"), ParseError("MerelStart.ini")}));
}

TEST_F(IniFile, SelfIncludeFailsInsteadOfRecursing)
{
    // The two files include each other, and the upper-case ending counts as an include as well.
    // The chain is MerelStart.ini, a.inc, B.INC and a.inc again; the second a.inc is refused with
    // the tokenizer's text, and the three files around it follow with parse errors.
    folder.WriteHostFile("a.inc", "LoadDLL = { \"B.INC\" }");
    folder.WriteHostFile("B.INC", "LoadDLL = { \"a.inc\" }");
    EXPECT_FALSE(Load("LoadDLL = { \"a.inc\" }"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{TokenizeFailed("a.inc"), ParseError("B.INC"), ParseError("a.inc"),
                                                 ParseError("MerelStart.ini")}));

    CHeadlessUi::Instance().Reset();
    // The file loaded first belongs to the chain too. A missing ".inn" would be passed over, but
    // one that includes itself fails the load.
    EXPECT_FALSE(Load("LoadDLL = { \"MerelStart.ini.inn\" }", "MerelStart.ini.inn"));
}

TEST_F(IniFile, IncludeChainsAreBounded)
{
    // "d<i>.inc" includes "d<i+1>.inc"; the last one sets the name.
    const auto writeChain = [&](int length) {
        for (int i = 1; i < length; ++i)
            folder.WriteHostFile("d" + std::to_string(i) + ".inc",
                                 "LoadDLL = { \"d" + std::to_string(i + 1) + ".inc\" }");
        folder.WriteHostFile("d" + std::to_string(length) + ".inc", "GameName = Deep");
    };
    writeChain(10);
    ASSERT_TRUE(Load("LoadDLL = { \"d1.inc\" }"));
    EXPECT_STREQ(ini.GetGameName(), "Deep");

    // The longer chain also rewrites d10.inc, which ended the short one, so that it now leads on
    // to d11.inc.
    writeChain(200);
    EXPECT_FALSE(Load("GameName = Top LoadDLL = { \"d1.inc\" }"));
    const std::vector<std::string> shown = Shown();
    // The start file and d1 to d63 make 64 nested files, and d64 is the first one refused. That
    // gives one tokenizer error, 63 parse errors for d63 down to d1 and one for the start file: 65
    // boxes.
    ASSERT_EQ(shown.size(), 65u);
    EXPECT_EQ(shown.front(), TokenizeFailed("d64.inc"));
    EXPECT_EQ(shown[1], ParseError("d63.inc"));
    EXPECT_EQ(shown.back(), ParseError("MerelStart.ini"));
}

TEST_F(IniFile, IncludesStayInsideTheGameFolder)
{
    folder.MakeHostFolder("sub");
    folder.WriteHostFile("sub/inner.inc", "GameName = Inner");
    // The file holds a single backslash here, which must lead into the host's subfolder.
    ASSERT_TRUE(Load("LoadDLL = { \"sub\\inner.inc\" }"));
    EXPECT_STREQ(ini.GetGameName(), "Inner");

    // Steps above the folder, also after first entering sub, rooted paths and drive letters all
    // fail. The ".inn" names show that this is a refusal and not a file that was not found, since
    // a missing ".inn" lets the load succeed.
    for (const char* name : {"..\\x.inc", "sub\\..\\..\\x.inc", "\\etc\\x.inc", "/etc/x.inn", "C:\\x.inn"}) {
        SCOPED_TRACE(name);
        CHeadlessUi::Instance().Reset();
        EXPECT_FALSE(Load(std::string("LoadDLL = { \"") + name + "\" }"));
        ASSERT_FALSE(Shown().empty());
    }
}

} // namespace
