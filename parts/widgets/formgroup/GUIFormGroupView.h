#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/formgroup/GUIFormGroupModel.h"

namespace partsengine {

// The form group (kind 14): an invisible part whose child forms it stacks
// into table lists every frame, gives the last focused form the top Z,
// docks by icon drops onto form edges and snaps to the screen edges a title
// bar is dragged near.
class CGUIFormGroupView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 14;
    // How near a screen edge a dragged title bar snaps its table list.
    static constexpr float kSnapDistance = 30.0f;

    CGUIFormGroupView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    // The anchor of the form's table list and the first form of its
    // column, when they are forms; null otherwise.
    CGUIComponent* GetAnchorFormPart(int form) const;
    CGUIComponent* GetColumnTopFormPart(int form) const;
    // The resize edges the form may offer.
    void GetEdgeFlags(int form, bool& top, bool& bottom, bool& left, bool& right) const;

    int GetViewKind() override { return kKind; }
    void OnBubbledEvent(CGUIComponent* child, IEventSender* sender, const IEventArgs& args) override;
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    void SetFocused(bool focused) override { (void)focused; }
    void GetSize(int& width, int& height, int state) override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override { m_subject.Notify(args, sender); }

    CGUIFormGroupModel& GetModel() { return m_model; }

private:
    ~CGUIFormGroupView() override = default;

    // The existing part of the number when it is a form.
    CGUIComponent* FindForm(int number) const;
    void Layout();
    void Arrange();
    void MeasureColumn(const std::vector<std::int32_t>& column, int& width, int& height) const;
    void MeasureTableList(const SFormGroupTableList& list, int& width, int& height) const;
    void GetTableListOrigin(const SFormGroupTableList& list, float& x, float& y) const;
    void OnFormDragBegin(CGUIComponent& form);
    void OnFormDraging(CGUIComponent& form, const IEventArgs& args);
    void OnFormDragEnd(CGUIComponent& form, const IEventArgs& args);
    void OnFormDragged(CGUIComponent& form, const IEventArgs& args);

    CGUIFormGroupModel m_model;
    float m_draggedX = 0.0f;
    float m_draggedY = 0.0f;
    bool m_savedTop = false;
    bool m_savedBottom = false;
    bool m_savedLeft = false;
    bool m_savedRight = false;
};

} // namespace partsengine
