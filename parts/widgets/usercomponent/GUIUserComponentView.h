#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/usercomponent/GUIUserComponentModel.h"

namespace partsengine {

// The user component (kind 15): a named container of the script's own
// data. It draws nothing and takes no input; its look is the first part of
// its tree, whose size it reports and which takes its origin mode.
class CGUIUserComponentView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 15;

    CGUIUserComponentView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    // The part of the first child number, when it exists; else null.
    CGUIComponent* FindContentPart() const;
    std::string GetData(const std::string& key) const { return m_model.GetData(key); }

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy) override;
    bool IsFocused() override { return false; }
    void SetFocused(bool focused) override { (void)focused; }
    // The content part's size of state 1; 200 x 200 without one.
    void GetSize(int& width, int& height, int state) override;
    int GetVisualState() override { return 1; }
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;

    CGUIUserComponentModel& GetModel() { return m_model; }

private:
    ~CGUIUserComponentView() override = default;

    CGUIUserComponentModel m_model;
    CGUIComponentList* m_list;
};

} // namespace partsengine
