#pragma once

#include "parts/core/KeptChildren.h"
#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/layoutbox/GUILayoutBoxModel.h"

namespace partsengine {

// The layout box (kind 8): draws nothing and makes no parts of its own; at
// each update it places the parts of its tree in a column or a row (or
// leaves them where they are, free), and it reports the extent of what it
// arranged as its size.
class CGUILayoutBoxView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 8;

    CGUILayoutBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    // A column cannot be centred vertically nor a row horizontally, and a
    // wrapping box keeps only the four corners: those alignments become 1.
    int GetEffectiveAlignment() const;

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy) override;
    bool IsFocused() override { return false; }
    void SetFocused(bool focused) override { (void)focused; }
    // Within the parts' frame update the size is worked out once between
    // two draw passes; outside it, at every ask.
    void GetSize(int& width, int& height, int state) override;
    int GetVisualState() override { return 1; }
    void CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                             std::vector<CPartsInputWorker*>& deferredTargets, bool deferred) override;
    // Nothing to draw: the size is worked out afresh at the next ask.
    void PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred) override;
    bool HitTest(int x, int y, int state) override;
    bool IsOnCursor() override { return false; }
    bool PassesSizeChangesOn() override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;

    CGUILayoutBoxModel& GetModel() { return m_model; }

private:
    ~CGUILayoutBoxView() override = default;

    // The children in child-number order; numbers without a part are
    // skipped.
    template <typename F>
    void ForEachChild(F&& visit) const;
    // Shown, shown in the editor, its check-box link satisfied and, when it
    // follows the message window, while the window is shown.
    bool TakesPart(CGUIComponent& child) const;
    // The wrap length in pixels: a rate of the screen's height (column) or
    // width (row).
    double WrapLengthPixels() const;
    void GrowWrapLength(int dx, int dy);
    void ArrangeFree();
    void ArrangeLine();
    void ComputeSize(int& width, int& height) const;

    CGUILayoutBoxModel m_model;
    CGUIComponentList* m_list;
    // The children found for the walks; each walk checks it afresh.
    mutable CKeptChildren m_kept;
    bool m_sizeStale = true;
    int m_width = 0;
    int m_height = 0;
};

} // namespace partsengine
