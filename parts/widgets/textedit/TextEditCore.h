#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"

#include <string>

class IInputString;

namespace partsengine {

class CComponentSet;
class CGUIComponent;
class CTextFieldModel;
class CTextSprite;

// The editing that the one-line and the multi-line text box share: the
// text split at the caret, the selection anchor, deletion and insertion
// within the maximum characters, the clipboard, the caret blink and the
// link to the main window's input method. Positions count characters.
// The two boxes differ only in how a paste is cleaned, how a copy is
// converted, whether typed line feeds stay, and in the two hooks.
class CTextEditCore {
public:
    CTextEditCore(CTextFieldModel& model, bool multiLine);
    virtual ~CTextEditCore() = default;
    CTextEditCore(const CTextEditCore&) = delete;
    CTextEditCore& operator=(const CTextEditCore&) = delete;

    // Font measures: even(x) rounds odd values up, the cell height is
    // even(size) + 2 x the outline.
    static int Even(int value);
    static int CellHeight(const textsurface::CTextSurfaceProperty& font);
    // The sum of each character's width plus the spacing after it; without
    // the last spacing when dropLast is set. Failed measures count 0.
    static int MeasureWidth(const textsurface::CTextSurfaceProperty& font, const std::string& text, int spacing,
                            bool dropLast);
    static bool IsCaretBlinkOn(int timer, bool focused);
    // Whether the part's layer is the current one: only there a focused
    // box shows its caret and takes text.
    static bool IsInCurrentLayer(CGUIComponent& part);
    // The children take over the owner's mipmap, cursor pass-through,
    // swipe and the sounds of slots 2 and 3.
    static void CopyOwnerSettings(CComponentSet& children, const CGUIComponent& owner);

    int GetCaretIndex() const;
    std::string GetText() const { return m_before + m_after; }
    const std::string& GetBeforeCaret() const { return m_before; }
    const std::string& GetAfterCaret() const { return m_after; }
    int GetAnchor() const { return m_anchor; }
    // The selection starts at the caret (a press, Shift).
    void AnchorAtCaret() { m_anchor = GetCaretIndex(); }
    int GetCaretTimer() const { return m_caretTimer; }
    bool IsShiftHeld() const { return m_shiftHeld; }
    bool IsCtrlHeld() const { return m_ctrlHeld; }

    std::string GetRange(int first, int second) const;
    void DeleteRange(int first, int second);
    void InsertText(std::string text);
    void Copy();
    void Cut();
    void Paste();
    void SelectAll();
    void MoveLeft();
    void MoveRight();
    void Backspace();
    void Delete();
    // The editing keys both boxes share: Backspace, Delete and, with Ctrl,
    // C, X, V and A (copy, cut, paste, select all). Other keys do nothing.
    void EditKey(int key);
    // The selection drawn in the selection colour, redrawn only when the
    // caret moved since.
    void UpdateSelectionHighlight(CTextSprite& sprite, bool focused);

    // The input method of the main window, found once and kept; null while
    // there is none (every call is then skipped).
    IInputString* InputMethod();
    bool IsInputMethodBusy();
    // Typed and composed text at the caret; discarded when read only.
    void TakeInputText();
    void SetInputMethodFont(int height);
    // Taking and losing the focus.
    void BeginInput(bool openInputMethod);
    void EndInput();

    // The whole text behind the caret (a load, a replacement from outside).
    void PutTextBehindCaret(const std::string& text);
    // The layout step: a model text replaced from outside goes behind the
    // caret; an anchor beyond the new text is held at its end.
    void FollowModelText();
    // The text as loaded: already told.
    void MarkNotified() { m_notified = GetText(); }
    // Whether the text differs from the one last told; when so, it becomes
    // the one told.
    bool TakeTextChange();

    // The composition font's face for a font type.
    static const char* InputMethodFace(int fontType);
    // The clipboard texts of each kind.
    std::string CleanPaste(const std::string& text) const;
    std::string ConvertCopy(const std::string& text) const;

protected:
    // The characters dropped by DeleteRange (the one-line box scrolls by
    // their width) and any insertion (the multi-line box scrolls to the
    // caret).
    virtual void OnRangeDropped(const std::string& dropped) { (void)dropped; }
    virtual void OnTextInserted() {}

    CTextFieldModel& m_model;
    bool m_multiLine;
    bool m_shiftHeld = false;
    bool m_ctrlHeld = false;
    int m_anchor = -1;
    int m_highlightedCaret = -1;
    int m_caretTimer = 0;
    std::string m_before;
    std::string m_after;
    std::string m_notified;

private:
    void ClearSelection()
    {
        m_anchor = -1;
        m_highlightedCaret = -1;
    }

    IInputString* m_inputMethod = nullptr;
};

} // namespace partsengine
