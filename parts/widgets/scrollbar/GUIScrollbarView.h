#pragma once

#include "parts/widgets/GUIPlainCG.h"
#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/PlainPictureKeeper.h"
#include "parts/widgets/scrollbar/GUIScrollbarModel.h"

#include <array>
#include <optional>

namespace partsengine {

class CGUIPartsView;

// The scroll bar (kinds 2 vertical and 3 horizontal): four child parts, the
// track, the previous and next arrow buttons and the thumb, laid out along
// the bar's axis. Arrow presses step the position, a press on the track
// jumps the thumb under the cursor, and a held thumb or track drags it.
// Every change of position or rate is reported once, by the update of a
// frame in which the bar is shown, as Scroll (position, range).
class CGUIScrollbarView final : public CGUIWidgetView {
public:
    static constexpr int kVerticalKind = 2;
    static constexpr int kHorizontalKind = 3;
    static constexpr int kMinimumThumbLength = 16;

    CGUIScrollbarView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    // Orientation, arrow looks and the buttons' picture names.
    void SetVertical();
    void SetHorizontal();
    bool IsVertical() const { return m_vertical; }
    // The script's size on screen: a vertical bar takes the width across
    // and the height along itself, a horizontal one the other way round.
    void SetScreenSize(int width, int height);

    int GetViewKind() override { return m_vertical ? kVerticalKind : kHorizontalKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    // (width, length) when vertical, (length, width) when horizontal.
    void GetSize(int& width, int& height, int state) override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    bool GetScrollLink(int& position, float& rate) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    // The height (vertical) or width (horizontal) of the linked part in its
    // current look, or the stored value when the number is 0 or names no
    // part.
    int GetLinkedLength(int number, int stored);
    std::string GetBackgroundCGName() const { return m_model.GetBackgroundCGName(); }
    CGUIScrollbarModel& GetModel() { return m_model; }
    int GetThumbLength() const { return m_thumbLength; }

    CGUIComponent* GetTrack() const { return m_track; }
    CGUIComponent* GetPrevButton() const { return m_prev; }
    CGUIComponent* GetNextButton() const { return m_next; }
    CGUIComponent* GetThumb() const { return m_thumb; }

protected:
    CGUIComponent* GetMainChild() const override { return m_track; }

private:
    ~CGUIScrollbarView() override = default;

    void Rebuild();
    int ComputeThumbSize();
    // Length minus both buttons, in 64 bits.
    std::int64_t FreeLength() const;
    // What a button's pictures are made from.
    struct SButtonSetup {
        bool vertical = true;
        int width = 0;
        int size = 0;
        bool enabled = false;
        std::string cgName;
        std::string flatName;
        bool operator==(const SButtonSetup&) const = default;
    };
    // Sets the button up unless it already is, for the same setup, so that
    // scrolling leaves its pictures alone.
    void SetUpButton(CGUIComponent& child, int size, const std::string& cgName, const std::string& flatName,
                     int painterBase, SButtonSetup& built);
    void SetUpThumb();
    void SetThumbStatePicture(CGUIPartsView& view, int state);
    void SetUpBackground();
    void UpdateScrollState(const CPartsModelBlender& state);
    void PlaceChildren();
    void CopyOwnerSettings();
    // The cursor along the bar's axis in view pixels (0 without one).
    int MouseCoordinate() const;
    void OnKeyTrigger(IEventSender* sender, int key);
    void OnKeyDown(IEventSender* sender, int key);
    // The thumb follows the pointer from where the drag began, for a drag
    // from the thumb or the track.
    void FollowDrag(IEventSender* sender);
    void OnKeyPress(IEventSender* sender, int key);
    void OnKeyUp(IEventSender* sender, int key);
    bool IsSender(IEventSender* sender, const CGUIComponent* child) const;

    bool m_vertical = true;
    CGUIComponent* m_track;
    CGUIComponent* m_prev;
    CGUIComponent* m_next;
    CGUIComponent* m_thumb;
    int m_dragStart = 0;
    float m_dragStartRate = 0.0f;
    int m_lastPosition = 0;
    float m_lastRate = 0.0f;
    CGUIScrollbarModel m_model;
    int m_thumbLength = 0;
    // The amounts the thumb was last sized for.
    std::int32_t m_builtTotal = 0;
    std::int32_t m_builtVisible = 0;
    // What a bar of plain pictures (no CG or Flat name, so that nothing
    // outside the model chooses its pictures) was last built from; empty
    // after any other build.
    struct SPlainBuild {
        bool vertical = true;
        std::int32_t length = 0;
        std::int32_t width = 0;
        std::int32_t prevSize = 0;
        std::int32_t nextSize = 0;
        std::int32_t total = 0;
        std::int32_t visible = 0;
        bool operator==(const SPlainBuild&) const = default;
    };
    std::optional<SPlainBuild> m_plainBuilt;
    // Previous button normal, cursor on, pressed, disabled; then the next
    // button's four.
    std::array<CGUIPlainCG, 8> m_arrows;
    SButtonSetup m_prevBuilt;
    SButtonSetup m_nextBuilt;
    // The arrows' painters changed since the buttons were last set up.
    bool m_arrowsChanged = true;
    // The plain pictures of the thumb's three states and of the track: a
    // bar rebuilt for a new position alone leaves them as they are.
    std::array<CPlainPictureKeeper, 3> m_thumbPictures;
    CPlainPictureKeeper m_trackPicture;
};

} // namespace partsengine
