/*
 * Collects the settings of a file or folder dialog, shows it through the platform and keeps what
 * the user chose. Both dialog classes go through the one free Show function, which turns a missing
 * chooser program into a single notice to the user. Setters check lengths before the dialog is
 * shown, and a text that is too long leaves the earlier value in place.
 */
#include "foundation/win32only/FileDialog.h"

#include "foundation/usernotice/UserNotice.h"

#include <atomic>

namespace win32only {

namespace {

constexpr std::size_t kMaxFolder = 259;
constexpr std::size_t kMaxFileName = 511;
constexpr std::size_t kFilterBufferSize = 1024;

// "ファイル選択ダイアログを表示できませんでした。\nzenity または kdialog をインストールしてください。"
constexpr const char* kNoChooser =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x91\x49\x91\xF0\x83\x5F\x83\x43\x83\x41\x83\x8D\x83\x4F\x82\xF0\x95\x5C\x8E\xA6"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42\nzenity \x82\xDC\x82\xBD\x82\xCD kdialog "
    "\x82\xF0\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42";

std::atomic<bool> g_toldNoChooser{false};

// Once a run: the game may ask for dialogs again and again.
void TellNoChooser()
{
    // The exchange sets the flag and returns its old value in one step, so of several threads
    // arriving together only one shows the message.
    if (!g_toldNoChooser.exchange(true))
        usernotice::ShowMessage(kNoChooser);
}

platform::EFileDialogResult Show(const platform::SFileDialog& dialog, std::string& path, int& filterIndex)
{
    const platform::EFileDialogResult result = platform::ShowFileDialog(dialog, path, filterIndex);
    if (result == platform::EFileDialogResult::NoProgram)
        TellNoChooser();
    return result;
}

} // namespace

void ResetNoChooserNotice()
{
    g_toldNoChooser = false;
}

CFileDlg::CFileDlg(platform::EFileDialogKind kind, bool confirmOverwrite)
{
    m_dialog.kind = kind;
    m_dialog.confirmOverwrite = confirmOverwrite;
}

void CFileDlg::SetInitialFolder(const std::string& folder)
{
    if (folder.size() <= kMaxFolder)
        m_dialog.folder = folder;
}

void CFileDlg::SetFileName(const std::string& name)
{
    if (name.size() <= kMaxFileName)
        m_dialog.fileName = name;
}

bool CFileDlg::AddFilter(const std::string& description, const std::string& pattern)
{
    // Both texts with their terminators, and the list's own at the end.
    const std::size_t bytes = description.size() + 1 + pattern.size() + 1;
    // The extra 1 is the list's final terminator, counted in the check but never added to
    // m_filterBytes. "Text" with "*.txt" takes 5 + 6 = 11 bytes: with 1012 already used the sum is
    // 1024 and fits, with 1013 it does not.
    if (m_filterBytes + bytes + 1 > kFilterBufferSize)
        return false;
    m_filterBytes += bytes;
    m_dialog.filters.push_back({description, pattern});
    return true;
}

bool CFileDlg::Show()
{
    // Results of an earlier showing are cleared first, so they do not pass for the answer of this
    // one.
    m_path.clear();
    m_filterIndex = 0;
    // The qualified name is needed: inside the class, plain Show would find this member instead of
    // the free function.
    return win32only::Show(m_dialog, m_path, m_filterIndex) == platform::EFileDialogResult::Chosen;
}

bool CBrowseFolderDlg::Browse(platform::WindowHandle owner, const std::string&, const std::string& title,
                              const std::string& initialFolder)
{
    platform::SFileDialog dialog;
    dialog.kind = platform::EFileDialogKind::Folder;
    dialog.owner = owner;
    if (title.size() <= kMaxFolder)
        dialog.title = title;
    if (initialFolder.size() <= kMaxFolder)
        dialog.folder = initialFolder;
    // The choice lands in a local first, so a cancelled dialog leaves the folder of an earlier
    // Browse in m_folder.
    std::string folder;
    int unused = 0;
    if (win32only::Show(dialog, folder, unused) != platform::EFileDialogResult::Chosen)
        return false;
    m_folder = std::move(folder);
    return true;
}

} // namespace win32only
