/*
 * Edits a text held as two strings, m_before and m_after, whose joint is the caret. Typed and
 * pasted text both end in InsertText, which drops a selection through DeleteRange, trims to the
 * model's limit and writes the joined text to the model. Text replaced in the model comes back
 * through FollowModelText, which compares it with the joined text, so an edit that left the two
 * different would send the caret to the front. m_anchor is the fixed end of the selection, -1 for
 * none. BeginInput and EndInput bracket the use of the input method.
 */
#include "parts/widgets/textedit/TextEditCore.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "foundation/win32only/Clipboard.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/ComponentSet.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/textedit/SJISText.h"
#include "parts/widgets/textedit/TextFieldModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace partsengine {

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyDelete = 46;
constexpr int kKeyA = 65;
constexpr int kKeyC = 67;
constexpr int kKeyV = 86;
constexpr int kKeyX = 88;

// A float's ceiling as an int, held to the int range (NaN as 0).
int CeilToInt(float value)
{
    // NaN is the one value unequal to itself; std::clamp would let it through to the cast, which
    // is undefined for it.
    if (!(value == value))
        return 0;
    const double up = std::ceil(double(value));
    return int(std::clamp(up, double(INT_MIN), double(INT_MAX)));
}

// Bytes from 0x80 up do not count, and a code page 932 trail byte is neither below 0x40 nor 0x7F,
// so a test byte by byte leaves two-byte characters whole.
bool IsControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

CTextEditCore::CTextEditCore(CTextFieldModel& model, bool multiLine) : m_model(model), m_multiLine(multiLine) {}

int CTextEditCore::Even(int value)
{
    // INT_MAX is odd but stays as it is, since adding 1 would overflow.
    return value % 2 == 0 || value == INT_MAX ? value : value + 1;
}

int CTextEditCore::CellHeight(const textsurface::CTextSurfaceProperty& font)
{
    const int size = font.size;
    // The wider of the two outlines counts, each rounded up and held to the font size. Size 15
    // with weight 1.5 and no edge gives an outline of 2 and a cell of 16 + 2 * 2 = 20.
    const int outline = std::max(std::min(CeilToInt(font.weight), size), std::min(CeilToInt(font.edgeWeight), size));
    const std::int64_t cell = std::int64_t(Even(size)) + 2 * std::int64_t(outline);
    return int(std::clamp<std::int64_t>(cell, INT_MIN, INT_MAX));
}

// Summed in 64 bits and clamped at the end, so a long text cannot overflow. Two characters of
// width 10 with spacing 2 give 24, or 22 with dropLast. A character that fails to measure still
// adds its spacing.
int CTextEditCore::MeasureWidth(const textsurface::CTextSurfaceProperty& font, const std::string& text, int spacing,
                                bool dropLast)
{
    std::int64_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SJISCharLength(text, at);
        int w = 0;
        if (!::MeasureText(font, std::string_view(text).substr(at, length), w))
            w = 0;
        width += std::int64_t(w) + spacing;
        at += length;
    }
    if (dropLast && !text.empty())
        width -= spacing;
    return int(std::clamp<std::int64_t>(width, INT_MIN, INT_MAX));
}

bool CTextEditCore::IsCaretBlinkOn(int timer, bool focused)
{
    // On for the first half of each second: 1250 leaves 250 and shows the caret, 1700 leaves 700
    // and hides it. A negative remainder counts as off.
    return focused && timer % 1000 < 500 && timer % 1000 >= 0;
}

// A part with no layer root, no list or no controller stack is in no current layer, so the result
// is false.
bool CTextEditCore::IsInCurrentLayer(CGUIComponent& part)
{
    CGUIComponent* root = part.FindLayerRoot();
    CGUIComponentList* list = part.GetList();
    auto* stack = list ? dynamic_cast<CGUIControllerStack*>(list->GetControllerStack()) : nullptr;
    return root && stack && root->GetNumber() == stack->GetCurrentLayerNumber();
}

void CTextEditCore::CopyOwnerSettings(CComponentSet& children, const CGUIComponent& owner)
{
    const CGUIModel& own = owner.GetModel();
    children.ForEachChild([&](CGUIComponent& child) {
        CGUIModel& model = child.EditModel();
        model.mipmap = own.mipmap;
        model.onCursorTransparent = own.onCursorTransparent;
        model.swipe = own.swipe;
        for (int slot : {2, 3})
            model.SetSoundName(slot, own.GetSoundNames()[std::size_t(slot)]);
    });
}

int CTextEditCore::GetCaretIndex() const
{
    return CountSJISChars(m_before);
}

// The two positions may come in either order, as the anchor can lie on either side of the caret.
std::string CTextEditCore::GetRange(int first, int second) const
{
    const std::string full = GetText();
    if (first == second || second > CountSJISChars(full))
        return {};
    return SJISRange(full, std::min(first, second), std::max(first, second));
}

// Rebuilds both halves around the gap, which leaves the caret where the dropped characters began:
// "abcdef" with 2 and 4 becomes "ab" and "ef", and the hook gets "cd". The order of the positions
// does not matter. An empty range drops nothing but still clears the selection.
void CTextEditCore::DeleteRange(int first, int second)
{
    std::string full = GetText();
    const int count = CountSJISChars(full);
    if (first != second && second <= count) {
        const int lo = std::max(std::min(first, second), 0);
        const int hi = std::min(std::max(first, second), count);
        const std::string dropped = SJISRange(full, lo, hi);
        m_before = SJISRange(full, 0, lo);
        m_after = SJISRange(full, hi, INT_MAX);
        // The halves are already the new ones here, while the model still has the old text.
        if (!dropped.empty())
            OnRangeDropped(dropped);
    }
    m_model.SetText(GetText());
    ClearSelection();
}

void CTextEditCore::InsertText(std::string text)
{
    // The selection goes first, so that its characters make room under the limit.
    if (m_anchor != -1) {
        const int caret = GetCaretIndex();
        DeleteRange(std::min(caret, m_anchor), std::max(caret, m_anchor));
    }
    const std::int64_t present = CountSJISChars(m_before) + std::int64_t(CountSJISChars(m_after));
    // Trimmed before it joins the text, because the model cuts at the same limit by itself and
    // would then differ from the two halves. With a limit of 10 and 8 characters present, 5 new
    // ones are cut to 2; no room or less than none leaves nothing.
    if (present + CountSJISChars(text) > m_model.GetMaxChars())
        TruncateSJISText(text, int(std::clamp<std::int64_t>(m_model.GetMaxChars() - present, INT_MIN, INT_MAX)));
    // Added in front of the joint, so the caret ends up after the new text.
    m_before += text;
    m_model.SetText(GetText());
    OnTextInserted();
}

void CTextEditCore::Copy()
{
    if (m_anchor == -1)
        return;
    const int caret = GetCaretIndex();
    win32only::CClipboard().SetText(ConvertCopy(GetRange(std::min(caret, m_anchor), std::max(caret, m_anchor))));
}

void CTextEditCore::Cut()
{
    if (m_model.IsReadOnly() || m_anchor == -1)
        return;
    // Must come before DeleteRange, which clears the anchor that Copy reads.
    Copy();
    const int caret = GetCaretIndex();
    DeleteRange(std::min(caret, m_anchor), std::max(caret, m_anchor));
}

void CTextEditCore::Paste()
{
    if (m_model.IsReadOnly())
        return;
    std::string text = win32only::CClipboard().GetText();
    // Keeps what stands before the first NUL; without one, find gives npos and the whole text
    // stays.
    text = text.substr(0, text.find('\0'));
    InsertText(CleanPaste(text));
}

void CTextEditCore::SelectAll()
{
    // The anchor at 0 and the whole text moved before the caret make the selection span
    // everything.
    m_anchor = 0;
    m_before += m_after;
    m_after.clear();
    m_model.SetText(m_before);
}

void CTextEditCore::MoveLeft()
{
    // The character only changes sides, so the joined text stays the same and the model needs no
    // update.
    if (GetCaretIndex() > 0)
        m_after.insert(0, PopLastSJISChar(m_before));
}

void CTextEditCore::MoveRight()
{
    if (!m_after.empty())
        m_before += PopFirstSJISChar(m_after);
}

void CTextEditCore::Backspace()
{
    if (m_model.IsReadOnly())
        return;
    if (m_anchor != -1) {
        DeleteRange(m_anchor, GetCaretIndex());
    } else {
        // Popped only to learn its size and put back at once, so that DeleteRange does the removal
        // with its hook and model update. With the caret at 3 this calls DeleteRange(3, 2); at the
        // start of the text both positions are 0 and nothing goes.
        const std::string c = PopLastSJISChar(m_before);
        m_before += c;
        const int caret = GetCaretIndex();
        // A lone lead byte at the end (a damaged or cut text) is one
        // character too, which the pop leaves where it is.
        const int count = c.empty() && !m_before.empty() ? 1 : CountSJISChars(c);
        DeleteRange(caret, caret - count);
    }
    ClearSelection();
}

void CTextEditCore::EditKey(int key)
{
    switch (key) {
    case kKeyBackspace: Backspace(); break;
    case kKeyDelete: Delete(); break;
    case kKeyC:
        if (m_ctrlHeld)
            Copy();
        break;
    case kKeyX:
        if (m_ctrlHeld)
            Cut();
        break;
    case kKeyV:
        if (m_ctrlHeld)
            Paste();
        break;
    case kKeyA:
        if (m_ctrlHeld)
            SelectAll();
        break;
    default: break;
    }
}

void CTextEditCore::Delete()
{
    if (m_model.IsReadOnly())
        return;
    if (m_anchor != -1) {
        DeleteRange(m_anchor, GetCaretIndex());
    } else {
        // Taken off and put back as in Backspace, to count it. At the end of the text c is empty
        // and the range is too.
        const std::string c = PopFirstSJISChar(m_after);
        m_after.insert(0, c);
        const int caret = GetCaretIndex();
        DeleteRange(caret, caret + CountSJISChars(c));
    }
    ClearSelection();
}

void CTextEditCore::UpdateSelectionHighlight(CTextSprite& sprite, bool focused)
{
    if (m_anchor == -1 || !focused) {
        if (!sprite.GetHighlights().empty())
            sprite.ClearHighlights();
        return;
    }
    const int caret = GetCaretIndex();
    // ClearSelection sets the remembered caret to -1, which no caret index equals, so a fresh
    // selection is drawn even at the same caret.
    if (caret == m_highlightedCaret)
        return;
    const int lo = std::min(caret, m_anchor), hi = std::max(caret, m_anchor);
    // An anchor with the caret still on it is a selection of no characters, as after a press
    // without a drag.
    if (lo == hi) {
        sprite.ClearHighlights();
    } else {
        const STextFieldColor& c = m_model.GetSelectionColor();
        sprite.SetHighlight(lo, hi - lo, c.r, c.g, c.b);
    }
    m_highlightedCaret = caret;
}

IInputString* CTextEditCore::InputMethod()
{
    if (!m_inputMethod)
        m_inputMethod = host::QueryMainSystem<IInputString>(IID_IInputString);
    return m_inputMethod;
}

bool CTextEditCore::IsInputMethodBusy()
{
    IInputString* input = InputMethod();
    return input && (input->HasCandidates() || input->IsComposing());
}

void CTextEditCore::TakeInputText()
{
    IInputString* input = InputMethod();
    if (!input)
        return;
    if (!m_model.IsReadOnly()) {
        const char* typed = input->GetText();
        std::string text = typed ? typed : "";
        // Removing single bytes is harmless to two-byte characters, as a line feed is never a
        // trail byte.
        if (!m_multiLine)
            text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        if (!text.empty())
            InsertText(text);
    }
    // Also reached when read only, so that refused typing does not wait to be inserted later.
    input->ClearText();
}

// A leading "@" names the vertical variant of a Windows font. Types outside 1 to 3 and below 256,
// negative ones included, get the default face.
const char* CTextEditCore::InputMethodFace(int fontType)
{
    switch (fontType) {
    case 1: return "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";             // "ＭＳ 明朝"
    case 2: return "\x40\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e"; // "@ＭＳ ゴシック"
    case 3: return "\x40\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";         // "@ＭＳ 明朝"
    default:
        // "外部フォント" for the game's own faces, else "ＭＳ ゴシック".
        return fontType >= 256 ? "\x8a\x4f\x95\x94\x83\x74\x83\x48\x83\x93\x83\x67"
                               : "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
    }
}

void CTextEditCore::SetInputMethodFont(int height)
{
    if (IInputString* input = InputMethod())
        input->SetCompositionFont(height, InputMethodFace(m_model.GetTextProperty().fontType), 0);
}

void CTextEditCore::BeginInput(bool openInputMethod)
{
    // Restarts the blink in its visible half, so the caret shows as soon as the box has the focus.
    m_caretTimer = 0;
    IInputString* input = InputMethod();
    if (!input)
        return;
    input->Begin();
    if (openInputMethod)
        input->OpenIME();
    else
        input->CloseIME();
}

void CTextEditCore::EndInput()
{
    if (IInputString* input = InputMethod()) {
        input->CloseIME();
        input->End();
        input->ClearText();
    }
    ClearSelection();
    // A Shift held while the focus leaves could otherwise still count as held when it returns.
    m_shiftHeld = false;
}

void CTextEditCore::PutTextBehindCaret(const std::string& text)
{
    m_before.clear();
    m_after = text;
}

// After an edit made here the two texts agree and nothing happens, so the caret keeps its place.
// After a replacement the caret is at 0, and an anchor of 5 over a new text of 2 characters
// becomes 2.
void CTextEditCore::FollowModelText()
{
    if (m_model.GetText() == GetText())
        return;
    PutTextBehindCaret(m_model.GetText());
    // An anchor set before the replacement would reach past the new text's
    // end.
    if (m_anchor != -1)
        m_anchor = std::min(m_anchor, CountSJISChars(m_after));
}

// Compares texts instead of counting edits: several edits between two calls are told once, and one
// undone in between is not told.
bool CTextEditCore::TakeTextChange()
{
    std::string text = GetText();
    if (text == m_notified)
        return false;
    m_notified = std::move(text);
    return true;
}

// A carriage return is dropped as a control byte, so "a\r\nb" becomes "a b" in the one-line box
// and "a\nb" in the multi-line one.
std::string CTextEditCore::CleanPaste(const std::string& text) const
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\t' || (c == '\n' && !m_multiLine))
            out += ' ';
        else if (c == '\n' || !IsControl(byte))
            out += c;
    }
    return out;
}

std::string CTextEditCore::ConvertCopy(const std::string& text) const
{
    if (!m_multiLine)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Line feeds get a carriage return for the clipboard; one that already has it is left
        // alone, so "\r\n" does not turn into "\r\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace partsengine
