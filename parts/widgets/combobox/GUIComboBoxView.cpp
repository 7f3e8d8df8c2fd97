/*
 * Runs a combo box made of four child parts: a frame, a text, an arrow button and a drop-down list
 * box. Settings go into the model, and the next Update rebuilds, places and updates the children
 * from it; items go to the model and the list box at once. The wheel, Enter and opening clicks ask
 * the list box to select, and its selected event comes back through OnEvent, where the model takes
 * index and text and the list closes. Whether the list is open is kept in the list part's model,
 * not in a field here.
 */
#include "parts/widgets/combobox/GUIComboBoxView.h"

#include "foundation/common/FloatToInt.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/ViewMetrics.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/WidgetSprites.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"

#include <algorithm>
#include <climits>

namespace partsengine {

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;

// A part with alpha 0 counts as hidden and is left out of the draw list. IsListOpen does not look
// at alpha, so a fully transparent list can still be open.
bool IsShown(const CGUIComponent& part)
{
    const CGUIModel& model = part.GetModel();
    return model.shown && model.shownInEditor && model.alpha != 0;
}

} // namespace

CGUIComboBoxView::CGUIComboBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part),
      m_frame(m_children.CreateChild()),
      m_text(m_children.CreateChild()),
      m_button(m_children.CreateChild()),
      m_list(m_children.CreateChild())
{
    // These reports of the children mean nothing for a combo box. Selected events are not blocked,
    // because the part has to hear of a choice.
    for (int type : {kEventScroll, kEventChanged, kEventChangedFlg})
        m_subject.SetBlocked(type, true);
    m_painters[0].SetPainter(&CGUIPlainCG::PaintDownArrowNormal);
    m_painters[1].SetPainter(&CGUIPlainCG::PaintDownArrowOnCursor);
    m_painters[2].SetPainter(&CGUIPlainCG::PaintDownArrowPressed);
    // The list part gets its list box now rather than in RebuildChildren, so items can be added
    // before the first Update.
    m_list->SetType(CGUIListBoxView::kKind, 1);
    // The list starts closed.
    CloseList();
}

CGUIListBoxView* CGUIComboBoxView::GetListBox() const
{
    // The cast holds because the view is asked for by its kind. The callers test the result for
    // null.
    return static_cast<CGUIListBoxView*>(m_list->GetViewOfKind(CGUIListBoxView::kKind));
}

void CGUIComboBoxView::OpenList()
{
    m_list->EditModel().shown = true;
}

void CGUIComboBoxView::CloseList()
{
    m_list->EditModel().shown = false;
}

bool CGUIComboBoxView::IsListOpen() const
{
    return m_list->GetModel().shown && m_list->GetModel().shownInEditor;
}

void CGUIComboBoxView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    if (dx != 0 || dy != 0) {
        m_model.Grow(dx, dy);
        // Raised by hand, so a stretch leads to a rebuild even when Grow does not take the new
        // size.
        m_model.SetChanged();
    }
    // Must come before the layout, which reads the list's height to decide whether it opens below
    // or above the box.
    if (m_model.IsChanged())
        RebuildChildren();
    LayoutChildren(state);
    m_children.ForEachChild([&](CGUIComponent& child) { UpdateChild(child, elapsed, state, dx, dy); });
    // The model follows the player's scrolling of the open list.
    if (CGUIListBoxView* list = GetListBox())
        m_model.SetListBoxScrollPosition(list->GetModel().GetScrollPosition());
    m_children.UpdateCursorEvents();
    SendCreated();
}

void CGUIComboBoxView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = m_model.GetWidth();
    height = m_model.GetHeight();
}

void CGUIComboBoxView::CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                                           std::vector<CPartsInputWorker*>& deferredTargets, bool deferred)
{
    for (CGUIComponent* child : {m_frame, m_text, m_button})
        child->GetView()->CollectInputTargets(targets, deferredTargets, deferred);
    // The open list is hit before whatever is not deferred.
    m_list->GetView()->CollectInputTargets(targets, deferredTargets, true);
}

void CGUIComboBoxView::PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred)
{
    for (CGUIComponent* child : {m_frame, m_text, m_button}) {
        if (IsShown(*child))
            child->GetView()->PutIntoDrawList(deferredParts, deferred);
    }
    // ... and drawn over it.
    if (IsShown(*m_list))
        m_list->GetView()->PutIntoDrawList(deferredParts, true);
}

bool CGUIComboBoxView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIComboBoxView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIComboBoxView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    MarkCreatedSent();
    if (!m_model.Load(version, reader))
        return false;
    // RebuildChildren copies the list's settings but not its items, so after a load they have to
    // reach the list box here.
    ApplyListBoxFromModel();
    return true;
}

bool CGUIComboBoxView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    m_model.ReadEX(node);
    ApplyListBoxFromModel();
    return true;
}

void CGUIComboBoxView::RebuildChildren()
{
    // Cleared first, so that a change made during the rebuild leads to another one at the next
    // Update.
    m_model.ClearChanged();
    const int width = m_model.GetWidth();
    const int height = m_model.GetHeight();
    m_frame->EnsurePartsView()->SetClickRecord(false);
    m_text->EnsurePartsView()->SetClickRecord(false);
    m_button->SetType(CGUIButtonView::kKind, 1);
    // Holds each margin between 0 and half the box: at width 200 a margin of 300 becomes 100 and
    // -5 becomes 0. The lower limit is applied last, so a negative width also gives 0.
    // LayoutChildren repeats the sum and must agree with it.
    const int marginX = std::max(std::min(m_model.GetMarginX(), width / 2), 0);
    const int marginY = std::max(std::min(m_model.GetMarginY(), height / 2), 0);
    // The plain frame ends where the button begins; a CG frame keeps its own size.
    const int boxWidth = SaturateToInt(std::int64_t(width) - kButtonWidth);

    if (CConstructionSprite* frame = ChildSpriteOf<CConstructionSprite>(*m_frame, kSpriteConstruction)) {
        const std::string& name = m_model.GetCGName();
        cgmanager::CCGManager* manager = ::GetCGManager();
        // Tested from left to right, so the manager is used only when there is one and a name to
        // ask for. The last test also does the work: when the CG surface cannot be made, the plain
        // white box is used too.
        if (name.empty() || !manager || !manager->CGExists(name.c_str()) || !frame->CreateCGSurface(name)) {
            // Drops the steps of earlier rebuilds, which would otherwise pile up with the new
            // fill.
            frame->ClearProcesses();
            if (boxWidth > 0 && height > 0 && frame->CreatePixelOnlySurface(boxWidth, height))
                frame->AddBlendFill(0, 0, boxWidth, height, 255, 255, 255, 255);
        }
        frame->Build();
    }
    if (CTextSprite* text = ChildSpriteOf<CTextSprite>(*m_text, kSpriteText)) {
        // A copy, because the size is worked out anew from the box's height and margin. The model
        // keeps the size it was given, and that one is saved.
        textsurface::CTextSurfaceProperty font = m_model.GetTextProperty();
        font.size = CGUIListBoxView::LineFontSize(font, height, marginY);
        text->SetFontProperty(font);
        // The side margin comes off once, as the button closes the right side, but the upper and
        // lower ones both count: height 16 with margin 2 leaves 12.
        text->SetSurfaceArea(0, 0, SaturateToInt(std::int64_t(width) - marginX - kButtonWidth),
                             SaturateToInt(std::int64_t(height) - 2 * std::int64_t(marginY)));
        text->SetText(m_model.GetText());
    }
    if (CGUIView* view = m_button->GetViewOfKind(CGUIButtonView::kKind)) {
        CGUIButtonModel& button = static_cast<CGUIButtonView*>(view)->GetModel();
        button.SetSize(kButtonWidth, height);
        // The button is given the addresses of these members, so they must stay in place while it
        // can still paint.
        button.SetPainters(&m_painters[0], &m_painters[1], &m_painters[2], nullptr);
    }
    if (CGUIListBoxView* list = GetListBox()) {
        CGUIListBoxModel& model = list->GetModel();
        // A size read from a tree may be negative. The list box then keeps the size it has.
        if (width >= 0 && m_model.GetListBoxSize() >= 0)
            model.SetSize(width, m_model.GetListBoxSize());
        // The model can hold 0 after ReadEX, so the lower limit is applied again here.
        model.SetLineHeight(std::max(m_model.GetListBoxLineHeight(), 1));
        model.SetMargin(m_model.GetListBoxMarginX(), m_model.GetListBoxMarginY());
        model.SetTextProperty(m_model.GetListBoxTextProperty());
        model.SetCharSpacing(m_model.GetListBoxCharSpacing());
    }
}

void CGUIComboBoxView::LayoutChildren(const CPartsModelBlender& state)
{
    // While hidden, the children keep the places and settings of the last shown update.
    if (!state.shown)
        return;
    const CGUIModel& own = m_part->GetModel();
    // All four children take these from the combo box first; the lines further down then change
    // single children.
    m_children.ForEachChild([&](CGUIComponent& child) {
        CGUIModel& model = child.EditModel();
        model.mipmap = own.mipmap;
        model.onCursorTransparent = own.onCursorTransparent;
        model.swipe = own.swipe;
    });
    int dx = 0, dy = 0;
    GetOriginOffset(dx, dy);
    const int width = m_model.GetWidth();
    const int height = m_model.GetHeight();
    const auto copySounds = [&](CGUIModel& model) {
        for (int slot : {2, 3})
            model.SetSoundName(slot, own.GetSoundNames()[std::size_t(slot)]);
    };

    CGUIModel& frame = m_frame->EditModel();
    frame.x = float(dx);
    frame.y = float(dy);
    frame.clickAllowed = true;
    copySounds(frame);
    // With the focus, red and green drop to 200 while blue stays at 255, which tints the frame
    // blue. Without it all three are 255.
    const int blue = 255, other = IsFocused() ? 200 : 255;
    frame.SetMultiplyColor(other, other, blue);

    const int marginX = std::max(std::min(m_model.GetMarginX(), width / 2), 0);
    const int marginY = std::max(std::min(m_model.GetMarginY(), height / 2), 0);
    CGUIModel& text = m_text->EditModel();
    text.x = float(SaturateToInt(std::int64_t(marginX) + dx));
    text.y = float(SaturateToInt(std::int64_t(marginY) + dy));
    // Replaces the value the loop above has copied, so it must come after it. OnMouseClick takes
    // clicks from the frame and the button, not from the text.
    text.onCursorTransparent = true;

    CGUIModel& button = m_button->EditModel();
    // The button sits flush with the right edge of the box, whatever the width of a CG frame.
    button.x = float(SaturateToInt(std::int64_t(width) + dx - kButtonWidth));
    button.y = float(dy);
    copySounds(button);

    // The open list leaves its parents' clip: it hangs out of the box.
    m_list->SetClipInheritance(false);
    CGUIModel& list = m_list->EditModel();
    // Where the list would end on screen if it hung below the box. A list 150 high under a box 16
    // high at screen height 400, with no offset, ends at 566: a view 600 high has room for it
    // below, one 566 high does not, and the list is placed from the box's top edge with the other
    // origin mode.
    const std::int64_t bottom = std::int64_t(m_list->GetView()->GetHeight(1)) +
                                std::int64_t(m_part->GetScreenY()) + dy + height;
    // The view's height is the main window's as the parts see it; the list
    // must end above it, equal does not fit.
    if (std::int64_t(GetViewSize().height) > bottom) {
        list.originMode = 1;
        list.x = float(dx);
        list.y = float(SaturateToInt(std::int64_t(height) + dy));
    } else {
        list.originMode = 7;
        list.x = float(dx);
        list.y = float(dy);
    }
}

void CGUIComboBoxView::ApplyListBoxFromModel()
{
    // Both are kept aside because selecting on the list can come back through OnListSelected,
    // which overwrites the model's index and text. The text must be a copy: GetText returns a
    // reference to the very string that would change.
    const std::string text = m_model.GetText();
    const int selected = m_model.GetSelectedIndex();
    CGUIListBoxView* list = GetListBox();
    if (!list)
        return;
    CGUIListBoxModel& model = list->GetModel();
    if (m_model.GetWidth() >= 0 && m_model.GetListBoxSize() >= 0)
        model.SetSize(m_model.GetWidth(), m_model.GetListBoxSize());
    model.SetLineHeight(std::max(m_model.GetListBoxLineHeight(), 1));
    model.SetMargin(m_model.GetListBoxMarginX(), m_model.GetListBoxMarginY());
    model.SetTextProperty(m_model.GetListBoxTextProperty());
    model.SetCharSpacing(m_model.GetListBoxCharSpacing());
    SelectOnList(selected);
    // The list box is emptied and filled again from the model, so loading twice does not double
    // the items.
    model.ClearItems();
    for (const std::string& item : m_model.GetListItems())
        model.AddItem(item);
    // The scroll position and the second selection come after the items, so that the rows they
    // refer to exist.
    SetListBoxScrollPosition(m_model.GetListBoxScrollPosition());
    m_model.SetSelectedIndex(selected);
    SelectOnList(selected);
    // Comes last, since the selection above may have put an item's text in its place. A loaded
    // text that matches no item is kept this way.
    m_model.SetText(text);
}

// Leaves the model alone: the list box's selected event, handled in OnListSelected, brings the
// index and text there and closes the list.
void CGUIComboBoxView::SelectOnList(int index)
{
    if (CGUIListBoxView* list = GetListBox())
        list->SelectWithEvent(index);
}

void CGUIComboBoxView::SetListBoxScrollPosition(int position)
{
    // Both sides are set, because Update copies the list box's position back into the model and
    // would otherwise undo the change.
    m_model.SetListBoxScrollPosition(position);
    if (CGUIListBoxView* list = GetListBox())
        list->SetScrollPosition(position);
}

// As with the other item methods, the model and the list box are changed together. No rebuild
// carries items across, so changing one alone would leave their indexes pointing at different
// texts.
void CGUIComboBoxView::AddListItem(const std::string& text)
{
    m_model.AddListItem(text);
    if (CGUIListBoxView* list = GetListBox())
        list->GetModel().AddItem(text);
}

void CGUIComboBoxView::InsertListItem(int position, const std::string& text)
{
    m_model.InsertListItem(position, text);
    if (CGUIListBoxView* list = GetListBox())
        list->GetModel().InsertItem(position, text);
}

void CGUIComboBoxView::SetListItem(int index, const std::string& text)
{
    m_model.SetListItem(index, text);
    if (CGUIListBoxView* list = GetListBox())
        list->GetModel().SetItem(index, text);
}

void CGUIComboBoxView::RemoveListItem(int index)
{
    m_model.RemoveListItem(index);
    if (CGUIListBoxView* list = GetListBox())
        list->GetModel().RemoveItem(index);
}

void CGUIComboBoxView::ClearListItems()
{
    m_model.ClearListItems();
    if (CGUIListBoxView* list = GetListBox())
        list->GetModel().ClearItems();
}

void CGUIComboBoxView::SetSelectedIndex(int index)
{
    m_model.SetSelectedIndex(index);
    SelectOnList(index);
}

// Handled events are worked on first and then passed on with their own sender, so whoever hears of
// a selection finds the model already up to date. The remaining types go on with this view as the
// sender.
void CGUIComboBoxView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    const int type = args.GetType();
    switch (type) {
    case kEventMouseWheel: OnMouseWheel(IntValuesOf(args)); break;
    case kEventMouseClick: OnMouseClick(sender); break;
    case kEventKeyTrigger: OnKeyTrigger(IntValuesOf(args)[0]); break;
    case kEventKeyPress: OnKeyPress(IntValuesOf(args)[0]); break;
    case kEventSelected: OnListSelected(sender, IntValuesOf(args)); break;
    default:
        m_subject.Notify(args, this);
        return;
    }
    m_subject.Notify(args, sender);
}

void CGUIComboBoxView::OnMouseWheel(const CEventInts& values)
{
    // An open list is left out here; the wheel steps through the items only while the list is
    // closed. Both values are needed for the step.
    if (IsListOpen() || values.size() < 2)
        return;
    // The second value moves the choice down and the first moves it up: from index 3, the values 1
    // and 0 ask for 2, and 0 and 2 ask for 5. The sum is made in 64 bits, and only its lower end
    // is held here, at 0.
    const std::int64_t index = std::int64_t(m_model.GetSelectedIndex()) + values[1] - values[0];
    SelectOnList(SaturateToInt(std::max<std::int64_t>(index, 0)));
}

void CGUIComboBoxView::OnMouseClick(IEventSender* sender)
{
    // Senders are told apart by address. A click in the list is not handled here; the choice
    // arrives as a selected event instead.
    if (sender != static_cast<IEventSender*>(m_button) && sender != static_cast<IEventSender*>(m_frame))
        return;
    if (!IsListOpen()) {
        // With no items there is nothing to choose, so the list stays closed.
        if (m_model.GetListItemCount() > 0) {
            // Selecting comes before opening: the selected event it may cause closes the list in
            // OnListSelected and would shut it again if the order were reversed.
            SelectOnList(m_model.GetSelectedIndex());
            OpenList();
        }
    } else {
        CloseList();
    }
}

void CGUIComboBoxView::OnKeyTrigger(int key)
{
    // Enter takes the row the list's cursor is on, and the closing follows from the selected
    // event. Escape closes the list without a selection, so the index and text stay as they were.
    if (key == kKeyEnter && IsListOpen()) {
        if (CGUIListBoxView* list = GetListBox())
            SelectOnList(list->GetCursorIndex());
    } else if (key == kKeyEscape) {
        CloseList();
    }
}

void CGUIComboBoxView::OnKeyPress(int key)
{
    if (key != kKeyUp && key != kKeyDown)
        return;
    CGUIListBoxView* list = GetListBox();
    if (!list)
        return;
    if (IsListOpen()) {
        // Kept as given, the cursor may be any int: the step is worked in
        // 64 bits and held to the items.
        const std::int64_t step = key == kKeyUp ? -1 : 1;
        const std::int64_t cursor = std::int64_t(list->GetCursorIndex()) + step;
        // Without items the last index would be -1, below the lower limit of the clamp, which
        // needs its limits in order; it is raised to 0. With five items the cursor moves within 0
        // to 4 and stops at the ends.
        const std::int64_t last = std::max(list->GetModel().GetItemCount() - 1, 0);
        list->MoveCursor(int(std::clamp<std::int64_t>(cursor, 0, last)));
    } else {
        // The first press on a closed list takes no step: it puts the cursor on the selected item
        // and opens the list. Later presses move it.
        list->MoveCursor(m_model.GetSelectedIndex());
    }
    OpenList();
}

void CGUIComboBoxView::OnListSelected(IEventSender* sender, const CEventInts& values)
{
    // Selected events of other senders change nothing here, though OnEvent still passes them on.
    // The count is tested because the first value is read below.
    if (sender != static_cast<IEventSender*>(m_list) || values.empty())
        return;
    CloseList();
    m_model.SetSelectedIndex(values[0]);
    const CGUIListBoxView* list = GetListBox();
    // The text comes from the list box's own item; without a list box the shown text becomes
    // empty. The cast is there because the pointer is const and GetModel is called on a non-const
    // view.
    m_model.SetText(list ? const_cast<CGUIListBoxView*>(list)->GetModel().GetItem(values[0]) : std::string());
}

} // namespace partsengine
