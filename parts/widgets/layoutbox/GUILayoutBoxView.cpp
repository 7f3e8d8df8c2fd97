/*
 * Measures the children of a box part and places them in a column or a row, or shifts them
 * together when the box is free. An update first stretches the wrap length, then takes the box's
 * size and places the children from an anchor found in it. Measuring and placing are separate
 * walks that must agree on which children count and where a line breaks, or the reported size
 * stops matching the arrangement. The size is kept during a parts update and expires at the draw
 * pass.
 */
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/OriginMode.h"
#include "parts/core/ViewMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace partsengine {

namespace {

// A child's extent with its margins, from one size ask of its view.
struct SChildExtent {
    int width;
    int height;
};

SChildExtent ChildExtent(CGUIComponent& child)
{
    int width = 0, height = 0;
    child.GetView()->GetSize(width, height, 1);
    const SPartsMargin& m = child.GetModel().margin;
    return {width + m.left + m.right, height + m.top + m.bottom};
}

// Where along one axis an alignment's third lies: 0 near, 1 middle, 2 far.
int Third(int size, int cell)
{
    return cell == 1 ? size / 2 : cell == 2 ? size : 0;
}

int Clamp(double value)
{
    // Rounded up so that a fraction of a pixel is still covered, and limited before the cast,
    // because converting a double outside int's range is undefined: 10.2 gives 11 and 3e9 gives
    // 2147483647.
    return int(std::clamp(std::ceil(value), -2147483648.0, 2147483647.0));
}

} // namespace

CGUILayoutBoxView::CGUILayoutBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part), m_list(list)
{
    for (int type = 0; type < kEventTypeCount; ++type) {
        const bool passes =
            type == kEventDragged || type == kEventCreated || type == kEventFixed || type == kEventClosing;
        m_subject.SetBlocked(type, !passes);
    }
}

int CGUILayoutBoxView::GetEffectiveAlignment() const
{
    const int a = m_model.GetAlignment();
    const bool wrap = m_model.IsWrapAllowed();
    switch (m_model.GetLayoutType()) {
    case CGUILayoutBoxModel::kColumn:
        // The dropped alignments become 1 and not the nearest corner: a column with 6 goes to the
        // top left, not to the right side. Wrapping leaves 1, 3, 7 and 9 as they are.
        return a == 4 || a == 5 || a == 6 || (wrap && (a == 2 || a == 8)) ? 1 : a;
    case CGUILayoutBoxModel::kRow:
        return a == 2 || a == 5 || a == 8 || (wrap && (a == 4 || a == 6)) ? 1 : a;
    default:
        return a;
    }
}

template <typename F>
void CGUILayoutBoxView::ForEachChild(F&& visit) const
{
    if (!m_part || !m_list)
        return;
    // By index: the list is read afresh at every step.
    const std::vector<std::int32_t>& numbers = m_part->GetModel().GetChildNumbers();
    m_kept.Refresh(*m_list, numbers);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (CGUIComponent* child = m_kept.At(*m_list, numbers, i))
            visit(*child);
    }
}

bool CGUILayoutBoxView::TakesPart(CGUIComponent& child) const
{
    // m_part is used without a test because the callers are ForEachChild visits, and those do not
    // happen without a part.
    const CGUIModel& m = child.GetModel();
    return m.shown && m.shownInEditor && child.GetCheckBoxLinkVisible() &&
           (!m.messageWindowShowLink || m_part->GetBlender().messageWindowShown);
}

double CGUILayoutBoxView::WrapLengthPixels() const
{
    const double length = m_model.GetWrapLength();
    if (!m_model.IsWrapLengthRate())
        return length;
    const SViewSize screen = GetViewSize();
    return length * (m_model.GetLayoutType() == CGUILayoutBoxModel::kColumn ? screen.height : screen.width);
}

void CGUILayoutBoxView::GrowWrapLength(int dx, int dy)
{
    const int type = m_model.GetLayoutType();
    const int delta = type == CGUILayoutBoxModel::kRow ? dx : type == CGUILayoutBoxModel::kColumn ? dy : 0;
    if (delta == 0)
        return;
    // A column's length is a share of the screen's height, a row's of its
    // width: the growth is converted with the same side.
    const SViewSize screen = GetViewSize();
    const float side = float(type == CGUILayoutBoxModel::kColumn ? screen.height : screen.width);
    const bool rate = m_model.IsWrapLengthRate() && side > 0.0f;
    // The growth is in pixels, so a rate is taken to pixels first and back after: 0.5 of 600 is
    // 300, 30 more make 330, stored as 0.55.
    const float pixels = (rate ? m_model.GetWrapLength() * side : m_model.GetWrapLength()) + float(delta);
    m_model.SetWrap(m_model.IsWrapAllowed(), rate ? pixels / side : pixels);
}

void CGUILayoutBoxView::Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy)
{
    (void)elapsed;
    GrowWrapLength(dx, dy);
    m_model.SetChanged(false);
    // The changed flag is not consulted: a shown box is arranged anew at each update, since
    // children can change size while the box's model does not. A hidden box is arranged too when
    // its part passes the clipper test.
    if (blender.shown || (m_part && m_part->IsAlphaClipperInTree())) {
        if (m_model.GetLayoutType() == CGUILayoutBoxModel::kColumn ||
            m_model.GetLayoutType() == CGUILayoutBoxModel::kRow)
            ArrangeLine();
        else if (m_model.GetLayoutType() == CGUILayoutBoxModel::kFree)
            ArrangeFree();
    }
    SendCreated();
}

void CGUILayoutBoxView::ArrangeFree()
{
    int w = 0, h = 0;
    GetSize(w, h, 1);
    const int mode = m_part ? m_part->GetModel().originMode : 1;
    const float ox = float(OriginOffsetX(mode, w));
    const float oy = float(OriginOffsetY(mode, h));
    ForEachChild([&](CGUIComponent& child) { child.SetExtraOffset(0, ox, oy); });
}

void CGUILayoutBoxView::ArrangeLine()
{
    int w = 0, h = 0;
    GetSize(w, h, 1);
    const int a = GetEffectiveAlignment();
    // Alignments outside 1 to 9 are laid out as top-left ones.
    const int column = a >= 1 && a <= 9 ? (a - 1) % 3 : 0;
    // Alignments count from left to right, then down: 6 gives column (6 - 1) % 3 = 2 and row (6 -
    // 1) / 3 = 1, the right edge at middle height.
    const int row = a >= 1 && a <= 9 ? (a - 1) / 3 : 0;
    const int mode = m_part ? m_part->GetModel().originMode : 1;
    const int anchorX = OriginOffsetX(mode, w) + Third(w, column);
    const int anchorY = OriginOffsetY(mode, h) + Third(h, row);
    const CGUILayoutBoxModel::SPadding& pad = m_model.GetPadding();
    // Padding pushes inward from the edge the box is anchored to; a centred axis ignores it. At
    // the right edge of a box 300 wide, a right padding of 10 starts the children at 290 plus the
    // origin offset.
    const int startX = anchorX + (column == 0 ? pad.left : column == 2 ? -pad.right : 0);
    const int startY = anchorY + (row == 0 ? pad.top : row == 2 ? -pad.bottom : 0);
    const int dirX = column == 2 ? -1 : 1;
    const int dirY = row == 2 ? -1 : 1;
    const bool isColumn = m_model.GetLayoutType() == CGUILayoutBoxModel::kColumn;
    const bool wrap = m_model.IsWrapAllowed();
    // The cut-off fraction changes nothing: extents are whole numbers, so a limit of 100.5 and one
    // of 100 both break at 101. The clamp keeps the cast inside 64 bits.
    const std::int64_t wrapLength = std::int64_t(std::clamp(WrapLengthPixels(), -9.0e18, 9.0e18));

    // Worked in 64 bits: sizes and paddings come from outside data.
    std::int64_t x = startX;
    std::int64_t y = startY;
    std::int64_t lineExtent = 0;
    ForEachChild([&](CGUIComponent& child) {
        // The child's origin follows the alignment, which is why a right-aligned child is set at
        // the right edge with no width subtracted.
        child.WriteModelIfChanged(&CGUIModel::originMode, a);
        const SChildExtent extent = ChildExtent(child);
        const std::int64_t cw = extent.width;
        const std::int64_t ch = extent.height;
        const bool takesPart = TakesPart(child);
        if (takesPart && wrap) {
            // Distance from the line's start with this child added, taken as absolute since the
            // line may run upward. With a limit of 100 and children 40 high the third would reach
            // 120 and opens a new column. An oversized child that comes first finds lineExtent at
            // 0 and so leaves no empty line before it.
            if (isColumn && std::llabs(ch * dirY + y - startY) > wrapLength) {
                y = startY;
                x += lineExtent * dirX;
                lineExtent = 0;
            } else if (!isColumn && std::llabs(cw * dirX + x - startX) > wrapLength) {
                x = startX;
                y += lineExtent * dirY;
                lineExtent = 0;
            }
        }
        const SPartsMargin& m = child.GetModel().margin;
        // A child that takes no part is placed as well, at the current spot, but does not move
        // that spot on.
        child.SetPos(float(x + (column == 0 ? m.left : column == 2 ? -m.right : 0)),
                     float(y + (row == 0 ? m.top : row == 2 ? -m.bottom : 0)));
        if (!takesPart)
            return;
        if (isColumn) {
            lineExtent = std::max(lineExtent, cw);
            y += ch * dirY;
        } else {
            lineExtent = std::max(lineExtent, ch);
            x += cw * dirX;
        }
    });
}

void CGUILayoutBoxView::GetSize(int& width, int& height, int state)
{
    (void)state;
    // The kept size saves nested boxes from being walked again for each ask in one update. A
    // change made after the first ask shows in the size once a draw pass has marked it stale.
    if (m_sizeStale || !IsPartsUpdateRunning()) {
        ComputeSize(m_width, m_height);
        m_sizeStale = false;
    }
    width = m_width;
    height = m_height;
}

void CGUILayoutBoxView::ComputeSize(int& width, int& height) const
{
    const int type = m_model.GetLayoutType();
    if (type != CGUILayoutBoxModel::kColumn && type != CGUILayoutBoxModel::kRow) {
        // A free box spans its children's far edges; one whose children all
        // stay out spans nothing, as one without children.
        double right = -2147483648.0;
        double bottom = -2147483648.0;
        bool any = false;
        ForEachChild([&](CGUIComponent& child) {
            if (!TakesPart(child))
                return;
            int cw = 0, ch = 0;
            child.GetView()->GetSize(cw, ch, 1);
            const int mode = child.GetModel().originMode;
            // Measured from the box's zero point, so a gap before the first child counts, and
            // without margins: a child at 20 with origin offset -50 and width 100 reaches 70.
            right = std::max(right, double(child.GetPosX()) + OriginOffsetX(mode, cw) + cw);
            bottom = std::max(bottom, double(child.GetPosY()) + OriginOffsetY(mode, ch) + ch);
            any = true;
        });
        width = any ? Clamp(right) : 0;
        height = any ? Clamp(bottom) : 0;
        return;
    }
    const bool isColumn = type == CGUILayoutBoxModel::kColumn;
    const bool wrap = m_model.IsWrapAllowed();
    const double wrapLength = WrapLengthPixels();
    // Main: along the stacking direction; cross: across it.
    double finishedCross = 0.0;
    double longestMain = 0.0;
    double runningMain = 0.0;
    double lineCross = 0.0;
    ForEachChild([&](CGUIComponent& child) {
        if (!TakesPart(child))
            return;
        const SChildExtent extent = ChildExtent(child);
        const double main = isColumn ? extent.height : extent.width;
        const double cross = isColumn ? extent.width : extent.height;
        // The same break as in ArrangeLine: a column limited to 100 with three children 40 high
        // and 30 wide keeps 80 as its longest line and ends up 60 wide before padding.
        if (wrap && runningMain + main > wrapLength) {
            finishedCross += lineCross;
            longestMain = std::max(longestMain, runningMain);
            runningMain = 0.0;
            lineCross = 0.0;
        }
        runningMain += main;
        lineCross = std::max(lineCross, cross);
    });
    const CGUILayoutBoxModel::SPadding& pad = m_model.GetPadding();
    // The last line was not closed inside the walk, so its extents are added here; a box without
    // children comes down to its padding.
    const double crossSize = finishedCross + lineCross;
    const double mainSize = std::max(runningMain, longestMain);
    width = Clamp(double(pad.left) + pad.right + (isColumn ? crossSize : mainSize));
    height = Clamp(double(pad.top) + pad.bottom + (isColumn ? mainSize : crossSize));
}

void CGUILayoutBoxView::CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                                            std::vector<CPartsInputWorker*>& deferredTargets, bool deferred)
{
    (void)targets, (void)deferredTargets, (void)deferred;
}

void CGUILayoutBoxView::PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred)
{
    (void)deferredParts, (void)deferred;
    // Without this the first size worked out would be handed out for as long as asks come from
    // within updates.
    m_sizeStale = true;
}

bool CGUILayoutBoxView::HitTest(int x, int y, int state)
{
    (void)x, (void)y, (void)state;
    return false;
}

bool CGUILayoutBoxView::PassesSizeChangesOn()
{
    return m_model.GetLayoutType() == CGUILayoutBoxModel::kFree;
}

bool CGUILayoutBoxView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUILayoutBoxView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUILayoutBoxView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Marked before reading, so the mark stands even when the record ends early.
    MarkCreatedSent();
    return m_model.Load(version, reader);
}

bool CGUILayoutBoxView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)numberOf;
    MarkCreatedSent();
    return m_model.ReadEX(version, node);
}

} // namespace partsengine
