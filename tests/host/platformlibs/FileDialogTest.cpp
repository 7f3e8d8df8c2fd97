/*
 * Calls the file dialog library by function number (0 open, 1 save, 2 folder) and checks what it
 * hands to the desktop's chooser programs and what it makes of their answers. CFakeFileChoosers
 * stands in for zenity and kdialog, records their arguments and returns a prepared path. Texts go
 * out converted from code page 932 to UTF-8, and the chosen path comes back converted the other
 * way with backslashes. The result is written into a string passed by reference, which changes
 * only when the call returns true. The last test uses the headless dialog instead of a chooser.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/FileDialog.h"
#include "platform/Headless.h"
#include "tests/support/FakeFileChoosers.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CFakeFileChoosers;
using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;
using Strings = std::vector<std::string>;

// "画像" and "テキスト" in code page 932, and their UTF-8 forms.
const std::string kPictures = "\x89\xe6\x91\x9c";
// The same words in the encoding the chooser programs receive.
const std::string kPicturesUtf8 = "\xe7\x94\xbb\xe5\x83\x8f";
const std::string kText = "\x83\x65\x83\x4c\x83\x58\x83\x67";
const std::string kTextUtf8 = "\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88";

// The main system is there because the library needs a main window before it shows a dialog; a
// test can hide that window.
class FileDialogLibrary : public ::testing::Test {
protected:
    // Function 0 or 1 with the reference's text, title, folder and filters.
    Result ChooseFile(unsigned function, std::int32_t file, const std::string& title, const std::string& folder,
                      const Strings& names, const Strings& patterns)
    {
        // file is the number of a string held by the caller. It is both the suggested name and the
        // place for the answer, so tests read it back with TextOf.
        return caller.Call(function, {caller.RefString(file), caller.String(title), caller.String(folder),
                                      caller.RefArray(caller.NewStringArray(names)),
                                      caller.RefArray(caller.NewStringArray(patterns))});
    }

    testsupport::CFakeMainSystem mainSystem;
    CLibraryCaller caller{filedialog::FileDialogDispatch};
};

// With both programs present only zenity is run.
TEST_F(FileDialogLibrary, ZenityGetsTitleStartAndFiltersInOrderAndTheChoiceComesBackAsAnEnginePath)
{
    CFakeFileChoosers choosers{"zenity", "kdialog"};
    choosers.Answer("/saves/" + kPicturesUtf8 + "/a.png");
    const std::int32_t file = caller.NewString("start.png");
    EXPECT_EQ(ChooseFile(0, file, kPictures, "/games/one", {kPictures, kText}, {"*.png;*.bmp", "*.txt"}),
              Result::Bool(true));
    // The folder and the string's text are joined into one start path. The semicolons between
    // patterns become spaces, and each filter is an argument of its own, in the order given.
    EXPECT_EQ(choosers.LastArguments("zenity"),
              (Strings{"--file-selection", "--title=" + kPicturesUtf8, "--filename=/games/one/start.png",
                       "--file-filter=" + kPicturesUtf8 + " | *.png *.bmp", "--file-filter=" + kTextUtf8 + " | *.txt"}));
    EXPECT_EQ(choosers.RunCount("kdialog"), 0) << "zenity comes first";
    // The slashes are turned into backslashes and the folder name is back in code page 932.
    EXPECT_EQ(caller.TextOf(file), "\\saves\\" + kPictures + "\\a.png");
}

// The same requests in kdialog's form, which differs in how the filters and the start path are
// passed.
TEST_F(FileDialogLibrary, KdialogStandsInWithoutZenity)
{
    CFakeFileChoosers choosers{"kdialog"};
    choosers.Answer("/games/one/b.txt");
    const std::int32_t file = caller.NewString("b.txt");
    EXPECT_EQ(ChooseFile(1, file, "Save", "/games/one", {kPictures, kText}, {"*.png;*.bmp", "*.txt"}),
              Result::Bool(true));
    // The filters travel in a single argument, one per line, with the patterns before the bar and
    // the name after it. That is the reverse of zenity's order.
    EXPECT_EQ(choosers.LastArguments("kdialog"),
              (Strings{"--title", "Save", "--getsavefilename", "/games/one/b.txt",
                       "*.png *.bmp|" + kPicturesUtf8 + "\n*.txt|" + kTextUtf8}));
    EXPECT_EQ(caller.TextOf(file), "\\games\\one\\b.txt");

    // The folder browser starts at the reference's text.
    const std::int32_t folder = caller.NewString("/games");
    choosers.Answer("/games/two");
    EXPECT_EQ(caller.Call(2, {caller.String(""), caller.String("Folder"), caller.RefString(folder)}), Result::Bool(true));
    // The start folder gets a trailing slash, so that it is opened itself and not taken as a name
    // inside its parent.
    EXPECT_EQ(choosers.LastArguments("kdialog"), (Strings{"--title", "Folder", "--getexistingdirectory", "/games/"}));
    EXPECT_EQ(caller.TextOf(folder), "\\games\\two");
}

// An empty title and empty filter lists must leave their arguments out, not pass them empty.
TEST_F(FileDialogLibrary, SaveAndFolderDialogsOfZenityAndADefaultTitle)
{
    CFakeFileChoosers choosers{"zenity"};
    choosers.Answer("/games/c.dat");
    const std::int32_t file = caller.NewString("");
    EXPECT_EQ(ChooseFile(1, file, "", "", {}, {}), Result::Bool(true));
    const Strings saveArguments = choosers.LastArguments("zenity");
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(saveArguments.size(), 4u) << "no title, no filters";
    EXPECT_EQ(saveArguments[1], "--save");
    EXPECT_EQ(saveArguments[2], "--confirm-overwrite");
    EXPECT_TRUE(saveArguments[3].starts_with("--filename=/")) << "the current folder, absolute";

    const std::int32_t folder = caller.NewString("/games");
    EXPECT_EQ(caller.Call(2, {caller.String(""), caller.String(""), caller.RefString(folder)}), Result::Bool(true));
    EXPECT_EQ(choosers.LastArguments("zenity"), (Strings{"--file-selection", "--directory", "--filename=/games/"}));
}

// Three calls on one string, each returning false for a different reason. The text "keep" has to
// survive them all.
TEST_F(FileDialogLibrary, CancelAndUnusableAnswersLeaveTheReferenceAlone)
{
    CFakeFileChoosers choosers{"zenity"};
    const std::int32_t file = caller.NewString("keep");
    EXPECT_EQ(ChooseFile(0, file, "", "", {}, {}), Result::Bool(false)) << "cancelled";

    // A name code page 932 cannot hold, and one longer than the dialog's
    // buffer, could not have come back.
    choosers.Answer("/games/\xf0\x9f\x98\x80.txt");
    // The answer holds a character outside code page 932. The call is refused as a whole; the name
    // is not returned with a replacement character.
    EXPECT_EQ(ChooseFile(0, file, "", "", {}, {}), Result::Bool(false));
    // The slash and 511 letters make 512 bytes.
    choosers.Answer("/" + std::string(511, 'n'));
    EXPECT_EQ(ChooseFile(0, file, "", "", {}, {}), Result::Bool(false));
    EXPECT_EQ(caller.TextOf(file), "keep");
    // The program was run each time, so the last two refusals happened after an answer had come
    // back.
    EXPECT_EQ(choosers.RunCount("zenity"), 3);
}

// An answer is prepared beforehand, so a false result here cannot come from a cancelled chooser.
// The run count of 0 confirms that none was started.
TEST_F(FileDialogLibrary, NothingIsShownForMismatchedFiltersOrWithoutAMainWindow)
{
    CFakeFileChoosers choosers{"zenity"};
    choosers.Answer("/games/a.txt");
    const std::int32_t file = caller.NewString("");
    // Three names against two patterns cannot be paired.
    EXPECT_EQ(ChooseFile(0, file, "", "", {"a", "b", "c"}, {"*.a", "*.b"}), Result::Bool(false));
    // Makes the lookup of the main window fail for the calls that follow, for the file dialog and
    // the folder dialog alike.
    mainSystem.hidden.push_back(IID_IMainWindow);
    EXPECT_EQ(ChooseFile(0, file, "", "", {}, {}), Result::Bool(false));
    EXPECT_EQ(caller.Call(2, {caller.String(""), caller.String(""), caller.RefString(file)}), Result::Bool(false));
    EXPECT_EQ(choosers.RunCount("zenity"), 0);
    EXPECT_EQ(caller.Call(3, {}), Result::Invalid());
}

// Two dialogs are tried with no program installed, and the hint must appear only for the first.
TEST_F(FileDialogLibrary, WithoutAnyChooserTheDialogCancelsAndTheUserIsToldOnce)
{
    CFakeFileChoosers choosers{};
    // The memory of having told the user is global, so an earlier test could already have used up
    // the one notice.
    win32only::ResetNoChooserNotice();
    mainSystem.hasOutputLog = true;
    // With boxes switched off the notice goes to the output log, where the loop below can count
    // it.
    usernotice::SetNoBoxes(true);
    const std::int32_t file = caller.NewString("keep");
    EXPECT_EQ(ChooseFile(0, file, "", "", {}, {}), Result::Bool(false));
    EXPECT_EQ(ChooseFile(1, file, "", "", {}, {}), Result::Bool(false));
    usernotice::SetNoBoxes(false);
    int notices = 0;
    // A text counts only if it names both programs; the bool adds 0 or 1.
    for (const std::string& text : mainSystem.outputLog.texts)
        notices += text.find("zenity") != std::string::npos && text.find("kdialog") != std::string::npos;
    EXPECT_EQ(notices, 1);
}

// No chooser is faked here. The answer queued in the headless interface comes back unchanged,
// drive letter included.
TEST_F(FileDialogLibrary, HeadlessTheStandInAnswers)
{
    platform::CHeadlessUi& ui = platform::CHeadlessUi::Instance();
    ui.Reset();
    ui.QueueFileDialogAnswer("C:\\save\\a.txt");
    const std::int32_t file = caller.NewString("a.txt");
    EXPECT_EQ(ChooseFile(0, file, "T", "C:\\save", {"n"}, {"*.txt"}), Result::Bool(true));
    EXPECT_EQ(caller.TextOf(file), "C:\\save\\a.txt");
    ASSERT_EQ(ui.GetFileDialogs().size(), 1u);
    EXPECT_EQ(ui.GetFileDialogs()[0].title, "T");
    EXPECT_EQ(ui.GetFileDialogs()[0].folder, "C:\\save");
    // The one queued answer was used up by the first call.
    EXPECT_EQ(ChooseFile(0, file, "", "", {}, {}), Result::Bool(false)) << "nothing queued: cancelled";
    // The interface is shared by the whole process, so the recorded dialogs are dropped for the
    // tests that follow.
    ui.Reset();
}

} // namespace
