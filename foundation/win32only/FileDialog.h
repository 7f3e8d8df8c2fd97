#pragma once

#include "platform/FileDialog.h"
#include "platform/WindowHandle.h"

#include <string>

namespace win32only {

// The open and save dialogs, set up and then shown; the chosen path and the
// filter it matches are read back. Texts are engine text and must fit the
// dialogs' buffers: a folder of 259 bytes, a file name of 511, filters of
// 1,024 bytes in all (each description and pattern with its terminator,
// and one more at the end). A text that does not fit is not taken.
class CFileDlg {
public:
    void SetOwner(platform::WindowHandle owner) { m_dialog.owner = owner; }
    void SetTitle(const std::string& title) { m_dialog.title = title; }
    void SetInitialFolder(const std::string& folder);
    void SetFileName(const std::string& name);
    // False, and the filter left out, once the list would not fit.
    bool AddFilter(const std::string& description, const std::string& pattern);
    // The 1-based filter selected when the dialog opens.
    void SetFilterIndex(int index) { m_dialog.initialFilter = index; }

    // Modal; true when the user chose a file. Where no chooser program can
    // be started the dialog answers as cancelled, and the first time in the
    // run the user is told which programs to install.
    bool Show();
    const std::string& GetPath() const { return m_path; }
    // 1 for the first filter; 0 when the chosen name matches none.
    int GetFilterIndex() const { return m_filterIndex; }

protected:
    CFileDlg(platform::EFileDialogKind kind, bool confirmOverwrite);

private:
    platform::SFileDialog m_dialog;
    std::size_t m_filterBytes = 0;
    std::string m_path;
    int m_filterIndex = 0;
};

class COpenFileDlg : public CFileDlg {
public:
    COpenFileDlg() : CFileDlg(platform::EFileDialogKind::Open, false) {}
};

// Asks before it lets the user choose a file that exists.
class CSaveFileDlg : public CFileDlg {
public:
    CSaveFileDlg() : CFileDlg(platform::EFileDialogKind::Save, true) {}
};

// The folder browser: file-system folders only.
// The next dialog that finds no chooser tells the user again.
void ResetNoChooserNotice();

class CBrowseFolderDlg {
public:
    // The display-name text is the host's own choice and not shown here.
    // Title and initial folder longer than 259 bytes are not taken.
    bool Browse(platform::WindowHandle owner, const std::string& displayName, const std::string& title,
                const std::string& initialFolder);
    const std::string& GetFolder() const { return m_folder; }

private:
    std::string m_folder;
};

} // namespace win32only
