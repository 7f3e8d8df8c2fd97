#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/checkbox/GUICheckBoxModel.h"

namespace partsengine {

class CGUIPartsView;

// The check box (kind 1): a box child showing one of eight pictures
// (checked or not, in the states normal, cursor on, pressed, disabled) and
// a text child with the label to its right. A left-button release over it
// toggles the check state while it is enabled. Every change of the state
// goes first to the check observers (a radio-button box), then, when it
// still stands, to the part and the script. In button mode the label is
// drawn inside the box and the checked plain look is a pressed button.
class CGUICheckBoxView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 1;

    CGUICheckBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    // The box picture's size (the Flat's, the CG's or the model's) and the
    // label's to its right.
    void GetSize(int& width, int& height, int state) override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;
    bool IsChecked() override { return m_model.IsChecked(); }

    // Nothing while disabled or for the state it has. Otherwise the check
    // observers hear of the change first; the part hears of it only when
    // none of them has set the state back meanwhile.
    void SetCheckState(bool checked);
    // Null or one already there is ignored.
    void AddObserver(IEventObserver* observer);
    void RemoveObserver(IEventObserver* observer);
    // The unchecked normal CG's size, or the model's where that is 0.
    int GetCGWidth();
    int GetCGHeight();

    CGUICheckBoxModel& GetModel() { return m_model; }
    CGUIComponent* GetMainChild() const override { return m_box; }
    CGUIComponent* GetTextChild() const { return m_textPart; }

private:
    ~CGUICheckBoxView() override = default;

    void ApplyModel();
    void BuildPictures(CGUIPartsView& view);
    void BuildPicture(CGUIPartsView& view, int state, CGUICheckBoxModel::EPicture picture, bool checked);
    void BuildPlainStatePicture(CGUIPartsView& view, int state, CGUICheckBoxModel::EPicture picture, bool checked);
    void BuildText();
    void UpdateChildLayout(const CPartsModelBlender& state);
    void SetChildrenVisualState(int visualState);

    CEventSubject m_checkObservers;
    CGUIComponent* m_box;
    CGUIComponent* m_textPart;
    bool m_pressed = false;
    // While the check observers hear of a change of state.
    bool m_tellingObservers = false;
    CGUICheckBoxModel m_model;
};

} // namespace partsengine
