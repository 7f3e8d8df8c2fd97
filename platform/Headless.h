#pragma once

#include "platform/FileDialog.h"
#include "platform/MenuChooser.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

// True when nothing may be shown on a screen: SDL's "offscreen" or "dummy"
// video driver was chosen, or there is no display to show it on.
bool IsHeadless();

// Stands in for the user where there is no screen: records every box and
// dialog instead of showing it and answers at once, as scripted by the test
// or with the default button. Main thread only, like the boxes themselves.
class CHeadlessUi {
public:
    struct SShownDialog {
        int resourceId = 0;
        WindowHandle owner = nullptr;
        std::string title;
        std::map<int, std::string> texts;
        std::map<int, std::vector<std::string>> lists;
        std::set<int> disabled;
        int focus = 0;
        int result = 0;
    };

    struct SAction {
        enum class EKind { Click, Escape, Close };
        EKind kind;
        int id = 0;
    };

    static CHeadlessUi& Instance();

    // Forgets what was shown and what was scripted.
    void Reset();

    // The next box answers this instead of its first button.
    void QueueMessageBoxAnswer(int answer) { m_boxAnswers.push_back(answer); }
    const std::vector<SMessageBox>& GetMessageBoxes() const { return m_boxes; }

    // The user's actions on the next dialog. Without any the user presses
    // the default button; a dialog still open after them gets Escape.
    void QueueDialogActions(std::vector<SAction> actions) { m_dialogActions.push_back(std::move(actions)); }
    const std::vector<SShownDialog>& GetDialogs() const { return m_dialogs; }

    int ShowMessageBox(const SMessageBox& box);
    int ShowModalDialog(const SDialogTemplate& dialog, WindowHandle owner, IDialogProc& proc);

    // The clipboard of a machine without a screen. A picture put there
    // leaves no text.
    void SetClipboardText(std::string text) { m_clipboard = std::move(text); }
    void SetClipboardPicture() { m_clipboard.reset(); }
    bool HasClipboardText() const { return m_clipboard.has_value(); }
    std::string GetClipboardText() const { return m_clipboard.value_or(""); }

    // The user's choice in the next file or folder dialog (an engine path);
    // without one the user cancels.
    void QueueFileDialogAnswer(std::string path) { m_fileAnswers.push_back(std::move(path)); }
    const std::vector<SFileDialog>& GetFileDialogs() const { return m_fileDialogs; }
    EFileDialogResult ShowFileDialog(const SFileDialog& dialog, std::string& path);

    // The user's pick in the next level of a menu chooser: the position of
    // the item in its menu. Without one the user cancels.
    void QueueMenuChoice(int position) { m_menuAnswers.push_back(position); }
    const std::vector<SMenuChoice>& GetMenuChoices() const { return m_menuChoices; }
    int ShowMenuChoice(const SMenuChoice& choice);

private:
    std::optional<std::string> m_clipboard;
    std::vector<SMenuChoice> m_menuChoices;
    std::deque<int> m_menuAnswers;
    std::vector<SFileDialog> m_fileDialogs;
    std::deque<std::string> m_fileAnswers;
    std::vector<SMessageBox> m_boxes;
    std::deque<int> m_boxAnswers;
    std::vector<SShownDialog> m_dialogs;
    std::deque<std::vector<SAction>> m_dialogActions;
};

} // namespace platform
