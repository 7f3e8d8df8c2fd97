// The main window's file commands: screenshots and snapshots.
#include "host/mainwindow/MainWindow.h"

#include "data/savedata/SaveData.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/graphics/Surface.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/FileDialog.h"
#include "host/mainwindow/ScreenshotSettings.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "images/encodecg/EncodeCG.h"

namespace mainwindow {
namespace {

// "スクリーンショットを保存しました\n【 %s 】"
constexpr const char* kSavedHead = "\x83X\x83N\x83\x8a\x81[\x83\x93\x83V\x83\x87\x83" "b\x83g\x82\xf0\x95\xdb\x91\xb6"
                                   "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n\x81y ";
// Closes the bracket that kSavedHead opens; TakeScreenshot puts the written path between the two.
constexpr const char* kSavedTail = " \x81z";
// "スクリーンショットの保存に失敗しました"
constexpr const char* kSaveFailed = "\x83X\x83N\x83\x8a\x81[\x83\x93\x83V\x83\x87\x83" "b\x83g\x82\xcc\x95\xdb\x91\xb6"
                                    "\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)", "jpegﾌｧｲﾙ (*.jpg)"
constexpr const char* kBitmapFilter = "\xcb\xde\xaf\xc4\xcf\xaf\xcc\xdf\xcc\xa7\xb2\xd9 (*.bmp)";
constexpr const char* kJpegFilter = "jpeg\xcc\xa7\xb2\xd9 (*.jpg)";
// "セーブファイル (*.asd)"
constexpr const char* kSnapshotFilter = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8b (*.asd)";

// Drops every backslash at the end, so that a caller can add its own separator: "D:\shots\\"
// becomes "D:\shots". An empty folder stays empty.
std::string WithoutTrailingBackslash(std::string folder)
{
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

// The part before the last backslash, "D:\shots" for "D:\shots\a.bmp"; empty when the path has no
// backslash.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The part after the last backslash, "a.bmp" for "D:\shots\a.bmp"; a path without a backslash
// comes back whole.
std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Empty when there is no main system, no path interface or no save folder. Callers append a folder
// name directly, so a separator has to be at the end of the returned text already.
std::string CMainWindow::GetSaveRoot() const
{
    auto* paths = m_mainSystem ? static_cast<IQuillPath*>(m_mainSystem->QueryInterface(IID_IQuillPath)) : nullptr;
    return paths && paths->GetSaveFolder() ? paths->GetSaveFolder() : "";
}

void CMainWindow::TakeScreenshot()
{
    const auto saveDataPtr = common::CInterfacePtr<ISaveData>::Attach(new savedata::CSaveData);
    ISaveData& saveData = *saveDataPtr.Get();
    std::string folder = WithoutTrailingBackslash(LoadScreenshotFolder(saveData));
    // The remembered folder may be unset or gone by now; the default under the save root then
    // takes its place.
    if (folder.empty() || filesystem::GetEntryKind(folder) != filesystem::EEntryKind::Folder)
        folder = GetSaveRoot() + "Screenshot";
    const bool jpeg = LoadScreenshotType(saveData) == EScreenshotType::Jpeg;
    const char* extension = jpeg ? "jpg" : "bmp";
    IFennIni2* ini = GetIni();
    const std::string gameName = ini && ini->GetGameName() ? ini->GetGameName() : "";

    win32only::CSaveFileDlg dialog;
    dialog.SetOwner(m_window.GetHandle());
    dialog.AddFilter(kBitmapFilter, "*.bmp");
    dialog.AddFilter(kJpegFilter, "*.jpg");
    // Filter indexes count from 1 in the order of the AddFilter calls, so bitmap has to be added
    // before jpeg.
    dialog.SetFilterIndex(jpeg ? 2 : 1);
    dialog.SetInitialFolder(folder);
    dialog.SetFileName(folder + "\\" + MakeScreenshotFileName(gameName, platform::GetLocalTimeNow(), extension));
    // A cancelled dialog leaves the remembered type and folder as they were.
    if (!dialog.Show())
        return;
    std::string path = dialog.GetPath();
    int filter = dialog.GetFilterIndex();
    // A name typed without an extension takes the suggested type's.
    if (filter == 0 && NameOf(path).find('.') == std::string::npos) {
        // With jpeg remembered, "shot" becomes "shot.jpg" and the filter 2, so the name and the
        // written format agree.
        path += std::string(".") + extension;
        filter = jpeg ? 2 : 1;
    }
    // Filter 0 with a dot in the name ends here, with no file and no message.
    if (filter != 1 && filter != 2)
        return;
    // Filters 1 and 2 become types 0 and 1, so the values of EScreenshotType have to keep the
    // order of the filters.
    const int type = filter - 1;
    if (!WriteScreenshot(path, type)) {
        usernotice::ShowMessage(kSaveFailed);
        return;
    }
    usernotice::ShowMessage(kSavedHead + path + kSavedTail);
    // Type and folder are remembered only after a successful write, so a failed one does not
    // change the next suggestion.
    SaveScreenshotType(saveData, static_cast<EScreenshotType>(type));
    SaveScreenshotFolder(saveData, FolderOf(path));
}

// Writes the whole view, from 0, 0 to the view size. Bitmaps go through SaveScreenshot; any other
// type is encoded as JPEG in memory first, and false comes back if a step fails.
bool CMainWindow::WriteScreenshot(const std::string& path, int type)
{
    if (type == static_cast<int>(EScreenshotType::Bitmap))
        return SaveScreenshot(path.c_str(), 0, 0, m_viewSize.cx, m_viewSize.cy);
    const auto encoder = common::CInterfacePtr<IEncodeCG>::Attach(CreateCGEncoder(CLSID_EncodeJPEG));
    if (!encoder.Get())
        return false;
    const auto surface = common::CInterfacePtr<ISurface>::Attach(m_view.Capture(0, 0, m_viewSize.cx, m_viewSize.cy));
    if (!surface.Get())
        return false;
    // A missing or empty result stops before WriteWholeFile, so it cannot replace an existing
    // picture.
    const auto file = common::CInterfacePtr<IMemory>::Attach(encoder.Get()->Encode(surface.Get(), 0));
    // Whole or not at all: a failed write keeps the file that was there.
    return file.Get() && file.Get()->GetSize() > 0 &&
           WriteWholeFile(path, file.Get()->GetBuffer(), file.Get()->GetSize());
}

void CMainWindow::ChooseSnapshot(bool save)
{
    IFennIni2* ini = GetIni();
    const std::string folder =
        GetSaveRoot() + (ini && ini->GetSaveFolder() ? ini->GetSaveFolder() : "") + "\\Snapshot";
    win32only::COpenFileDlg openDialog;
    win32only::CSaveFileDlg saveDialog;
    // The cast gives both branches the common base type, so the reference binds to the chosen
    // dialog itself and the setup below serves both.
    win32only::CFileDlg& dialog = save ? static_cast<win32only::CFileDlg&>(saveDialog) : openDialog;
    dialog.SetOwner(m_window.GetHandle());
    dialog.AddFilter(kSnapshotFilter, "*.asd");
    dialog.SetInitialFolder(folder);
    // Only saving suggests a name, made from the local time; loading leaves the choice to the
    // user.
    if (save)
        dialog.SetFileName(MakeSnapshotFileName(platform::GetLocalTimeNow()));
    if (!dialog.Show())
        return;
    // The script gets the bare file name; the folder browsed to in the dialog is not passed on.
    PushEvent({save ? event::SnapshotSave : event::SnapshotLoad, NameOf(dialog.GetPath())});
}

} // namespace mainwindow
