#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/button/GUIButtonModel.h"

#include <cstdint>

namespace partsengine {

class CGUIPartsView;

// The button (kind 0): one plain child part whose states 1 to 3 hold the
// normal, cursor-on and pressed pictures (a Flat, else a CG with the text
// written on it, else the plain look with the text), so that the input
// controller's look switching on the child does the hover and the press.
// While disabled all three show the disabled picture and clicks are
// dropped.
class CGUIButtonView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 0;

    CGUIButtonView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    // The size of the picture the rebuild shows: a Flat's part size, a
    // CG's size, else the model's size. The state is not used.
    void GetSize(int& width, int& height, int state) override;
    // The child alone, as long as it is the only one, without the set's list.
    void PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred) override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    // A click is dropped while the button is disabled; the rest goes on
    // with the sender it came with.
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    CGUIButtonModel& GetModel() { return m_model; }
    CGUIComponent* GetMainChild() const override { return m_main; }

    // The text's size as it is placed: the widest line (each character's
    // advance plus the spacing, less one spacing) and the lines' heights
    // with the line spacing between them; 0 x 0 for no text.
    static void MeasureText(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                            int characterSpacing, int lineSpacing, std::int64_t& width, std::int64_t& height);
    // The text's top-left corner in a picture of the size for the model's
    // text position; (0, 0) for a position outside 1 to 9.
    void GetTextPosition(std::int64_t width, std::int64_t height, int& x, int& y) const;
    // The same for any text, font, spacings and position.
    static void PlaceText(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                          int characterSpacing, int lineSpacing, int position, std::int64_t width,
                          std::int64_t height, int& x, int& y);

private:
    ~CGUIButtonView() override = default;

    void ApplyModel();
    // What the child takes over from the button part every frame it shows.
    void UpdateChildProperties(const CPartsModelBlender& state);
    // Flat, else CG, else the plain look, for one state from a picture.
    void BuildPicture(CGUIPartsView& view, int state, CGUIButtonModel::EPicture picture, bool shift);
    void BuildPlainStatePicture(CGUIPartsView& view, int state, CGUIButtonModel::EPicture picture, bool shift);
    void BuildCGPicture(CGUIPartsView& view, int state, const std::string& name);
    // The names the size and the pictures come from: the disabled ones
    // while disabled, else the normal ones.
    CGUIButtonModel::EPicture SizePicture() const;

    // Before the model, next to its size and change mark: what the layout
    // and the frame update ask of a resting button lies on one cache line.
    CGUIComponent* m_main;
    // The size of the picture the last rebuild chose.
    int m_shownWidth = 0;
    int m_shownHeight = 0;
    // The sound-name tags of the button's model and of the child's after
    // the names were last copied (none at first).
    std::uint64_t m_copiedSoundNamesTag = ~std::uint64_t(0);
    std::uint64_t m_childSoundNamesTag = ~std::uint64_t(0);
    CGUIButtonModel m_model;
};

} // namespace partsengine
