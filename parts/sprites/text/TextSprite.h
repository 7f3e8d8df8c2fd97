#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "parts/core/PartRectHitTest.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/text/HighlightPictures.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/sprites/text/TextLineSprite.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace partsengine {

// Shows a text, optionally written with a small markup ("${font ...}",
// "${pos ...}", "${time ...}", "${ruby ...}" and their closing tags), as
// runs of glyph sprites laid out in lines: fonts per run, ruby, characters
// that fade in one by one, highlights, nine alignment cells, a scrolling
// window and long dashes joined into one bar.
class CTextSprite final : public common::SuicideRefCounter<CSprite> {
public:
    CTextSprite();
    ~CTextSprite() override;

    int GetType() const override { return kSpriteText; }
    bool IsChanged() const override { return m_changed; }
    void ClearChanged() override { m_changed = false; }
    void AddToDrawList() override;
    void ApplyBlender(CPartsModelBlender& blender) override { ApplyBlenderAsIs(blender); }
    bool ApplyBlenderAsIs(const CPartsModelBlender& blender) override;
    bool IsBlenderApplied(const CPartsModelBlender& blender, bool shown) const override;
    void SetMipmap(bool on) override;
    bool HasSprite() const override { return !m_runs.empty(); }
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    bool GetHitRectangle(bool alphaTest, int& width, int& height) override;
    int GetWidth() const override;
    int GetHeight() const override;
    void SuspendTexture() override;
    void ResumeTexture() override;
    void Update(int elapsed) override;
    void Restart() override { m_elapsed = 0; }
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;
    void CollectSprites(std::vector<CSpriteSurface*>& list) override;

    // Nothing for the text shown already.
    void SetText(const std::string& text);
    // Builds the runs of the text anew.
    void ResetText(const std::string& text);
    // Exchanges the texts with another text sprite. One that lays texts
    // out exactly as this one does hands over its laid-out runs with the
    // text, so that glyphs placed for one part are moved to the other's
    // place at the next placement instead of being laid out again (a list
    // line taking the item its neighbour showed before a scroll); any
    // other one takes the text anew.
    void SwapText(CTextSprite& other);
    // Lays the text out again after a setting of the layout changed.
    void RelayoutText();
    // Drops everything up to and with the first line break.
    void RemoveFirstLine();
    // False for a negative value.
    bool SetSurfaceArea(int x, int y, int width, int height);
    void SetFontProperty(const textsurface::CTextSurfaceProperty& property);
    void SetFontColor(int red, int green, int blue);
    void SetFontEdgeColor(int red, int green, int blue);
    void SetRubyFontProperty(const textsurface::CTextSurfaceProperty& property);
    // SetFontProperty with one value of the current property replaced.
    void SetFontType(int type);
    void SetFontSize(int size);
    void SetFontWeight(float weight);
    void SetFontEdgeWeight(float weight);
    void SetShowLineBreaks(bool on);
    void SetTextPosition(int cell);
    void SetTagProcessing(bool on);
    void SetTracking(int pixels);
    void SetLeading(int pixels);
    // Take effect when the runs are next built.
    void SetCharacterTime(int milliseconds);
    void SetRubyTracking(int pixels);
    void AddHighlight(int start, int count, int red, int green, int blue);
    void ClearHighlights();
    // The one highlight in place of all others.
    void SetHighlight(int start, int count, int red, int green, int blue);
    // Every run shows all its characters at once from now on.
    void FinishDisplay();
    // Asked of both texts of every swapped list line, mostly without a
    // timed run, whose runs are then not read.
    bool IsDisplayFinished() const { return !m_timedRuns || AreRunsShown(); }

    const std::string& GetText() const { return m_text; }
    bool GetShowLineBreaks() const { return m_showLineBreaks; }
    int GetCharacterTime() const { return m_characterTime; }
    int GetTextPosition() const { return m_textPosition; }
    bool GetTagProcessing() const { return m_tagProcessing; }
    bool GetDashJoining() const { return m_dashJoining; }
    // Off for edited text: a run of dashes stays characters the caret can
    // stand between.
    void SetDashJoining(bool on);
    int GetTracking() const { return m_decoration.tracking; }
    int GetLeading() const { return m_decoration.leading; }
    int GetRubyTracking() const { return m_rubyDecoration.tracking; }
    const CTextDecoration& GetDecoration() const { return m_decoration; }
    const CTextDecoration& GetRubyDecoration() const { return m_rubyDecoration; }
    const std::vector<CTextHighlightModel>& GetHighlights() const { return m_highlights; }
    const common::CRect& GetSurfaceArea() const { return m_window; }
    int GetElapsed() const { return m_elapsed; }
    const std::vector<std::unique_ptr<CTextLineSprite>>& GetRuns() const { return m_runs; }
    // The size the last layout showed.
    int GetShownWidth() const { return m_shownWidth; }
    int GetShownHeight() const { return m_shownHeight; }
    // The size of the whole text, window aside; measured once per layout.
    void MeasureContent(std::int64_t& width, std::int64_t& height) const;

private:
    // The runs of the text: a line of plain characters (no line break, no
    // tag) is the one run of the sprite's decoration; any other text is
    // cut into tokens.
    void BuildRuns();
    // The runs of the tokens: run k is the run k there was, started
    // again with the sprites it had, or a new one; the runs left over go.
    void BuildTextRuns(std::span<const std::string_view> tokens);
    // Run k of a build, started again (or new) with the decorations and
    // given its text; the cursor moves on to its end time.
    void BuildRun(std::size_t k, std::string_view text, std::string_view ruby, const CTextDecoration& decoration,
                  const CTextDecoration& rubyDecoration, int characterTime, int& cursor, int cell);
    // Hands each run the part of the highlights it shows; nothing to do
    // while neither the text nor any run has one (a list line's every
    // placement).
    void DistributeHighlights()
    {
        if (!m_highlights.empty() || m_runsHighlighted)
            CutHighlightsToRuns();
    }
    void CutHighlightsToRuns();
    // Whether every run shows all of its characters at the elapsed time.
    bool AreRunsShown() const;
    // Whether the other sprite builds the same runs of any text as this
    // one, every character shown at once and nothing highlighted, and both
    // show all of their texts already (no fade runs on either clock).
    bool LaysOutAs(const CTextSprite& other) const;
    // A layout setting (of those LaysOutAs compares) changed: the sprite's
    // settings get a number no other sprite has.
    void NoteLayoutChange();
    // The shown size from the content and the window, also handing back
    // the content's size.
    void UpdateShownSize(std::int64_t& contentWidth, std::int64_t& contentHeight);
    void UpdateShownSize();
    // The shown size worked out again after the runs or the window
    // changed: the part's kept hit shape is told when it differs.
    void RefreshShownSize();
    // The runs go; Load and ReadEX build them again.
    void ClearRuns();

    CTextDecoration m_decoration;
    CTextDecoration m_rubyDecoration;
    std::vector<CTextHighlightModel> m_highlights;
    // Names the layout settings LaysOutAs compares: a change gives a new
    // number, and a sprite found to lay out as another takes the other's,
    // so that two sprites with the same number lay out alike (list lines
    // swap texts every scrolled frame, and ask it of each pair).
    std::uint64_t m_layoutSerial;
    int m_shownWidth = 0;
    int m_shownHeight = 0;
    // The stamp of the blender the glyphs were last placed with, and its
    // visibility; 0 when they may need placing again for the same
    // blender: a stamp does not name an alpha clipper's picture, and a
    // fade still running changes with the clock.
    std::uint64_t m_appliedStamp = 0;
    bool m_appliedShown = false;
    CPartRectHitTest m_rectangleHit;
    std::vector<std::unique_ptr<CTextLineSprite>> m_runs;
    // Whether a run was built with a character time: without one every
    // run shows all of its characters at once, whatever the clock.
    bool m_timedRuns = false;
    // Whether a run may hold highlights: some were handed to the runs
    // since they were built or last cleared of them.
    bool m_runsHighlighted = false;
    // The pictures the runs' highlight sprites show, one of each colour.
    CHighlightPictures m_highlightPictures;
    // MeasureContent's answer for the runs there are, while it is known.
    struct SContentSize {
        std::int64_t width;
        std::int64_t height;
    };
    mutable std::optional<SContentSize> m_contentSize;
    common::CRect m_window;
    bool m_showLineBreaks = false;
    int m_elapsed = 0;
    int m_characterTime = 0;
    int m_textPosition = 7;
    bool m_changed = true;
    std::string m_text;
    bool m_tagProcessing = false;
    bool m_dashJoining = true;
    bool m_textureSuspended = false;
};

} // namespace partsengine
