#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Modal dialogs described by a template of controls and driven by a dialog
// procedure, as the engine's dialogs expect. Texts are code page 932.
namespace platform {

enum class EControlKind {
    Edit,        // read-only, multi-line
    Static,
    ListBox,
    CheckBox,
    PushButton,
    DefaultPushButton,
};

struct SDialogControl {
    int id;
    EControlKind kind;
    int x, y, cx, cy; // dialog units
    const char* text;
};

struct SDialogTemplate {
    int resourceId;
    const char* title;
    int cx, cy; // dialog units
    const char* fontName;
    int fontPoints;
    bool hasCloseBox;
    std::span<const SDialogControl> controls;
};

// The command ids the system sends for Enter on OK and for Escape.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
// What a dialog ends with when it could not be shown at all.
constexpr int kDialogFailed = -1;
// What a dialog ends with when the system's request to end closed it
// (platform/Window.h): none of its answers.
constexpr int kDialogClosedForEnd = -2;

enum class EDialogMessage { InitDialog, Activate, Command, Notify, Timer, Close };

// What a dialog procedure may do to its open dialog.
class IDialogWindow {
public:
    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetItemText(int id, std::string_view text) = 0;
    virtual void EnableItem(int id, bool enable) = 0;
    virtual void AddListString(int id, std::string_view text) = 0;
    virtual bool IsItemChecked(int id) = 0;
    virtual void SetFocus(int id) = 0;
    // Closes the dialog once the current message has been handled.
    virtual void EndDialog(int result) = 0;

protected:
    ~IDialogWindow() = default;
};

class IDialogProc {
public:
    // A command carries the control id in the low 16 bits of wParam.
    virtual std::intptr_t OnMessage(IDialogWindow& window, EDialogMessage message, std::uintptr_t wParam,
                                    std::intptr_t lParam) = 0;

protected:
    ~IDialogProc() = default;
};

// One open dialog: its controls' state and the user's actions on it. Both
// the on-screen form and the headless stand-in drive dialogs through it.
class CDialogSession : public IDialogWindow {
public:
    CDialogSession(const SDialogTemplate& dialog, IDialogProc& proc);

    // Sends the first message; the dialog may end in it.
    void Start();
    // What the user can do. A click toggles a check box and then, as on a
    // push button, sends the control's command. Actions on a disabled or
    // unknown control, or after the end, change nothing.
    void Click(int id);
    void PressEscape();
    void Close();

    bool IsEnded() const { return m_ended; }
    int GetResult() const { return m_result; }

    const SDialogTemplate& GetTemplate() const { return m_template; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetItemText(int id) const;
    bool IsItemEnabled(int id) const { return !m_disabled.contains(id); }
    const std::vector<std::string>& GetListStrings(int id) const;
    bool GetCheck(int id) const { return m_checked.contains(id); }
    int GetFocus() const { return m_focus; }

    void SetTitle(std::string_view title) override;
    void SetItemText(int id, std::string_view text) override;
    void EnableItem(int id, bool enable) override;
    void AddListString(int id, std::string_view text) override;
    bool IsItemChecked(int id) override { return GetCheck(id); }
    void SetFocus(int id) override { m_focus = id; }
    void EndDialog(int result) override;

private:
    const SDialogControl* FindControl(int id) const;
    void Send(EDialogMessage message, std::uintptr_t wParam);

    const SDialogTemplate& m_template;
    IDialogProc& m_proc;
    std::string m_title;
    std::map<int, std::string> m_texts;
    std::map<int, std::vector<std::string>> m_lists;
    std::set<int> m_disabled;
    std::set<int> m_checked;
    int m_focus = 0;
    bool m_ended = false;
    int m_result = 0;
};

// Shows the dialog modally and returns what it ended with, kDialogFailed or
// kDialogClosedForEnd.
// Without a screen the headless stand-in answers (platform/Headless.h).
int ShowModalDialog(const SDialogTemplate& dialog, WindowHandle owner, IDialogProc& proc);

} // namespace platform
