#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/panel/GUIPanelModel.h"

namespace partsengine {

// The panel (kind 12): a rectangle of one colour whose alpha may fade out
// toward its sides, drawn by a construction program into its one picture
// child. It grows with a parent panel or form it is anchored to, and parts
// that name it as their alpha clipper show through its picture.
class CGUIPanelView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 12;

    CGUIPanelView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    void SetSize(int width, int height) { m_model.SetSize(width, height); }
    void SetColor(int red, int green, int blue, int alpha) { m_model.SetColor(red, green, blue, alpha); }
    void SetAlphaGradation(int side, int width) { m_model.SetAlphaGradation(side, width); }
    // The picture child's state 1 picture when it is a CG or a
    // construction one; borrowed, null otherwise.
    ISurface* GetPictureSurface();
    CGUIComponent* GetPicturePart() const { return m_children.GetChild(0); }

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy) override;
    void GetSize(int& width, int& height, int state) override;
    ISurface* GetAlphaClipperSurface() override { return GetPictureSurface(); }
    ririduri::CSprite* GetAlphaClipperSprite() override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;

    CGUIPanelModel& GetModel() { return m_model; }

private:
    ~CGUIPanelView() override = default;

    // The picture drawn again from the model; a size below 1 keeps the old
    // one.
    void Rebuild();

    CGUIPanelModel m_model;
};

} // namespace partsengine
