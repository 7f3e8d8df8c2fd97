#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "foundation/win32only/FileDialog.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <optional>
#include <string>

namespace filedialog {

namespace {

// The texts of a string array argument; an argument that names no array is
// an empty one. Nothing for an array of anything but strings.
std::optional<std::vector<std::string>> ReadTexts(const tarnvm::CHLLArg& argument)
{
    std::vector<std::string> texts;
    tarnvm::IVMArray* array = argument.GetArrayPage();
    if (!array)
        return texts;
    if (array->GetType() != tarnvm::typecode::String)
        return std::nullopt;
    for (int i = 0; i < array->GetCount(); ++i) {
        IString* text = array->GetString(i);
        texts.emplace_back(text && text->Get() ? text->Get() : "");
    }
    return texts;
}

// Functions 0 and 1: (ref string file, title, folder, names, patterns).
bool ChooseFile(IMainWindow& mainWindow, bool save, const tarnvm::CHLLArgs& a)
{
    IString* file = a[0].GetStringPage();
    const auto names = ReadTexts(a[3]);
    const auto patterns = ReadTexts(a[4]);
    // Filters come in pairs; a list that does not pair up shows nothing.
    if (!file || !names || !patterns || names->size() != patterns->size())
        return false;
    win32only::COpenFileDlg openDialog;
    win32only::CSaveFileDlg saveDialog;
    win32only::CFileDlg& dialog = save ? static_cast<win32only::CFileDlg&>(saveDialog) : openDialog;
    dialog.SetOwner(mainWindow.GetWindowHandle());
    dialog.SetFileName(file->Get() ? file->Get() : "");
    if (const std::string folder = a[2].GetString(); !folder.empty())
        dialog.SetInitialFolder(folder);
    if (const std::string title = a[1].GetString(); !title.empty())
        dialog.SetTitle(title);
    for (std::size_t i = 0; i < names->size(); ++i)
        dialog.AddFilter((*names)[i], (*patterns)[i]);
    if (!dialog.Show())
        return false;
    file->Set(dialog.GetPath().c_str());
    return true;
}

// Function 2: (display text, title, ref string folder).
bool BrowseFolder(IMainWindow& mainWindow, const tarnvm::CHLLArgs& a)
{
    IString* folder = a[2].GetStringPage();
    if (!folder)
        return false;
    win32only::CBrowseFolderDlg dialog;
    if (!dialog.Browse(mainWindow.GetWindowHandle(), a[0].GetString(), a[1].GetString(),
                       folder->Get() ? folder->Get() : ""))
        return false;
    folder->Set(dialog.GetFolder().c_str());
    return true;
}

} // namespace

tarnvm::CHLLValue* FileDialogDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments)
{
    if (function > 2) {
        result->SetInvalid();
        return result;
    }
    // The dialogs belong to the main window; without one there are none.
    auto* mainWindow = host::QueryMainSystem<IMainWindow>(IID_IMainWindow);
    const tarnvm::CHLLArgs a(arguments);
    result->SetBool(mainWindow && (function == 2 ? BrowseFolder(*mainWindow, a) : ChooseFile(*mainWindow, function == 1, a)));
    return result;
}

} // namespace filedialog
