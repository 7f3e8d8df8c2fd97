/*
 * Sends the screenshot and snapshot menu commands to a real main window on the headless platform
 * and checks the dialogs, files, message boxes and stored settings that result. The fixture pins
 * the local time and points the save folder into a temporary folder, so suggested names and paths
 * can be compared exactly. Run queues the user's answer before it sends the command, since the
 * dialog takes its answer while the message is being handled. The remembered folder and file type
 * pass from one command to the next through files in the save folder, so the order of commands
 * within a test matters.
 */
#include "host/mainwindow/MainWindow.h"

#include "data/savedata/SaveData.h"
#include "foundation/graphics/Surface.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "host/mainwindow/MainMenu.h"
#include "host/mainwindow/ScreenshotSettings.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "tests/host/mainwindow/RecordingEventQueue.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::CHeadlessUi;
namespace command = mainwindow::command;

// Code page 932 text that ends in an opening bracket. The tests append the saved path and then "
// \x81z", the closing bracket. The literal is split before "b" because b is a hex digit and would
// be taken into the \x83 escape.
const std::string kSaved = "\x83X\x83N\x83\x8a\x81[\x83\x93\x83V\x83\x87\x83"
                           "b\x83g\x82\xf0\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n\x81y ";
// Shares its first characters with the success text but names no path, so a failure box is
// compared whole.
const std::string kFailed = "\x83X\x83N\x83\x8a\x81[\x83\x93\x83V\x83\x87\x83"
                            "b\x83g\x82\xcc\x95\xdb\x91\xb6\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// The fixed clock behind the suggested names: 2025, 4, 3, 9, 5, 0 becomes 20250403_090500 in a
// screenshot name, with each part padded to two digits.
platform::SLocalTime AprilMorning()
{
    return {2025, 4, 3, 9, 5, 0};
}

// Owns one window for each test. The window is a raw pointer given up through Release in TearDown,
// while the event queue and the folders are members that outlive it.
class ScreenshotCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
        // The previous source is kept so that TearDown can put it back; the setting is global and
        // would otherwise reach later tests.
        oldTime = platform::SetLocalTimeSource(&AprilMorning);
        CreateSurfaceFactory();
        mainSystem.gameName = "Game";
        // The root carries its trailing backslash, and the tests build their expected paths from
        // the same form.
        mainSystem.saveRoot = temp.Engine() + "\\";
        mainSystem.saveFolder = "Saves";
        window = new mainwindow::CMainWindow(nullptr);
        ASSERT_TRUE(window->Initialize(&mainSystem));
        mainwindow::SetWindowEventQueue(&queue);
    }
    void TearDown() override
    {
        // The queue is a member of the fixture and is destroyed after TearDown, so the global
        // pointer to it is cleared first.
        mainwindow::SetWindowEventQueue(nullptr);
        window->Release();
        platform::SetLocalTimeSource(oldTime);
        DestroySurfaceFactory();
    }

    // Runs the command with the user's answer (none: cancel) and returns
    // the dialog that was shown.
    platform::SFileDialog Run(std::uint16_t id, const std::string& answer)
    {
        // An empty answer queues nothing, which the headless dialog treats as a cancel. The count
        // taken before the message shows that the command opened exactly one dialog, and the last
        // entry is the one returned.
        auto& ui = CHeadlessUi::Instance();
        if (!answer.empty())
            ui.QueueFileDialogAnswer(answer);
        const std::size_t shown = ui.GetFileDialogs().size();
        platform::SendWindowMessage(window->GetWindowHandle(), platform::wm::Command, id, 0);
        EXPECT_EQ(ui.GetFileDialogs().size(), shown + 1);
        // EXPECT_EQ does not stop the function, so an empty list must be handled here before
        // back() is called.
        return ui.GetFileDialogs().empty() ? platform::SFileDialog{} : ui.GetFileDialogs().back();
    }
    // Texts of the boxes shown since the Reset in SetUp, oldest first. They pile up over a test,
    // so later checks must include the earlier boxes.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // The scene stands in for the engine: a plain picture of the view size.
    void CaptureSucceeds()
    {
        // Returning true reports a good capture without drawing anything; the tests look at file
        // sizes and markers, not at the pixels.
        window->GetMainView().SetSceneCapture([](ISurface*) { return true; });
    }

    testsupport::CTempFolder temp;
    // Must stay below temp, because members are initialised in declaration order and this one asks
    // temp for its path.
    testsupport::CSaveFolder save{temp.Engine() + "\\Saves"};
    testsupport::CFakeMainSystem mainSystem;
    mainwindow::CMainWindow* window = nullptr;
    hosttest::CRecordingEventQueue queue;
    platform::LocalTimeSource oldTime = nullptr;
};

// Three commands in a row: the first stores the folder of the chosen file, the second is offered
// that folder, and the third finds it deleted and is offered the default again.
TEST_F(ScreenshotCommand, SuggestsTheRememberedFolderAndFallsBackWhenItIsGone)
{
    temp.MakeHostFolder("Saves");
    temp.MakeHostFolder("shots");
    CaptureSucceeds();
    const std::string root = temp.Engine() + "\\";

    // First time: the save root's screenshot folder, BMP, filter 1.
    auto dialog = Run(command::ScreenshotKey, root + "shots\\one.bmp");
    EXPECT_EQ(dialog.fileName, root + "Screenshot\\Game_20250403_090500.bmp");
    EXPECT_EQ(dialog.folder, root + "Screenshot");
    EXPECT_EQ(dialog.initialFilter, 1);
    EXPECT_TRUE(dialog.confirmOverwrite);
    EXPECT_EQ(dialog.owner, window->GetWindowHandle());
    ASSERT_EQ(Boxes(), std::vector<std::string>{kSaved + root + "shots\\one.bmp \x81z"});
    // A 24-bit BMP has 54 bytes of headers. A row takes 1920 * 3 = 5760 bytes, already a multiple
    // of 4, so it needs no padding, and 1080 rows bring the file to 6220854 bytes.
    EXPECT_EQ(std::filesystem::file_size(temp.HostPath("shots/one.bmp")), 54u + 1920u * 3u * 1080u);

    // The menu item remembers the same way; cancel shows nothing.
    dialog = Run(command::Screenshot, "");
    EXPECT_EQ(dialog.fileName, root + "shots\\Game_20250403_090500.bmp");
    // Still the one box from the first command, as a cancel adds neither a success nor a failure
    // text.
    EXPECT_EQ(Boxes().size(), 1u);

    std::filesystem::remove_all(temp.HostPath("shots"));
    dialog = Run(command::Screenshot, "");
    EXPECT_EQ(dialog.fileName, root + "Screenshot\\Game_20250403_090500.bmp");
}

// The file name's extension decides the format, not the filter that was active. The type is stored
// only after a successful save, which the failing captures further down confirm.
TEST_F(ScreenshotCommand, AChosenJpegIsWrittenThenSuggestedAndFailuresKeepWhatWasThere)
{
    temp.MakeHostFolder("Saves");
    temp.MakeHostFolder("shots");
    savedata::CSaveData saveData;
    const std::string root = temp.Engine() + "\\";
    CaptureSucceeds();

    // A ".jpg" chosen in the BMP filter is written as JPEG and remembered.
    auto dialog = Run(command::ScreenshotKey, root + "shots\\one.jpg");
    EXPECT_EQ(dialog.initialFilter, 1);
    ASSERT_EQ(Boxes(), std::vector<std::string>{kSaved + root + "shots\\one.jpg \x81z"});
    const std::string jpeg = temp.ReadHostFile("shots/one.jpg");
    // Must be an ASSERT: on a shorter string, size() - 2 below could wrap around and substr would
    // throw.
    ASSERT_GT(jpeg.size(), 4u);
    // A JPEG stream opens with the marker FF D8, followed by the FF of the next marker, and closes
    // with FF D9. Checking both ends also catches a file that was cut off.
    EXPECT_EQ(jpeg.substr(0, 3), "\xff\xd8\xff");
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xff\xd9");
    EXPECT_EQ(mainwindow::LoadScreenshotType(saveData), mainwindow::EScreenshotType::Jpeg);

    // The next suggestion is a JPEG with filter 2, in the folder used.
    dialog = Run(command::Screenshot, "");
    EXPECT_EQ(dialog.fileName, root + "shots\\Game_20250403_090500.jpg");
    EXPECT_EQ(dialog.initialFilter, 2);

    // A capture that fails: the failure box, the old file kept, nothing
    // remembered; a new BMP is not written at all.
    window->GetMainView().SetSceneCapture([](ISurface*) { return false; });
    Run(command::ScreenshotKey, root + "shots\\one.jpg");
    Run(command::ScreenshotKey, root + "shots\\two.bmp");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kSaved + root + "shots\\one.jpg \x81z", kFailed, kFailed}));
    EXPECT_EQ(temp.ReadHostFile("shots/one.jpg"), jpeg);
    EXPECT_FALSE(std::filesystem::exists(temp.HostPath("shots/two.bmp")));
    EXPECT_EQ(mainwindow::LoadScreenshotType(saveData), mainwindow::EScreenshotType::Jpeg);
}

// Saving and loading are called directly here, without a window command in between.
TEST_F(ScreenshotCommand, SettingsFilesRoundTripAndDamagedOnesCountAsMissing)
{
    savedata::CSaveData saveData;
    // Before the save folder exists nothing can be written.
    {
        // Lives only for this block, so the refused save is tried before the fixture's own folder
        // is put to use.
        testsupport::CSaveFolder unknown{""};
        EXPECT_FALSE(mainwindow::SaveScreenshotFolder(saveData, "C:\\x"));
    }
    temp.MakeHostFolder("Saves");
    ASSERT_TRUE(mainwindow::SaveScreenshotFolder(saveData, "Z:\\pictures"));
    ASSERT_TRUE(mainwindow::SaveScreenshotType(saveData, mainwindow::EScreenshotType::Jpeg));
    // Nothing here creates this folder, yet it is returned as stored. Loading does not look
    // whether the folder exists; the fallback for a lost folder belongs to the command.
    EXPECT_EQ(mainwindow::LoadScreenshotFolder(saveData), "Z:\\pictures");
    EXPECT_EQ(mainwindow::LoadScreenshotType(saveData), mainwindow::EScreenshotType::Jpeg);

    struct SCase {
        const char* file;
        std::string bytes;
    };
    // Lengths are given explicitly because the bytes contain zeros. A folder file is a four-byte
    // tag, a four-byte version and a zero-terminated text, so "x" makes 4 + 4 + 2 = 10 bytes. A
    // type file ends in a four-byte number instead, which makes 12.
    const SCase damaged[] = {
        {"ScreenshotFolderPath.sav", std::string("SSF\0\1\0\0\0x\0", 10)},     // version 1
        {"ScreenshotFolderPath.sav", std::string("SSX\0\0\0\0\0x\0", 10)},     // tag
        {"ScreenshotFolderPath.sav", std::string("SSF\0\0\0", 6)},             // cut short
        {"ScreenshotSaveType.sav", std::string("SST\0\0\0\0\0\2\0\0\0", 12)},  // type 2
        {"ScreenshotSaveType.sav", std::string("SST\0\0\0\0\0\1", 9)},         // cut short
        {"ScreenshotSaveType.sav", std::string("", 0)},
    };
    for (const SCase& c : damaged) {
        temp.WriteHostFile(std::string("Saves/") + c.file, c.bytes);
        // The file name selects the loader. A damaged folder file gives an empty text, and a
        // damaged type file gives Bitmap even though Jpeg was saved above.
        if (std::string(c.file) == "ScreenshotFolderPath.sav")
            EXPECT_EQ(mainwindow::LoadScreenshotFolder(saveData), "") << c.bytes.size();
        else
            EXPECT_EQ(mainwindow::LoadScreenshotType(saveData), mainwindow::EScreenshotType::Bitmap) << c.bytes.size();
        EXPECT_TRUE(CHeadlessUi::Instance().GetMessageBoxes().empty()) << "no message for a damaged file";
    }
}

// The two snapshot commands do not touch a file here. They put an event number and the chosen
// name, without its folder, into the recording queue.
TEST_F(ScreenshotCommand, SnapshotDialogsQueueTheEventAndTheBareName)
{
    mainSystem.debugMode = true;
    const std::string folder = temp.Engine() + "\\Saves\\Snapshot";
    auto dialog = Run(command::SaveSnapshot, folder + "\\mine.asd");
    EXPECT_EQ(dialog.kind, platform::EFileDialogKind::Save);
    // The literal is broken wherever a digit follows an escape, since "\x8e03" would be read as
    // one long hex number.
    EXPECT_EQ(dialog.fileName, "Snapshot_2025\x94N04\x8c\x8e" "03\x93\xfa" "09\x8e\x9e" "05\x95\xaa.asd");
    EXPECT_EQ(dialog.folder, folder);
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].pattern, "*.asd");

    dialog = Run(command::LoadSnapshot, folder + "\\old.asd");
    EXPECT_EQ(dialog.kind, platform::EFileDialogKind::Open);
    Run(command::LoadSnapshot, "");
    // "5" goes with the save and "6" with the load. The cancelled load in between adds no cells at
    // all.
    EXPECT_EQ(queue.cells, (std::vector<std::string>{"5", "mine.asd", "6", "old.asd"}));
}

} // namespace
