#pragma once

#include "parts/widgets/GUIPlainCG.h"
#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/combobox/GUIComboBoxModel.h"

#include <array>

namespace partsengine {

class CGUIListBoxView;

// The combo box (kind 6): a frame showing the chosen text, a drop-down
// button and a list box that opens below the box, or above it where the
// view ends. The open list is drawn and hit-tested deferred, over the
// parts that are not, and no clipping parent cuts it. A choice by click,
// Enter or the wheel closes the list and makes the item the box's text;
// Selected reaches the script with its index.
class CGUIComboBoxView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 6;
    static constexpr int kButtonWidth = 16;

    CGUIComboBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    void GetSize(int& width, int& height, int state) override;
    void OnLostFocus() override { CloseList(); }
    void CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                             std::vector<CPartsInputWorker*>& deferredTargets, bool deferred) override;
    void PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred) override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    // The script's operations that change both the model and the list.
    void SetListBoxScrollPosition(int position);
    void AddListItem(const std::string& text);
    void InsertListItem(int position, const std::string& text);
    void SetListItem(int index, const std::string& text);
    void RemoveListItem(int index);
    void ClearListItems();
    // Selected comes back from the list and sets the text.
    void SetSelectedIndex(int index);
    bool IsListOpen() const;

    CGUIComboBoxModel& GetModel() { return m_model; }
    // Null only while the list box kind is not registered.
    CGUIListBoxView* GetListBox() const;
    CGUIComponent* GetFrame() const { return m_frame; }
    CGUIComponent* GetTextPart() const { return m_text; }
    CGUIComponent* GetButton() const { return m_button; }
    CGUIComponent* GetListPart() const { return m_list; }

protected:
    CGUIComponent* GetMainChild() const override { return m_frame; }

private:
    ~CGUIComboBoxView() override = default;

    void RebuildChildren();
    void LayoutChildren(const CPartsModelBlender& state);
    void ApplyListBoxFromModel();
    void OpenList();
    void CloseList();
    void OnMouseWheel(const CEventInts& values);
    void OnMouseClick(IEventSender* sender);
    void OnKeyTrigger(int key);
    void OnKeyPress(int key);
    void OnListSelected(IEventSender* sender, const CEventInts& values);
    void SelectOnList(int index);

    CGUIComponent* m_frame;
    CGUIComponent* m_text;
    CGUIComponent* m_button;
    CGUIComponent* m_list;
    CGUIComboBoxModel m_model;
    // The button's normal, cursor-on and pressed looks.
    std::array<CGUIPlainCG, 3> m_painters;
};

} // namespace partsengine
