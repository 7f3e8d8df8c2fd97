#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/form/GUIFormModel.h"

namespace partsengine {

class CGUIFormGroupView;
class CGUIPanelView;
class CGUIScrollbarView;

// The form (kind 13): a small window inside the screen. A frame in its
// caption colour, a title bar with an icon, a title and a close button, a
// client area showing its content (the first layout box among the form
// part's children) with scroll bars when the content is larger, four
// resize edges, folding to the title bar by a double click and a close
// handshake with the script in two updates.
class CGUIFormView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 13;
    static constexpr int kTitleBarHeight = 20;
    static constexpr int kBorder = 4;
    static constexpr int kEdgeThickness = 8;
    static constexpr int kBarWidth = 16;
    static constexpr int kIconSize = 12;
    // Below this width or height the bars stay hidden.
    static constexpr int kBarsFrom = 60;

    enum EChild {
        kFrame,
        kClientArea,
        kTitleText,
        kVerticalBar,
        kHorizontalBar,
        kTitleBar,
        kCloseButton,
        kLeftEdge,
        kRightEdge,
        kTopEdge,
        kBottomEdge,
        kIcon,
        kDragLine,
        kVerticalHighlight,
        kHorizontalHighlight,
        kChildCount
    };

    CGUIFormView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    CGUIComponent* GetChild(EChild child) const { return m_children.GetChild(child); }
    // The first of the form part's children that is a layout box; null
    // without one.
    CGUIComponent* FindContentPart() const;
    void SetSize(int width, int height) { m_model.SetSize(width, height); }
    void ToggleFold() { m_model.SetFolded(!m_model.IsFolded()); }
    // The focused part of the form's layer is the form part or lies below it.
    bool ContainsFocus() const;
    // The child a drag last started on, and the one that last took a drop.
    CGUIComponent* GetDragStartChild() const { return m_dragStartChild; }
    CGUIComponent* GetLastDropChild() const { return m_lastDropChild; }
    // The form group the form part is a child of, or null.
    CGUIFormGroupView* GetFormGroupView() const;
    // The bars' views, once the first layout made them; null before.
    CGUIScrollbarView* GetVerticalBar() const;
    CGUIScrollbarView* GetHorizontalBar() const;

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    // The width and the shown height, whatever the state.
    void GetSize(int& width, int& height, int state) override;
    // The client area's picture, as a panel's.
    ISurface* GetAlphaClipperSurface() override;
    ririduri::CSprite* GetAlphaClipperSprite() override;
    void CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                             std::vector<CPartsInputWorker*>& deferredTargets, bool deferred) override;
    void PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred) override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    CGUIFormModel& GetModel() { return m_model; }

protected:
    CGUIComponent* GetMainChild() const override { return GetChild(kFrame); }

private:
    ~CGUIFormView() override = default;

    void Rebuild();
    void RebuildTitle(CGUIComponent& title);
    void RebuildIcon(CGUIComponent& icon);
    void LayoutClientArea();
    void LayoutBar(EChild child, bool fits, int length, int total);
    void LayoutChildren(const CPartsModelBlender& state);
    void PlaceContent();
    void UpdateEdgeVisibility();
    CGUIPanelView* PanelOf(EChild child) const;
    // The children in the order they are drawn and take input: the first
    // group as the caller asks, the second (edges and highlights) always
    // deferred, so that the edges come before everything else.
    template <typename TFunction>
    void ForEachInOrder(bool deferred, TFunction&& function);

    // Input (GUIFormViewInput.cpp).
    EChild ChildOf(IEventSender* sender) const;
    bool IsEdge(EChild child) const { return child >= kLeftEdge && child <= kBottomEdge; }
    void ScrollByWheel(int forward, int backward);
    void UpdateEdgeHighlights();
    void BeginDrag(EChild child);
    void Drag(EChild child, int startX, int startY, int x, int y);
    void EndDrag();
    // The part carrying the table list's place and the first form of the
    // form's column; the form itself outside a group.
    CGUIComponent* GetAnchorPart() const;
    CGUIComponent* GetColumnTopPart() const;
    bool IsSnappedBottom() const;
    bool IsSnappedRight() const;
    void RecordEdgeHits();

    CGUIFormModel m_model;
    CGUIComponent* m_dragStartChild = nullptr;
    CGUIComponent* m_lastDropChild = nullptr;
    int m_dragStartX = 0;
    int m_dragStartY = 0;
    int m_dragStartWidth = 0;
    int m_dragStartHeight = 0;
    bool m_leftHit = false;
    bool m_rightHit = false;
    bool m_topHit = false;
    bool m_bottomHit = false;
};

} // namespace partsengine
