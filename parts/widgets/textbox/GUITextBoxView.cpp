/*
 * Shows and edits one line of text with three child parts: background, text and caret. While
 * editing, the text is split at the caret into m_before and m_after, and key events arriving in
 * OnEvent move characters between the two or change them. Each Update of a shown box lays out the
 * children, takes text from the input method when focused, and writes the joined text back to the
 * model. Changed or Fixed is raised after that. m_scroll, zero or negative once settled, is the
 * text's horizontal shift, shared by drawing, caret placement and mouse hits.
 */
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "foundation/common/FloatToInt.h"
#include "parts/widgets/textedit/TextFieldBackground.h"

#include "foundation/host/WindowServices.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/InputState.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/PlainPicture.h"
#include "parts/widgets/WidgetSprites.h"
#include "parts/widgets/textedit/SJISText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace partsengine {

namespace {

constexpr int kKeyLeftButton = 1;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyCtrl = 17;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;

// An event without values gives 0, which matches none of the key codes above.
int FirstValue(const IEventArgs& args)
{
    std::vector<CGUIMessageVariable> values;
    args.BuildValues(values);
    return values.empty() ? 0 : values[0].GetInt();
}

} // namespace

CGUITextBoxView::CGUITextBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part),
      CTextEditCore(m_model, false),
      m_background(m_children.CreateChild()),
      m_text(m_children.CreateChild()),
      m_caret(m_children.CreateChild())
{
    for (int type : {kEventScroll, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
}

// Derives the font size from the box's height, leaving 3 pixels free above and below and room for
// the outline on both sides. Height 30 with an edge weight of 1.2 gives 24 - 2 * 2 = 20.
textsurface::CTextSurfaceProperty CGUITextBoxView::GetDisplayProperty()
{
    textsurface::CTextSurfaceProperty font = m_model.GetTextProperty();
    const double outline = std::max(std::ceil(double(font.weight)), std::ceil(double(font.edgeWeight)));
    const double size = double(Even(SaturateToInt(std::int64_t(GetHeight(1)) - 6))) - 2 * outline;
    // The self-comparison fails for a NaN, which a NaN weight can bring in; the size is then 0.
    // The clamp keeps the conversion to int defined.
    font.size = size == size ? int(std::clamp(size, double(INT_MIN), double(INT_MAX))) : 0;
    return font;
}

void CGUITextBoxView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = std::max(m_model.GetWidth(), 0);
    height = std::max(m_model.GetHeight(), 0);
    int cgWidth = 0, cgHeight = 0;
    // A larger picture widens the box in each direction by itself: a 200 by 30 model with a 180 by
    // 40 picture measures 200 by 40.
    if (!m_model.GetCGName().empty() && GetCGPictureSize(m_model.GetCGName(), cgWidth, cgHeight)) {
        width = std::max(width, cgWidth);
        height = std::max(height, cgHeight);
    }
}

void CGUITextBoxView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    if (dx != 0 || dy != 0)
        m_model.Grow(dx, dy);
    m_caretTimer = AddElapsed(m_caretTimer, elapsed);
    m_children.UpdateCursorEvents();
    if (m_model.IsChanged())
        RebuildPictures();
    UpdateLayout(state);
    m_children.ForEachChild([&](CGUIComponent& child) { UpdateChild(child, elapsed, state, dx, dy); });
    SendCreated();
}

void CGUITextBoxView::RebuildPictures()
{
    m_model.ClearChanged();
    const int width = m_model.GetWidth();
    const int height = m_model.GetHeight();
    // A size of zero or less skips the drawing and leaves the earlier pictures in place.
    if (width > 0 && height > 0) {
        if (CConstructionSprite* back = ChildSpriteOf<CConstructionSprite>(*m_background, kSpriteConstruction)) {
            BuildTextFieldBackground(*back, m_model, m_model.GetCGName(), width, height, true);
        }
        if (CConstructionSprite* caret = ChildSpriteOf<CConstructionSprite>(*m_caret, kSpriteConstruction)) {
            caret->ClearProcesses();
            // One pixel wide in the text's colour, and 6 less than the height to match the 3 pixel
            // offset UpdateLayout gives it. At a height of 6 or less nothing is filled, and Build
            // runs on an empty list.
            const int caretHeight = height - 6;
            const SColor& ink = m_model.GetTextProperty().color;
            if (caretHeight > 0 && caret->CreatePixelOnlySurface(1, caretHeight))
                caret->AddFill(0, 0, 1, caretHeight, ink.r, ink.g, ink.b);
            caret->Build();
        }
    }
    for (CGUIComponent* child : {m_background, m_caret, m_text})
        child->EnsurePartsView()->SetClickRecord(false);
    // Clicks are meant for the background; UpdateLayout makes the text and the caret transparent
    // to the cursor so that they do not cover it.
    m_background->EditModel().clickAllowed = true;
}

void CGUITextBoxView::UpdateLayout(const CPartsModelBlender& state)
{
    // Starts hidden in every frame and is turned on below just for a focused box in the current
    // layer, so no caret stays behind when either ends.
    m_caret->EditModel().shown = false;
    if (state.shown) {
        // Has to come before the measuring: m_before and m_after must agree with the model's text,
        // which is overwritten from them further down.
        FollowModelText();
        const int w = GetWidth(1);
        const int h = GetHeight(1);
        const textsurface::CTextSurfaceProperty font = GetDisplayProperty();
        int ox = 0, oy = 0;
        GetOriginOffset(ox, oy);
        CopyOwnerSettings(m_children, *m_part);
        m_background->EditModel().x = float(ox);
        m_background->EditModel().y = float(oy);
        m_text->EditModel().x = float(SaturateToInt(std::int64_t(ox) + 3));
        m_text->EditModel().y = float(SaturateToInt(std::int64_t(oy) + 3));
        CTextSprite* sprite = ChildSpriteOf<CTextSprite>(*m_text, kSpriteText);
        if (sprite) {
            sprite->SetFontProperty(font);
            if (sprite->GetTracking() != m_model.GetCharSpacing())
                sprite->SetTracking(m_model.GetCharSpacing());
        }
        if (IsFocused() && IsInCurrentLayer(*m_part)) {
            const int caretX = MeasureWidth(font, m_before, m_model.GetCharSpacing(), m_after.empty());
            // May move m_scroll, so it runs before the caret's position and the text's visible
            // area are worked out from it.
            EnsureCaretVisible(caretX);
            m_caret->EditModel().x = float(SaturateToInt(std::int64_t(m_scroll) + ox + 3 + caretX));
            m_caret->EditModel().y = float(SaturateToInt(std::int64_t(oy) + 3));
            m_caret->EditModel().shown = IsCaretBlinkOn(m_caretTimer, true);
            if (IInputString* input = InputMethod()) {
                // The host maps view pixels to the window itself.
                float x = 0, y = 0;
                // Reads back the position just set, so the composition window opens at this
                // frame's caret.
                m_caret->GetScreenPos(x, y);
                input->SetCompositionPos(int(x), int(y));
            }
            SetInputMethodFont(CellHeight(font));
            // The caret has been measured by now: text taken here is drawn below in this frame,
            // and the caret is measured with it at the next Update.
            TakeInputText();
        }
        if (sprite) {
            if (sprite->GetText() != GetText())
                sprite->SetText(GetText());
            UpdateSelectionHighlight(*sprite, IsFocused());
            // A scroll of -20 starts the visible area 20 pixels into the text; a 200 wide box
            // shows 194 pixels of it.
            sprite->SetSurfaceArea(-m_scroll, 0, w - 6, h - 6);
        }
        // Must precede RaiseTextEvents, because listeners such as the spin box read the new text
        // from the model.
        m_model.SetText(GetText());
        m_caret->EditModel().onCursorTransparent = true;
        m_text->EditModel().onCursorTransparent = true;
    }
    // Outside the shown test, so a hidden box still delivers its pending events.
    RaiseTextEvents();
}

// Scrolls as little as needed, in a view of width - 6. At width 200 and no scroll, a caret at 250
// sets the scroll to 200 - 7 - 250 = -57, which puts it in the last column, 193. Moving it back to
// 20 then gives 3 - 20 = -17, 3 pixels from the left. The final minimum keeps the text's start
// from leaving the left edge.
void CGUITextBoxView::EnsureCaretVisible(int caretX)
{
    const std::int64_t w = GetWidth(1);
    std::int64_t s = m_scroll;
    if (s + caretX < 0)
        s = 3 - std::int64_t(caretX);
    if (w - 6 < s + caretX + 1)
        s = w - 7 - caretX;
    m_scroll = SaturateToInt(std::min<std::int64_t>(s, 0));
}

// Moves the scroll by the removed width so that the text behind the gap keeps its place: -50 with
// 30 pixels dropped becomes -20. A result above zero is capped by EnsureCaretVisible.
void CGUITextBoxView::OnRangeDropped(const std::string& dropped)
{
    const int width = MeasureWidth(GetDisplayProperty(), dropped, m_model.GetCharSpacing(), m_after.empty());
    m_scroll = SaturateToInt(std::int64_t(m_scroll) + width);
}

// Pointer position counted from the left edge of the text area: a box at 100 with the pointer at
// 143 gives 40. The scroll is not included; SetCaretFromX adds it.
int CGUITextBoxView::MouseX()
{
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    const SCursorState cursor = ReadCursorState(FindInputEngine());
    const float boxX = m_part->GetScreenX() + float(ox);
    return SaturateToInt(std::int64_t(cursor.viewX) - std::int64_t(boxX) - 3);
}

// Moves characters into m_before while x lies more than a quarter of the cell height past their
// left edge. With a cell height of 24, 12 pixel characters and no scroll or spacing, x = 20 passes
// 6 and 18 but not 30, so the caret goes behind the second one. The text is taken by value because
// the halves it was joined from are cleared first.
void CGUITextBoxView::SetCaretFromX(std::string text, int x)
{
    m_before.clear();
    m_after.clear();
    const textsurface::CTextSurfaceProperty font = GetDisplayProperty();
    const std::int64_t q = CellHeight(font) / 4;
    std::int64_t l = m_scroll;
    while (!text.empty() && q + l < x) {
        const std::string c = PopFirstSJISChar(text);
        m_before += c;
        l += std::int64_t(MeasureWidth(font, c, 0, false)) + m_model.GetCharSpacing();
    }
    m_after = text;
}

// Sends one event per call. A pending Fixed waits for a call without a text change, so listeners
// get Changed before it.
void CGUITextBoxView::RaiseTextEvents()
{
    if (TakeTextChange()) {
        m_subject.Notify(SChangedEventArgs(), this);
    } else if (m_fixPending) {
        m_fixPending = false;
        m_subject.Notify(SFixedEventArgs(), this);
    }
}

void CGUITextBoxView::OnFocus()
{
    BeginInput(m_model.GetInputState());
}

void CGUITextBoxView::OnLostFocus()
{
    // Leaving the box fixes the text as Enter does, but at once and before the input is ended.
    m_subject.Notify(SFixedEventArgs(), this);
    EndInput();
}

// Acts on the input method immediately and also stores the choice, which OnFocus uses the next
// time.
void CGUITextBoxView::SetInputState(bool open)
{
    if (IInputString* input = InputMethod()) {
        if (open)
            input->OpenIME();
        else
            input->CloseIME();
    }
    m_model.SetInputState(open);
}

void CGUITextBoxView::ResetInput()
{
    m_before = m_model.GetText();
    m_after.clear();
    // The anchor at the start and the caret at the end leave the whole text selected.
    m_anchor = 0;
    m_highlightedCaret = -1;
    // The window's input method serves whichever box has the focus.
    if (IsFocused()) {
        if (IInputString* input = InputMethod())
            input->ClearText();
    }
}

bool CGUITextBoxView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUITextBoxView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUITextBoxView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    MarkCreatedSent();
    if (!m_model.Load(version, reader))
        return false;
    PutTextBehindCaret(m_model.GetText());
    // Keeps the restored text from being reported as a change.
    MarkNotified();
    return true;
}

bool CGUITextBoxView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    m_model.ReadEX(node);
    PutTextBehindCaret(m_model.GetText());
    MarkNotified();
    return true;
}

void CGUITextBoxView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    m_subject.Notify(args, sender);
    const int type = args.GetType();
    // Relies on the key event types being neighbours in the enumeration; the default case below
    // stands for the release.
    if (type < kEventKeyTrigger || type > kEventKeyUp)
        return;
    const int key = FirstValue(args);
    if (IsInputMethodBusy()) {
        // Only the release of Shift gets through a composition.
        if (type == kEventKeyUp && key == kKeyShift)
            m_shiftHeld = false;
        return;
    }
    switch (type) {
    case kEventKeyTrigger: OnKeyTrigger(key); break;
    case kEventKeyDown: OnKeyDown(key); break;
    case kEventKeyPress: OnKeyPress(key); break;
    default: OnKeyUp(key); break;
    }
}

void CGUITextBoxView::OnKeyTrigger(int key)
{
    // With Shift held the anchor stays where the selection began, and the drag handling moves the
    // caret.
    if (key == kKeyLeftButton && !m_shiftHeld) {
        SetCaretFromX(GetText(), MouseX());
        m_anchor = GetCaretIndex();
    } else if (key == kKeyEnter) {
        // Set by a press this box saw outside a composition. OnKeyUp needs it, so an Enter that
        // confirmed a composition or was pressed elsewhere does not fix the text.
        m_enterArmed = true;
    }
}

void CGUITextBoxView::OnKeyDown(int key)
{
    switch (key) {
    case kKeyLeftButton: FollowDrag(); break;
    case kKeyShift:
        // Set just when there is no anchor, so repeated events of a held Shift keep the
        // selection's start.
        if (m_anchor == -1)
            m_anchor = GetCaretIndex();
        m_shiftHeld = true;
        break;
    case kKeyCtrl: m_ctrlHeld = true; break;
    case kKeyBackspace:
    case kKeyEnter:
    case kKeyEnd:
    case kKeyHome:
    case kKeyLeft:
    case kKeyRight:
    // Restarts the blink cycle while these keys are in use.
    case kKeyDelete: m_caretTimer = 0; break;
    default: break;
    }
}

// Call it after the move: without Shift the selection is dropped, with Shift the anchor stays and
// the selection reaches to the new caret.
void CGUITextBoxView::AfterCaretMove()
{
    if (!m_shiftHeld) {
        m_anchor = -1;
        m_highlightedCaret = -1;
    }
}

void CGUITextBoxView::OnKeyPress(int key)
{
    switch (key) {
    case kKeyLeft: MoveLeft(); AfterCaretMove(); break;
    case kKeyRight: MoveRight(); AfterCaretMove(); break;
    case kKeyHome:
        // The halves are joined on the far side of the caret: "ab" and "cd" become an empty
        // m_before and "abcd".
        m_after.insert(0, m_before);
        m_before.clear();
        AfterCaretMove();
        break;
    case kKeyEnd:
        m_before += m_after;
        m_after.clear();
        AfterCaretMove();
        break;
    default: EditKey(key); break;
    }
}

void CGUITextBoxView::FollowDrag()
{
    SetCaretFromX(GetText(), MouseX());
    m_caretTimer = 0;
}

void CGUITextBoxView::OnKeyUp(int key)
{
    // The frame that takes the release also takes the moves made since the
    // last frame (a move ends no pump): the selection ends where the button
    // was let go, however few frames the drag spanned. A window that lost
    // the keyboard reads its buttons as let go at no place.
    if (key == kKeyLeftButton && IsReleaseAtPointer(FindInputEngine()))
        FollowDrag();
    // Comes after the last drag step, since a caret that ended on its anchor selects nothing: a
    // plain click, or Shift pressed without a move.
    if ((key == kKeyLeftButton || key == kKeyShift) && GetCaretIndex() == m_anchor) {
        m_anchor = -1;
        m_highlightedCaret = -1;
    }
    if (key == kKeyEnter) {
        m_fixPending = m_enterArmed;
        m_enterArmed = false;
    } else if (key == kKeyCtrl) {
        m_ctrlHeld = false;
    } else if (key == kKeyShift) {
        m_shiftHeld = false;
    }
}

} // namespace partsengine
