#pragma once

#include "parts/core/GUIComponentList.h"
#include "parts/core/MakeGUIComponent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace partsengine {

class CGUIController;
class CGUIPartsView;
class CGUIView;

// A scene's layers: a base controller made with the stack, and the stacked
// controllers above it (index 0 at the bottom), one of which is current.
// The stack owns the scene's component list and hangs every new part under
// the current layer's root.
class CGUIControllerStack : public IMakeGUIComponent {
public:
    static constexpr int kMaxControllers = 10000;

    CGUIControllerStack(IEventObserver* observer, const CLLPartsFactory* factory);
    ~CGUIControllerStack() override;
    CGUIControllerStack(const CGUIControllerStack&) = delete;
    CGUIControllerStack& operator=(const CGUIControllerStack&) = delete;

    void OnComponentCreated(CGUIComponent* part) override;
    void OnComponentDeleted(CGUIComponent* part) override;

    CGUIController* CreateController(int auxiliaryNumber, int rootNumber);
    void InsertController(int auxiliaryNumber, int rootNumber, int position);
    void InsertControllerAbove(int auxiliaryNumber, int rootNumber, int belowRootNumber);
    int IndexOfCurrent() const;
    // The user values of the removed layer's parts.
    void RemoveControllerAt(std::vector<int>& userValues, int index);
    void RemoveController(std::vector<int>& userValues, int rootNumber);
    void MoveController(int rootNumber, int position);
    CGUIController* FindController(int rootNumber) const;
    // Index from the bottom; -1 when no stacked controller has the root.
    int IndexOfController(int rootNumber) const;
    int GetCurrentLayerNumber();
    CGUIController* GetTopController();
    // The current controller (the top one when none is set), created when
    // the stack is empty.
    CGUIController* GetCurrentController();
    // The layer with the root number (the base one or a stacked one) becomes
    // current; a number no layer has clears the choice, so the top is.
    void SelectController(int rootNumber) { m_current = FindController(rootNumber); }
    int GetFocusedPartNumber();
    // True, after logging, for an existing system part.
    bool IsAccessBlocked(int number) const;

    // Get-or-create accessors that make the part the kind. Null below 1 and
    // for a widget kind whose view is not built.
    CGUIView* GetButtonView(int number);
    CGUIView* GetCheckBoxView(int number);
    CGUIView* GetVerticalScrollbarView(int number);
    CGUIView* GetHorizontalScrollbarView(int number);
    CGUIView* GetTextBoxView(int number);
    CGUIView* GetListBoxView(int number);
    CGUIView* GetComboBoxView(int number);
    CGUIView* GetMultiTextBoxView(int number);
    CGUIView* GetLayoutBoxView(int number);
    CGUIView* GetRadioButtonBoxView(int number);
    CGUIView* GetMessageWindowView(int number);
    CGUIView* GetSpinBoxView(int number);
    CGUIView* GetPanelView(int number);
    CGUIView* GetFormView(int number);
    CGUIView* GetFormGroupView(int number);
    CGUIView* GetUserComponentView(int number);
    CGUIPartsView* GetPartsView(int number);

    void ForEachComponent(const std::function<void(CGUIComponent*)>& function) const;
    void Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2);
    void RefreshAll(float effect1, float effect2, bool messageWindowShown);
    void UnfocusAll();
    void ResetAllInput();
    // The current layer's swipe ends and its swipe target is forgotten.
    void ResetCurrentInputTarget();
    void EnableInput();
    void DisableInput();
    void Clear();

    // The stack record: input depth, stack text, the list record (every
    // part, or only the savable ones), the current layer's root number (0
    // for the top one), then the base layer and the stacked ones from the
    // bottom, each its auxiliary and root numbers and its input record.
    // False without a base layer (after the run-end reset).
    bool Save(fileimage::CFileImageMaker& maker, bool savableOnly) const;
    // Clears the stack and reads such a record. Every part's parent comes
    // from the child lists relinked from the layer roots, never from the
    // record, so no parent walk can loop. False for a short record, a layer
    // part number below 1 or given twice, no stacked layer or a part that
    // fails; the stack is then left half read (loads go into a fresh one).
    bool Load(int version, fileimage::CFileImageAnalyser& reader);

    CGUIComponentList& GetList() { return m_list; }
    const CGUIComponentList& GetListConst() const { return m_list; }
    CGUIController* GetBaseController() const { return m_base.get(); }
    int GetControllerCount() const { return int(m_stacked.size()); }
    CGUIController* GetController(int index) const;
    const std::string& GetStackText() const { return m_stackText; }
    void SetStackText(const std::string& text) { m_stackText = text; }
    int GetInputEnableDepth() const { return m_inputDepth; }

private:
    // The view after making the part the kind through SetType (state 1).
    CGUIView* GetViewBySetType(int number, int kind);
    CGUIView* GetViewByEnsure(int number, CGUIView* (CGUIComponent::*ensure)());
    int IndexOf(const CGUIController* controller) const;
    bool LoadLayers(int version, fileimage::CFileImageAnalyser& reader);
    // Reads a layer's two part numbers; false for a number below 1 or one
    // another layer has.
    static bool ReadLayerNumbers(fileimage::CFileImageAnalyser& reader, std::vector<int>& taken, int& auxiliary,
                                 int& root);

    CGUIComponentList m_list;
    std::unique_ptr<CGUIController> m_base;
    std::vector<std::unique_ptr<CGUIController>> m_stacked;
    CGUIController* m_current = nullptr;
    std::string m_stackText;
    int m_inputDepth = 0;
    IEventObserver* m_observer;
};

// Set while a stack updates its layers; the layout box reads it.
bool IsPartsUpdateRunning();

} // namespace partsengine
