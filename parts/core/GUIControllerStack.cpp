/*
 * Keeps a scene's layers in order and makes new parts, focus and input follow them. A part made
 * through the list is reported to OnComponentCreated, which hangs it under the current layer's
 * root; that link is cut while a layer's own parts are made. m_current is a non-owning pointer to
 * the base or a stacked layer, and the top layer stands in when it is null. Asking for the current
 * layer fills an empty stack, so even plain queries may create one. m_inputDepth counts nested
 * EnableInput calls and decides whether an inserted layer starts with active input.
 */
#include "parts/core/GUIControllerStack.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsTexts.h"

#include <algorithm>

namespace partsengine {

namespace {

// One flag serves every stack, and it is a plain bool, not a count: the end of any update clears
// it, so updates must run one after another, not inside each other.
bool g_partsUpdateRunning = false;

// Sets the flag for the life of one stack update.
class CUpdateRunning {
public:
    CUpdateRunning() { g_partsUpdateRunning = true; }
    ~CUpdateRunning() { g_partsUpdateRunning = false; }
};

} // namespace

bool IsPartsUpdateRunning()
{
    return g_partsUpdateRunning;
}

CGUIControllerStack::CGUIControllerStack(IEventObserver* observer, const CLLPartsFactory* factory)
    : m_list(observer, factory), m_observer(observer)
{
    const int root = m_list.GetNumberAllocator().Allocate();
    const int auxiliary = m_list.GetNumberAllocator().Allocate();
    m_base.reset(CreateController(auxiliary, root));
    // Linked last, once the base layer stands; from here on the list reports new parts to this
    // stack.
    m_list.SetControllerStack(this);
}

CGUIControllerStack::~CGUIControllerStack()
{
    // Called by hand because members are destroyed in reverse order of declaration, which would
    // take the layers before the list. Clear empties the list first.
    Clear();
}

// With an empty stack GetCurrentController makes a layer in the middle of this call. That does not
// recurse, because CreateController unlinks the list while it makes the layer's parts.
void CGUIControllerStack::OnComponentCreated(CGUIComponent* part)
{
    CGUIController* controller = GetCurrentController();
    CGUIComponent* root = controller ? controller->GetRoot() : nullptr;
    // The number goes into the model's child list only when the tree took the part, which keeps
    // the two in step.
    if (root && root->GetTreeUnit().AddChild(part->GetNumber()))
        root->EditModel().AppendChildNumber(part->GetNumber());
}

// Any layer may remember the part as focused, not just the current one, so all are told before the
// pointer goes stale.
void CGUIControllerStack::OnComponentDeleted(CGUIComponent* part)
{
    if (m_base)
        m_base->ForgetFocusedPart(part);
    for (const auto& controller : m_stacked)
        controller->ForgetFocusedPart(part);
}

CGUIController* CGUIControllerStack::CreateController(int auxiliaryNumber, int rootNumber)
{
    // The layer parts must not hang under the current layer.
    IMakeGUIComponent* attached = m_list.GetControllerStack();
    m_list.SetControllerStack(nullptr);
    CGUIComponent* auxiliary = m_list.GetComponent(auxiliaryNumber);
    CGUIComponent* root = m_list.GetComponent(rootNumber);
    auto* controller = new CGUIController(auxiliary, root, &m_list, m_observer);
    // The earlier link is restored, not `this`: the constructor and Load call with no stack
    // linked, and it must stay so until they link it themselves.
    m_list.SetControllerStack(attached);
    return controller;
}

// A negative position means just above the current layer, and one past the end means the top. With
// three layers and index 1 current, -1 gives 2. The new layer becomes current. A full stack
// ignores the call.
void CGUIControllerStack::InsertController(int auxiliaryNumber, int rootNumber, int position)
{
    if (int(m_stacked.size()) >= kMaxControllers)
        return;
    std::unique_ptr<CGUIController> controller(CreateController(auxiliaryNumber, rootNumber));
    controller->NameLayerParts();
    // Input is already enabled for the other layers, so the new one is brought to the same state
    // that UnfocusAll gives them.
    if (m_inputDepth > 0) {
        if (controller->GetRoot())
            controller->GetRoot()->UnfocusTree();
        if (controller->GetAuxiliaryPart())
            controller->GetAuxiliaryPart()->UnfocusTree();
        controller->GetInputController().Activate();
    }
    if (position < 0)
        position = IndexOfCurrent() + 1;
    CGUIController* made = controller.get();
    if (position < int(m_stacked.size()))
        m_stacked.insert(m_stacked.begin() + position, std::move(controller));
    else
        m_stacked.push_back(std::move(controller));
    m_current = made;
}

// When no stacked layer has belowRootNumber, the -1 passed on places the new layer above the
// current one.
void CGUIControllerStack::InsertControllerAbove(int auxiliaryNumber, int rootNumber, int belowRootNumber)
{
    const int index = IndexOfController(belowRootNumber);
    InsertController(auxiliaryNumber, rootNumber, index >= 0 ? index + 1 : -1);
}

int CGUIControllerStack::IndexOf(const CGUIController* controller) const
{
    for (std::size_t i = 0; i < m_stacked.size(); ++i) {
        if (m_stacked[i].get() == controller)
            return int(i);
    }
    return -1;
}

// When m_current is null or the base layer, which is not in m_stacked, the top index is returned;
// an empty stack gives -1.
int CGUIControllerStack::IndexOfCurrent() const
{
    const int index = IndexOf(m_current);
    return index >= 0 ? index : int(m_stacked.size()) - 1;
}

int CGUIControllerStack::IndexOfController(int rootNumber) const
{
    for (std::size_t i = 0; i < m_stacked.size(); ++i) {
        if (m_stacked[i]->GetRootNumber() == rootNumber)
            return int(i);
    }
    return -1;
}

// Never removes the last stacked layer: with one or none left it returns with userValues empty. A
// negative index means the current layer, and one past the end the top.
void CGUIControllerStack::RemoveControllerAt(std::vector<int>& userValues, int index)
{
    userValues.clear();
    const int count = int(m_stacked.size());
    if (count <= 1)
        return;
    if (index < 0)
        index = IndexOfCurrent();
    if (index >= count)
        index = count - 1;
    std::unique_ptr<CGUIController> controller = std::move(m_stacked[index]);
    m_stacked.erase(m_stacked.begin() + index);
    // The values are read while the layer's parts still exist; the reset below destroys the
    // controller.
    if (controller->GetRoot())
        controller->GetRoot()->CollectUserValues(userValues);
    const bool wasCurrent = controller.get() == m_current;
    // Cleared before the layer is destroyed, so that code called during the destruction cannot
    // reach it through m_current.
    if (wasCurrent)
        m_current = nullptr;
    controller.reset();
    if (wasCurrent) {
        // The layer below takes over: removing index 3 selects 2. Removing index 0 selects the
        // layer that has just slid down into 0.
        const int next = index <= 1 ? 0 : index - 1;
        if (next < int(m_stacked.size()))
            m_current = m_stacked[next].get();
    }
}

void CGUIControllerStack::RemoveController(std::vector<int>& userValues, int rootNumber)
{
    // A root number no stacked layer has gives -1, which RemoveControllerAt takes as the current
    // layer.
    RemoveControllerAt(userValues, IndexOfController(rootNumber));
}

// The position is a slot counted before the layer is taken out, from 0 to the layer count.
// m_current needs no change, since the controller object itself stays where it is.
void CGUIControllerStack::MoveController(int rootNumber, int position)
{
    const int index = IndexOfController(rootNumber);
    if (index < 0)
        return;
    const int target = std::clamp(position, 0, int(m_stacked.size()));
    if (target == index)
        return;
    std::unique_ptr<CGUIController> controller = std::move(m_stacked[index]);
    m_stacked.erase(m_stacked.begin() + index);
    // Taking the layer out shifts those above it down by one. Of four layers, moving index 1 to
    // position 3 inserts at 2, and to position 4 inserts at 3, the new top.
    const int at = index < target ? target - 1 : target;
    m_stacked.insert(m_stacked.begin() + at, std::move(controller));
}

// Unlike IndexOfController this also finds the base layer, which is how SelectController can make
// it current.
CGUIController* CGUIControllerStack::FindController(int rootNumber) const
{
    if (m_base && m_base->GetRootNumber() == rootNumber)
        return m_base.get();
    for (auto it = m_stacked.rbegin(); it != m_stacked.rend(); ++it) {
        if ((*it)->GetRootNumber() == rootNumber)
            return it->get();
    }
    return nullptr;
}

CGUIController* CGUIControllerStack::GetController(int index) const
{
    return index >= 0 && index < int(m_stacked.size()) ? m_stacked[index].get() : nullptr;
}

CGUIController* CGUIControllerStack::GetTopController()
{
    if (m_stacked.empty()) {
        common::CIDManager& numbers = m_list.GetNumberAllocator();
        const int root = numbers.Allocate();
        const int auxiliary = numbers.Allocate();
        // The list is unlinked while the layer is made, and InsertController also sets m_current
        // to it.
        InsertController(auxiliary, root, 0);
    }
    return m_stacked.empty() ? nullptr : m_stacked.back().get();
}

CGUIController* CGUIControllerStack::GetCurrentController()
{
    // Asked for first, because filling an empty stack changes m_current, which is read on the next
    // line.
    CGUIController* top = GetTopController();
    return m_current ? m_current : top;
}

int CGUIControllerStack::GetCurrentLayerNumber()
{
    CGUIController* controller = GetCurrentController();
    return controller ? controller->GetRootNumber() : 0;
}

int CGUIControllerStack::GetFocusedPartNumber()
{
    CGUIController* controller = GetCurrentController();
    const CGUIComponent* focused = controller ? controller->GetFocusedPart() : nullptr;
    return focused ? focused->GetNumber() : 0;
}

bool CGUIControllerStack::IsAccessBlocked(int number) const
{
    // A number that has no part counts as not blocked.
    const CGUIComponent* part = m_list.FindComponent(number);
    if (!part || !part->IsSystemPart())
        return false;
    WriteDebugLog(FormatString(texts::kAccessBlocked, number));
    return true;
}

CGUIView* CGUIControllerStack::GetViewBySetType(int number, int kind)
{
    CGUIComponent* part = m_list.GetComponent(number);
    if (!part)
        return nullptr;
    part->SetType(kind, 1);
    return part->GetViewOfKind(kind);
}

CGUIView* CGUIControllerStack::GetViewByEnsure(int number, CGUIView* (CGUIComponent::*ensure)())
{
    CGUIComponent* part = m_list.GetComponent(number);
    return part ? (part->*ensure)() : nullptr;
}

CGUIView* CGUIControllerStack::GetButtonView(int number) { return GetViewBySetType(number, 0); }
CGUIView* CGUIControllerStack::GetCheckBoxView(int number) { return GetViewBySetType(number, 1); }
CGUIView* CGUIControllerStack::GetTextBoxView(int number) { return GetViewBySetType(number, 4); }

CGUIView* CGUIControllerStack::GetVerticalScrollbarView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureVerticalScrollbarView);
}
CGUIView* CGUIControllerStack::GetHorizontalScrollbarView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureHorizontalScrollbarView);
}
CGUIView* CGUIControllerStack::GetListBoxView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureListBoxView);
}
CGUIView* CGUIControllerStack::GetComboBoxView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureComboBoxView);
}
CGUIView* CGUIControllerStack::GetMultiTextBoxView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureMultiTextBoxView);
}
CGUIView* CGUIControllerStack::GetLayoutBoxView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureLayoutBoxView);
}
CGUIView* CGUIControllerStack::GetRadioButtonBoxView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureRadioButtonBoxView);
}
CGUIView* CGUIControllerStack::GetMessageWindowView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureMessageWindowView);
}
CGUIView* CGUIControllerStack::GetSpinBoxView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureSpinBoxView);
}
CGUIView* CGUIControllerStack::GetPanelView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsurePanelView);
}
CGUIView* CGUIControllerStack::GetFormView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureFormView);
}
CGUIView* CGUIControllerStack::GetFormGroupView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureFormGroupView);
}
CGUIView* CGUIControllerStack::GetUserComponentView(int number)
{
    return GetViewByEnsure(number, &CGUIComponent::EnsureUserComponentView);
}

// Not routed through GetViewByEnsure, which would hand back only a CGUIView pointer.
CGUIPartsView* CGUIControllerStack::GetPartsView(int number)
{
    CGUIComponent* part = m_list.GetComponent(number);
    return part ? part->EnsurePartsView() : nullptr;
}

void CGUIControllerStack::ForEachComponent(const std::function<void(CGUIComponent*)>& function) const
{
    m_list.ForEachComponent(function);
}

void CGUIControllerStack::Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2)
{
    const CUpdateRunning running;
    // Fetched before the walk, so a layer made for an empty stack is updated in this same pass. If
    // the current layer changes during the walk, the updates see it only next time.
    CGUIController* current = GetCurrentController();
    // By index: a layer's update may not change the stack, but should it,
    // the walk reads the stack as it stands at every step.
    for (std::size_t i = 0; i < m_stacked.size(); ++i) {
        CGUIController* controller = m_stacked[i].get();
        controller->Update(t0, t1, messageWindowShown, effect1, effect2, controller == current, m_stackText);
    }
    if (m_base)
        m_base->Update(t0, t1, messageWindowShown, effect1, effect2, m_base.get() == current, m_stackText);
}

// Updates the parts with no time passing. It leaves the running flag alone and, unlike Update,
// creates no layer for an empty stack.
void CGUIControllerStack::RefreshAll(float effect1, float effect2, bool messageWindowShown)
{
    for (const auto& controller : m_stacked)
        controller->UpdateParts(0, 0, messageWindowShown, effect1, effect2);
    if (m_base)
        m_base->UpdateParts(0, 0, messageWindowShown, effect1, effect2);
}

// Besides dropping the focus in both trees of each layer, this activates the layer's input;
// EnableInput and DisableInput rely on that.
void CGUIControllerStack::UnfocusAll()
{
    const auto unfocus = [](CGUIController& controller) {
        if (controller.GetRoot())
            controller.GetRoot()->UnfocusTree();
        if (controller.GetAuxiliaryPart())
            controller.GetAuxiliaryPart()->UnfocusTree();
        controller.GetInputController().Activate();
    };
    if (m_base)
        unfocus(*m_base);
    for (const auto& controller : m_stacked)
        unfocus(*controller);
}

void CGUIControllerStack::ResetAllInput()
{
    for (const auto& controller : m_stacked)
        controller->GetInputController().Deactivate();
    if (m_base)
        m_base->GetInputController().Deactivate();
}

void CGUIControllerStack::ResetCurrentInputTarget()
{
    if (CGUIController* controller = GetCurrentController())
        controller->GetInputController().ResetSwipeTarget();
}

// When input is already enabled, it is deactivated first, so every layer starts again from a fresh
// activation.
void CGUIControllerStack::EnableInput()
{
    if (m_inputDepth > 0)
        ResetAllInput();
    UnfocusAll();
    ++m_inputDepth;
}

void CGUIControllerStack::DisableInput()
{
    ResetAllInput();
    // An outer EnableInput still holds, so input is activated again: depth 2 drops to 1 and stays
    // active, while 1 drops to 0 and stays off. A surplus call leaves the depth at 0.
    if (m_inputDepth > 1)
        UnfocusAll();
    m_inputDepth = std::max(m_inputDepth - 1, 0);
}

// The parts go first, while the layers still exist to be told of deletions. The base layer goes
// too and only Load makes a new one, hence the null checks on m_base. Input depth and stack text
// are kept.
void CGUIControllerStack::Clear()
{
    m_list.Clear();
    m_current = nullptr;
    m_stacked.clear();
    m_base.reset();
}

} // namespace partsengine
