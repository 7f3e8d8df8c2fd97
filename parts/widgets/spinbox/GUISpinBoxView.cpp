/*
 * Builds a numeric entry from three child parts, a text box and two buttons, around one float held
 * in m_model. Update carries model changes into the children, lays them out and then compares the
 * value with m_lastSent to send Changed. Events of the children arrive in OnEvent, which turns
 * them into a step or a reading of the typed text. Both routes end in TakeValue, where the value
 * is clamped. Changed therefore waits for the next Update, while the Fixed of a step goes out at
 * once.
 */
#include "parts/widgets/spinbox/GUISpinBoxView.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "parts/widgets/textedit/TextEditCore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace partsengine {

namespace {

// Windows virtual-key codes, compared with the first value of a key event.
constexpr int kKeyLeftButton = 1;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
// "▲", "▼"
constexpr char kUpMark[] = "\x81\xa3";
constexpr char kDownMark[] = "\x81\xa5";

// Sets the kind before asking for the view, so it serves a fresh child as well as an existing
// button. Callers must test for null, which comes back when the part has no view of the button
// kind.
CGUIButtonModel* ButtonModel(CGUIComponent* part)
{
    part->SetType(CGUIButtonView::kKind, 1);
    CGUIView* view = part->GetViewOfKind(CGUIButtonView::kKind);
    return view ? &static_cast<CGUIButtonView*>(view)->GetModel() : nullptr;
}

} // namespace

CGUISpinBoxView::CGUISpinBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part),
      m_textBox(m_children.CreateChild()),
      m_up(m_children.CreateChild()),
      m_down(m_children.CreateChild())
{
    // OnEvent passes on whatever types it does not handle itself, so these three are blocked on
    // the subject.
    for (int type : {kEventScroll, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
    m_textBox->SetType(CGUITextBoxView::kKind, 1);
    if (IInputString* input = InputMethod())
        input->CloseIME();
    // The text box hands this flag to its input start on every focus; left at its default of true,
    // it would undo the closing above.
    if (CGUITextBoxView* box = GetTextBox())
        box->GetModel().SetInputState(false);
    // LayoutChildren puts both buttons at x = width, one at y = 0 and the other at y = height.
    // These origins and those positions belong together and have to be changed together.
    m_up->EditModel().originMode = 3;
    m_down->EditModel().originMode = 9;
    for (auto [button, mark] : {std::pair{m_up, kUpMark}, std::pair{m_down, kDownMark}}) {
        if (CGUIButtonModel* model = ButtonModel(button)) {
            model->SetTextPosition(5);
            model->SetText(mark);
        }
    }
}

IInputString* CGUISpinBoxView::InputMethod()
{
    // Looked up at first use and kept; a null result is asked for again at the next call.
    if (!m_inputMethod)
        m_inputMethod = host::QueryMainSystem<IInputString>(IID_IInputString);
    return m_inputMethod;
}

bool CGUISpinBoxView::IsInputMethodBusy()
{
    IInputString* input = InputMethod();
    // Without an input method this is false, so keys and wheel still step the value.
    return input && (input->HasCandidates() || input->IsComposing());
}

CGUITextBoxView* CGUISpinBoxView::GetTextBox() const
{
    // The lookup by kind is what makes the static_cast valid; a null passes through it.
    return static_cast<CGUITextBoxView*>(m_textBox->GetViewOfKind(CGUITextBoxView::kKind));
}

void CGUISpinBoxView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = m_model.GetWidth();
    height = m_model.GetHeight();
}

int CGUISpinBoxView::GetWidth(int state)
{
    (void)state;
    return m_model.GetWidth();
}

int CGUISpinBoxView::GetHeight(int state)
{
    (void)state;
    return m_model.GetHeight();
}

void CGUISpinBoxView::OnFocus()
{
    // Typing happens in the text box, and RebuildChildren asks that child, not this part, whether
    // it is focused.
    m_textBox->RaiseFocus();
}

void CGUISpinBoxView::OnLostFocus()
{
    m_textBox->RaiseLostFocus();
}

void CGUISpinBoxView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    if (dx != 0 || dy != 0) {
        m_model.Grow(dx, dy);
        m_model.SetChanged();
    }
    m_children.UpdateCursorEvents();
    // Model changes made up to this point reach the children before they are placed and updated,
    // so they show in the same frame.
    if (m_model.IsChanged())
        RebuildChildren();
    LayoutChildren(state);
    m_children.ForEachChild([&](CGUIComponent& child) { UpdateChild(child, elapsed, state, dx, dy); });
    SendCreated();
}

void CGUISpinBoxView::RebuildChildren()
{
    // Cleared before the work, so that a change made during the rebuild marks the model again and
    // is not lost.
    m_model.ClearChanged();
    const int w = m_model.GetWidth(), h = m_model.GetHeight();
    m_textBox->SetType(CGUITextBoxView::kKind, 1);
    if (CGUITextBoxView* box = GetTextBox()) {
        CGUITextBoxModel& text = box->GetModel();
        // At 200 by 30 the text box is 172 wide, while the 30 wide buttons start at 170: the two
        // overlap by 2 pixels. The 64-bit sum cannot overflow before it is saturated.
        text.SetSize(SaturateToInt(std::int64_t(w) - h + 2), h);
        text.SetTextProperty(m_model.GetTextProperty());
        text.SetReadOnly(m_model.IsReadOnly());
        const STextFieldColors& colors = m_model.GetColors();
        text.SetBackgroundColor(colors.background.r, colors.background.g, colors.background.b);
        text.SetReadOnlyBackgroundColor(colors.readOnlyBackground.r, colors.readOnlyBackground.g,
                                        colors.readOnlyBackground.b);
        text.SetFrameColor(colors.frame.r, colors.frame.g, colors.frame.b);
        text.SetSelectionColor(colors.selection.r, colors.selection.g, colors.selection.b);
        text.SetCharSpacing(m_model.GetCharSpacing());
        text.SetCGName(m_model.GetBackgroundCGName());
        // Text being typed is left alone. With no decimals shown, "1." would otherwise be
        // rewritten as "1" and the point could not be entered.
        if (!box->IsFocused())
            ShowValueText();
    }
    textsurface::CTextSurfaceProperty font = m_model.GetTextProperty();
    font.size = h / 2 - 2;
    const struct {
        CGUIComponent* part;
        int height;
        // An odd height gives its spare pixel to the lower button: 31 splits into 15 and 16, so
        // the pair still fills the height.
        std::string cgName;
    } buttons[] = {{m_up, h / 2, m_model.GetUpButtonCGName()}, {m_down, h - h / 2, m_model.GetDownButtonCGName()}};
    const STextFieldColor& tint = m_model.GetColors().readOnlyBackground;
    for (const auto& button : buttons) {
        if (CGUIButtonModel* model = ButtonModel(button.part)) {
            model->SetSize(h, button.height);
            model->SetTextProperty(font);
            model->SetCGName(button.cgName);
        }
        // A read-only box tints its buttons with the read-only background; 255 in each channel
        // takes the tint away again.
        if (m_model.IsReadOnly())
            button.part->EditModel().SetMultiplyColor(tint.r, tint.g, tint.b);
        else
            button.part->EditModel().SetMultiplyColor(255, 255, 255);
    }
}

void CGUISpinBoxView::LayoutChildren(const CPartsModelBlender& state)
{
    if (state.shown) {
        int dx = 0, dy = 0;
        GetOriginOffset(dx, dy);
        CTextEditCore::CopyOwnerSettings(m_children, *m_part);
        const std::int64_t w = m_model.GetWidth(), h = m_model.GetHeight();
        m_textBox->EditModel().x = float(dx);
        m_textBox->EditModel().y = float(dy);
        m_up->EditModel().x = float(SaturateToInt(w + dx));
        m_up->EditModel().y = float(dy);
        m_down->EditModel().x = float(SaturateToInt(w + dx));
        m_down->EditModel().y = float(SaturateToInt(h + dy));
    }
    // Stands outside the shown test, so a hidden box reports too. Several changes between two
    // updates give one event, and a value that went away and came back gives none. m_lastSent is
    // stored before the call, so a listener that sets another value gets a further event next
    // time.
    if (m_model.GetValue() != m_lastSent) {
        m_lastSent = m_model.GetValue();
        m_subject.Notify(SChangedEventArgs(), this);
    }
}

void CGUISpinBoxView::ShowValueText()
{
    // Rounds in the text alone: 2.718 with one decimal reads "2.7" while the model is not written
    // here.
    if (CGUITextBoxView* box = GetTextBox())
        box->GetModel().SetText(FormatString("%.*f", m_model.GetShownDecimals(), double(m_model.GetValue())));
}

void CGUISpinBoxView::TakeValue(float value)
{
    // The comparison comes before the clamp. With a maximum of 100 and a value of 100, an entry of
    // 150 passes it and is clamped back to 100, and LayoutChildren then sees no change.
    if (std::isnan(value) || value == m_model.GetValue())
        return;
    m_model.SetValue(m_model.Clamp(value));
}

void CGUISpinBoxView::SetValue(float value)
{
    TakeValue(value);
    ShowValueText();
}

void CGUISpinBoxView::Step(int count)
{
    // A count of -2 with an increment of 0.5 takes 5 to 4. Fixed is sent even when a bound held
    // the value, and before the Changed that LayoutChildren sends.
    TakeValue(float(count) * m_model.GetIncrement() + m_model.GetValue());
    ShowValueText();
    m_subject.Notify(SFixedEventArgs(), this);
}

void CGUISpinBoxView::ResetInput()
{
    m_textBox->SetType(CGUITextBoxView::kKind, 1);
    if (CGUITextBoxView* box = GetTextBox())
        box->ResetInput();
}

void CGUISpinBoxView::OnTextChanged()
{
    CGUITextBoxView* box = GetTextBox();
    float value = 0.0f;
    // The text is not rewritten here, since it may be half typed. With a minimum of 10, the "5" of
    // "50" makes the value 10 while the box still reads "5"; the "0" then makes it 50. Text that
    // is no number leaves the value as it is.
    if (box && ReadSpinBoxNumber(box->GetModel().GetText(), value))
        TakeValue(value);
}

void CGUISpinBoxView::OnTextFixed()
{
    CGUITextBoxView* box = GetTextBox();
    const std::string text = box ? box->GetModel().GetText() : std::string();
    float value = 0.0f;
    // An empty entry takes the default, still clamped by TakeValue; other unreadable text falls
    // back to the present value. The rewrite afterwards replaces such text in either case.
    if (!ReadSpinBoxNumber(text, value))
        value = text.empty() ? m_model.GetDefaultValue() : m_model.GetValue();
    TakeValue(value);
    ShowValueText();
}

void CGUISpinBoxView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    switch (args.GetType()) {
    case kEventMouseWheel: {
        m_subject.Notify(args, sender);
        const CEventInts values = IntValuesOf(args);
        // The difference of the two wheel values is the number of steps, made in one go: 3 and 1
        // give two steps up.
        if (values.size() >= 2 && !IsInputMethodBusy() && !m_model.IsReadOnly())
            Step(SaturateToInt(std::int64_t(values[0]) - values[1]));
        break;
    }
    case kEventKeyPress: {
        m_subject.Notify(args, sender);
        if (IsInputMethodBusy() || m_model.IsReadOnly())
            break;
        const CEventInts values = IntValuesOf(args);
        const int key = values.empty() ? 0 : values[0];
        // The arrow keys count from whichever child sent them, the left button just from the two
        // buttons, since in the text box it places the caret.
        if (key == kKeyUp || (key == kKeyLeftButton && sender == static_cast<IEventSender*>(m_up)))
            Step(1);
        else if (key == kKeyDown || (key == kKeyLeftButton && sender == static_cast<IEventSender*>(m_down)))
            Step(-1);
        break;
    }
    case kEventChanged:
        // Not passed on: typing may leave the number as it was, and LayoutChildren announces a
        // value that really differs.
        if (sender == static_cast<IEventSender*>(m_textBox))
            OnTextChanged();
        else
            m_subject.Notify(args, sender);
        break;
    case kEventFixed:
        // Listeners hear this before OnTextFixed runs, so an empty entry has not yet taken the
        // default when they read the value.
        m_subject.Notify(args, sender);
        if (sender == static_cast<IEventSender*>(m_textBox))
            OnTextFixed();
        break;
    default: m_subject.Notify(args, sender); break;
    }
}

bool CGUISpinBoxView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUISpinBoxView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUISpinBoxView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Update ends in SendCreated; a restored part is not to announce itself as new.
    MarkCreatedSent();
    const bool loaded = m_model.Load(version, reader);
    // A restored value is where the player left it, not a change.
    m_lastSent = m_model.GetValue();
    return loaded;
}

bool CGUISpinBoxView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    const bool read = m_model.ReadEX(node);
    m_lastSent = m_model.GetValue();
    return read;
}

} // namespace partsengine
