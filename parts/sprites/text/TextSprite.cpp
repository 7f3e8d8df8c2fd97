/*
 * Keeps the text, settings and laid-out runs of a text sprite in step, and passes drawing, texture
 * and hit-test calls on to the runs. A new text goes through ResetText, which builds the runs and
 * then works out the shown size again; font and most layout setters reach it through RelayoutText
 * when their value differs. Character time, ruby tracking, dash joining and highlights are only
 * stored. Changes to settings that LaysOutAs compares also take a new layout serial, by which
 * SwapText can tell cheaply whether two sprites may exchange finished runs.
 */
#include "parts/sprites/text/TextSprite.h"

#include "parts/core/PartHitRecord.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/text/TextMarkup.h"

#include <algorithm>
#include <atomic>

namespace partsengine {

namespace {

// The first number is 1. The atomic add keeps numbers unique across threads, and relaxed order is
// enough because no other data is published with them.
std::uint64_t NewLayoutSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

CTextSprite::CTextSprite() : m_layoutSerial(NewLayoutSerial()) { m_rubyDecoration.property.size = 10; }

CTextSprite::~CTextSprite()
{
    // Members are destroyed in reverse order of declaration, which would take m_highlightPictures
    // before m_runs. Clearing here lets the runs go while the pictures their highlight sprites
    // show still exist.
    m_runs.clear();
    m_highlights.clear();
}

void CTextSprite::AddToDrawList()
{
    for (const auto& run : m_runs)
        run->AddToDrawList();
}

void CTextSprite::SetMipmap(bool on)
{
    for (const auto& run : m_runs)
        run->SetMipmap(on);
}

void CTextSprite::CollectSprites(std::vector<CSpriteSurface*>& list)
{
    for (const auto& run : m_runs)
        run->CollectSprites(list);
}

bool CTextSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
{
    // The rectangle test needs only the shown size: placing every glyph
    // again for it cost more than the frame's own layout.
    if (!alphaTest) {
        UpdateShownSize();
        return m_rectangleHit.Contains(x, y, blender, m_shownWidth, m_shownHeight);
    }
    // The alpha test asks the glyphs themselves, so they are first placed with this blender. A
    // sprite without runs is never hit this way.
    ApplyBlenderAsIs(blender);
    return std::any_of(m_runs.begin(), m_runs.end(), [&](const auto& run) { return run->HitTest(x, y, true); });
}

bool CTextSprite::GetHitRectangle(bool alphaTest, int& width, int& height)
{
    // The alpha test follows the glyphs and not one rectangle, so there is none to hand out; width
    // and height stay untouched.
    if (alphaTest)
        return false;
    UpdateShownSize();
    width = m_shownWidth;
    height = m_shownHeight;
    return true;
}

int CTextSprite::GetWidth() const
{
    std::int64_t width = 0, height = 0;
    MeasureContent(width, height);
    // The window limits the width only when both its sides are positive and it is narrower than
    // the content. For content 300 wide, a 200x50 window gives 200, while a 200x0 window is
    // ignored and 300 goes through ClampTime.
    const common::CSize& window = m_window.size;
    if (window.cx >= 1 && window.cx < width && window.cy > 0)
        return window.cx;
    return ClampTime(width);
}

int CTextSprite::GetHeight() const
{
    std::int64_t width = 0, height = 0;
    MeasureContent(width, height);
    // The same rule for the height: content of 300x80 in a 200x50 window gives 50.
    const common::CSize& window = m_window.size;
    if (window.cx >= 1 && window.cy > 0 && window.cy < height)
        return window.cy;
    return ClampTime(height);
}

void CTextSprite::SuspendTexture()
{
    // LaysOutAs compares the suspended state, so the old serial must not go on vouching for this
    // sprite. Two sprites that are both suspended can still match field by field.
    NoteLayoutChange();
    m_textureSuspended = true;
    for (const auto& run : m_runs)
        run->SuspendTexture();
}

void CTextSprite::ResumeTexture()
{
    NoteLayoutChange();
    m_textureSuspended = false;
    for (const auto& run : m_runs)
        run->ResumeTexture();
}

// The sum is made in 64 bits, so it cannot overflow an int before ClampTime sees it.
void CTextSprite::Update(int elapsed) { m_elapsed = ClampTime(std::int64_t(m_elapsed) + elapsed); }

void CTextSprite::SetText(const std::string& text)
{
    if (text != m_text)
        ResetText(text);
}

void CTextSprite::ResetText(const std::string& text)
{
    // The new runs take the old runs' glyph sprites that they can use: a
    // list line that shows another item keeps its sprites and textures.
    m_contentSize.reset();
    m_text = text;
    BuildRuns();
    m_changed = true;
    RefreshShownSize();
}

void CTextSprite::RefreshShownSize()
{
    const int width = m_shownWidth, height = m_shownHeight;
    UpdateShownSize();
    // The input step keeps the part's hit rectangle while the serial
    // stays (a list line that takes another item mostly keeps its size).
    if (width != m_shownWidth || height != m_shownHeight)
        NoteHitShapeChange();
}

// Equal serials make LaysOutAs skip comparing the fields, so a setter that changes one of them
// without this call could let SwapText exchange runs between sprites with different settings.
void CTextSprite::NoteLayoutChange() { m_layoutSerial = NewLayoutSerial(); }

void CTextSprite::RelayoutText()
{
    NoteLayoutChange();
    // Goes past SetText, which would do nothing for an unchanged text. The copy keeps the argument
    // apart from m_text, which ResetText assigns.
    ResetText(std::string(m_text));
}

void CTextSprite::SetDashJoining(bool on)
{
    // Unlike the setters that use Relayout, this builds no runs; those already laid out stay as
    // they are.
    NoteLayoutChange();
    m_dashJoining = on;
}

bool CTextSprite::LaysOutAs(const CTextSprite& other) const
{
    if (!IsDisplayFinished() || !other.IsDisplayFinished())
        return false;
    // The same serial means the compared settings are equal, so one side's character time and
    // highlights answer for both. They are still tested, since a timed or highlighted text must
    // not hand over its runs.
    if (m_layoutSerial == other.m_layoutSerial)
        return m_characterTime == 0 && m_highlights.empty();
    return m_characterTime == 0 && other.m_characterTime == 0 && m_highlights.empty() &&
           other.m_highlights.empty() && m_showLineBreaks == other.m_showLineBreaks &&
           m_textPosition == other.m_textPosition && m_tagProcessing == other.m_tagProcessing &&
           m_dashJoining == other.m_dashJoining && m_textureSuspended == other.m_textureSuspended &&
           m_decoration == other.m_decoration && m_rubyDecoration == other.m_rubyDecoration;
}

void CTextSprite::SwapText(CTextSprite& other)
{
    if (&other == this)
        return;
    if (!LaysOutAs(other)) {
        // Each sprite builds the other's text with its own settings. The copy is needed because
        // the first SetText overwrites m_text.
        const std::string text = m_text;
        SetText(other.m_text);
        other.SetText(text);
        return;
    }
    // The settings were just found equal, so sharing the number is sound and the next swap of this
    // pair takes the short way. A later change on either side gives that sprite a new number.
    m_layoutSerial = other.m_layoutSerial;
    // The runs keep what they last placed their glyphs with: under the
    // other part's blender they move them or place them afresh.
    std::swap(m_text, other.m_text);
    // The flags and the measured size describe the runs and must move with them. The elapsed times
    // stay behind: both texts are fully shown, so neither clock matters.
    std::swap(m_runs, other.m_runs);
    std::swap(m_runsHighlighted, other.m_runsHighlighted);
    std::swap(m_timedRuns, other.m_timedRuns);
    std::swap(m_contentSize, other.m_contentSize);
    m_changed = other.m_changed = true;
    if (m_window != other.m_window) {
        // Each sprite cuts the content it received to its own window, so the sizes cannot simply
        // be exchanged.
        RefreshShownSize();
        other.RefreshShownSize();
        return;
    }
    // Through equal windows each shows the size the other showed.
    if (m_shownWidth != other.m_shownWidth || m_shownHeight != other.m_shownHeight) {
        std::swap(m_shownWidth, other.m_shownWidth);
        std::swap(m_shownHeight, other.m_shownHeight);
        NoteHitShapeChange();
    }
}

void CTextSprite::ClearRuns()
{
    // The flags and the measured size are about these runs and are reset with them; m_text and the
    // settings stay.
    m_runs.clear();
    m_runsHighlighted = false;
    m_timedRuns = false;
    m_contentSize.reset();
    m_changed = true;
    RefreshShownSize();
}

void CTextSprite::RemoveFirstLine()
{
    // A plain byte search is enough, since a line break is never the second byte of a Shift_JIS
    // character. "a\nb\nc" becomes "b\nc"; a text without a line break is left whole.
    const std::size_t lineBreak = m_text.find('\n');
    if (lineBreak != std::string::npos)
        ResetText(m_text.substr(lineBreak + 1));
}

bool CTextSprite::SetSurfaceArea(int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return false;
    const common::CRect window(x, y, width, height);
    // A window change needs neither new runs nor a new serial: it only limits what is shown, and
    // SwapText compares the windows itself. A zero size is accepted and makes GetWidth and
    // GetHeight use the content.
    if (window != m_window) {
        m_window = window;
        m_changed = true;
        RefreshShownSize();
    }
    return true;
}

void CTextSprite::SetFontProperty(const textsurface::CTextSurfaceProperty& property)
{
    if (SameTextProperty(property, m_decoration.property))
        return;
    m_decoration.property = property;
    RelayoutText();
}

void CTextSprite::SetRubyFontProperty(const textsurface::CTextSurfaceProperty& property)
{
    if (SameTextProperty(property, m_rubyDecoration.property))
        return;
    m_rubyDecoration.property = property;
    RelayoutText();
}

void CTextSprite::SetFontColor(int red, int green, int blue)
{
    // The change is made in a copy, here and in the setters below. Written straight into
    // m_decoration, it would look equal to SetFontProperty, which would then skip the new layout.
    textsurface::CTextSurfaceProperty property = m_decoration.property;
    property.color.SetRGB(red, green, blue);
    SetFontProperty(property);
}

void CTextSprite::SetFontEdgeColor(int red, int green, int blue)
{
    textsurface::CTextSurfaceProperty property = m_decoration.property;
    property.edgeColor.SetRGB(red, green, blue);
    SetFontProperty(property);
}

void CTextSprite::SetFontType(int type)
{
    textsurface::CTextSurfaceProperty property = m_decoration.property;
    property.fontType = type;
    SetFontProperty(property);
}

void CTextSprite::SetFontSize(int size)
{
    textsurface::CTextSurfaceProperty property = m_decoration.property;
    property.size = size;
    SetFontProperty(property);
}

void CTextSprite::SetFontWeight(float weight)
{
    textsurface::CTextSurfaceProperty property = m_decoration.property;
    property.weight = textsurface::UsableWeight(weight);
    SetFontProperty(property);
}

void CTextSprite::SetFontEdgeWeight(float weight)
{
    textsurface::CTextSurfaceProperty property = m_decoration.property;
    property.edgeWeight = textsurface::UsableWeight(weight);
    SetFontProperty(property);
}

namespace {

// Stores the value and lays the text out again when it differs.
template <class T>
void Relayout(CTextSprite& sprite, T& field, T value)
{
    if (field == value)
        return;
    // Stored before the call, because RelayoutText builds from the sprite's members and field is
    // one of them.
    field = value;
    sprite.RelayoutText();
}

} // namespace

void CTextSprite::SetShowLineBreaks(bool on) { Relayout(*this, m_showLineBreaks, on); }

void CTextSprite::SetTextPosition(int cell) { Relayout(*this, m_textPosition, cell); }

void CTextSprite::SetTagProcessing(bool on) { Relayout(*this, m_tagProcessing, on); }

void CTextSprite::SetTracking(int pixels) { Relayout(*this, m_decoration.tracking, pixels); }

void CTextSprite::SetLeading(int pixels) { Relayout(*this, m_decoration.leading, pixels); }

void CTextSprite::SetCharacterTime(int milliseconds)
{
    // Any time but 0 makes LaysOutAs answer false, so SwapText then gives each sprite its text
    // through SetText.
    NoteLayoutChange();
    m_characterTime = milliseconds;
    m_changed = true;
}

void CTextSprite::SetRubyTracking(int pixels)
{
    NoteLayoutChange();
    m_rubyDecoration.tracking = pixels;
    m_changed = true;
}

void CTextSprite::AddHighlight(int start, int count, int red, int green, int blue)
{
    // Only the list grows here; DistributeHighlights hands the runs their parts. While the list is
    // not empty, LaysOutAs answers false.
    NoteLayoutChange();
    m_highlights.emplace_back(start, count, red, green, blue);
    m_changed = true;
}

void CTextSprite::ClearHighlights()
{
    NoteLayoutChange();
    // m_runsHighlighted is left as it is: while it is set, DistributeHighlights still goes to the
    // runs with the empty list, so that old highlights can be taken off them.
    m_highlights.clear();
    m_changed = true;
}

void CTextSprite::SetHighlight(int start, int count, int red, int green, int blue)
{
    // AddHighlight takes the new serial and marks the change, so clearing the list is enough here.
    m_highlights.clear();
    AddHighlight(start, count, red, green, blue);
}

void CTextSprite::FinishDisplay()
{
    // m_timedRuns and m_characterTime keep their values, so IsDisplayFinished goes on asking the
    // runs.
    for (const auto& run : m_runs)
        run->FinishDisplay();
    m_changed = true;
}

bool CTextSprite::AreRunsShown() const
{
    // The runs are asked with the sprite's one clock. Without runs the answer is true.
    return std::all_of(m_runs.begin(), m_runs.end(),
                       [this](const auto& run) { return run->IsDisplayFinished(m_elapsed); });
}

} // namespace partsengine
