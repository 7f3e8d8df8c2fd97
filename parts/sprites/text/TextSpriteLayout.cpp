// Cutting the text into runs, measuring and placing them.

#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/text/TextMarkup.h"
#include "parts/sprites/text/TextSprite.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>

namespace partsengine {

namespace {

// The column of a cell: its number modulo 3 (1 left, 2 centre, 0 right).
std::int64_t ColumnOffset(int cell, std::int64_t contentWidth, std::int64_t lineWidth)
{
    // Taken as a remainder, so cell 7 gives 1 and stays left, while cell 9 gives 0 and goes right.
    // In a content 200 wide, a line of 120 moves by 40 in the centre column and by 80 in the right
    // one.
    const int column = cell % 3;
    if (column == 2)
        return (contentWidth - lineWidth) / 2;
    if (column == 0)
        return contentWidth - lineWidth;
    return 0;
}

// The row of a cell: 1 to 3 top, 4 to 6 middle, 7 to 9 bottom.
std::int64_t RowOffset(int cell, std::int64_t lineHeight, std::int64_t runHeight)
{
    if (cell >= 4 && cell <= 6)
        return (lineHeight - runHeight) / 2;
    if (cell >= 7 && cell <= 9)
        return lineHeight - runHeight;
    return 0;
}

// The decoration of runs without ruby.
const CTextDecoration& NoRuby()
{
    // One shared object that lives to the end of the program, so the reference can be handed on
    // freely.
    static const CTextDecoration decoration;
    return decoration;
}

// Ends the innermost open tag by bringing back the value saved before it. With an empty stack the
// value stays as it is, so a closing tag without an opening one changes nothing.
template <class T>
void Pop(std::vector<T>& stack, T& into)
{
    if (stack.empty())
        return;
    into = stack.back();
    stack.pop_back();
}

// Takes at most one quote from each end, each on its own: a value with only an opening quote loses
// just that one, and a single quote mark alone becomes empty.
std::string Unquote(std::string_view value)
{
    if (value.starts_with('"'))
        value.remove_prefix(1);
    if (value.ends_with('"'))
        value.remove_suffix(1);
    return std::string(value);
}

} // namespace

// Turns the text into runs, either straight into one run or through the token walk of
// BuildTextRuns. Both ways reuse the run objects already there and cut off the surplus.
void CTextSprite::BuildRuns()
{
    // Must be cleared before the runs are built, since BuildRun only ever turns it on.
    m_timedRuns = false;
    // Every run built is started again, without highlights.
    m_runsHighlighted = false;
    const bool oneLine = m_text.find('\n') == std::string::npos;
    if (oneLine && (!m_tagProcessing || m_text.find("${") == std::string::npos)) {
        // The one token the walk would find, with no tag to read.
        if (!m_text.empty()) {
            int cursor = 0;
            BuildRun(0, m_text, {}, m_decoration, NoRuby(), m_characterTime, cursor, m_textPosition);
        }
        // Runs left from a longer text go away here; an empty text keeps none.
        m_runs.resize(m_text.empty() ? 0 : 1);
        return;
    }
    // The tokens are views of the text; a line's worth of them comes from
    // the stack.
    std::byte scratch[512];
    // Past the 512 bytes the pool takes its memory from the default resource. The buffer and the
    // pool have to outlive the tokens, which are used up within the one call below.
    std::pmr::monotonic_buffer_resource pool(scratch, sizeof scratch);
    BuildTextRuns(SplitTextTokens(m_text, m_tagProcessing, m_showLineBreaks, &pool));
}

// Fills run k, reusing the object there or appending a new one. k may be at most the number of
// runs, so callers count up from 0 without gaps. The cursor goes by reference through SetText, so
// one variable serves all runs of a text in turn.
void CTextSprite::BuildRun(std::size_t k, std::string_view text, std::string_view ruby,
                           const CTextDecoration& decoration, const CTextDecoration& rubyDecoration, int characterTime,
                           int& cursor, int cell)
{
    if (k == m_runs.size())
        m_runs.push_back(std::make_unique<CTextLineSprite>());
    CTextLineSprite& run = *m_runs[k];
    run.StartAgain(m_textureSuspended, decoration, rubyDecoration);
    run.SetText(text, ruby, m_dashJoining, characterTime, cursor);
    run.SetCell(cell);
    // One run with a character time of 1 or more is enough to make the whole text timed.
    m_timedRuns = m_timedRuns || characterTime >= 1;
}

// Walks the tokens once, keeping the style in force in local variables. Opening tags for position,
// font and time save the old value on a stack and closing tags bring it back; any other token
// becomes a run or part of a ruby's base.
void CTextSprite::BuildTextRuns(std::span<const std::string_view> tokens)
{
    // Copies, so that tags restyle only the runs that follow them and never the sprite's own
    // settings.
    CTextDecoration decoration = m_decoration;
    CTextDecoration rubyDecoration = m_rubyDecoration;
    std::vector<CTextDecoration> decorations;
    std::vector<int> cells, times;
    int cell = m_textPosition;
    int characterTime = m_characterTime;
    int cursor = 0;
    bool columnChanged = false, lineStart = true, inRuby = false;
    std::string rubyBase, rubyText;

    std::size_t built = 0;
    // Captures by reference, so each run gets the decoration, time and cell in force at the moment
    // it is added.
    const auto addRun = [&](std::string_view text, std::string_view ruby, bool withRuby) {
        BuildRun(built++, text, ruby, decoration, withRuby ? rubyDecoration : NoRuby(), characterTime, cursor, cell);
    };

    for (const std::string_view token : tokens) {
        const std::string_view name = GetTagName(token, m_tagProcessing);
        if (name == "pos") {
            const std::vector<std::string_view> words = GetTagWords(token, " ");
            const int named = words.size() == 1 ? CellFromName(words[0]) : 0;
            // Anything but exactly one word with a known name means cell 7, bottom left.
            const int next = named ? named : 7;
            cells.push_back(cell);
            // Only a change of column matters here: going from cell 7 to 9 counts, going from 7 to
            // 1 does not, as both are left.
            columnChanged = cell % 3 != next % 3;
            cell = next;
        } else if (name == "/pos") {
            // Compared before Pop overwrites the cell; with nothing saved the cell stays and so
            // does the flag.
            if (!cells.empty())
                columnChanged = cell % 3 != cells.back() % 3;
            Pop(cells, cell);
        } else if (name == "font") {
            decorations.push_back(decoration);
            for (std::string_view word : GetTagWords(token, " "))
                ApplyFontAttribute(decoration, word);
        } else if (name == "/font") {
            Pop(decorations, decoration);
        } else if (name == "time") {
            times.push_back(characterTime);
            const std::vector<std::string_view> words = GetTagWords(token, " @");
            int number = 0;
            // A missing or unreadable number gives 0, which BuildRun takes as not timed.
            characterTime = !words.empty() && ParseIntWord(words[0], number) ? number : 0;
        } else if (name == "/time") {
            Pop(times, characterTime);
        } else if (name == "ruby") {
            rubyBase.clear();
            inRuby = true;
            // The text attribute is what stands over the base, and every other word styles it. The
            // ruby decoration has no stack, so these attributes hold for later rubies too.
            for (std::string_view word : GetTagWords(token, " ")) {
                std::string_view attribute, value;
                if (SplitAttribute(word, attribute, value) && attribute == "text")
                    rubyText = Unquote(value);
                else
                    ApplyFontAttribute(rubyDecoration, word);
            }
        } else if (name == "/ruby" && !inRuby) {
            // A closing ruby tag with nothing open shows nothing.
        } else {
            // Waits until there is something to show, because a column change at the very end of
            // the text needs no line of its own.
            if (columnChanged) {
                // A line is aligned by its whole width, so two columns can't share one. Text at
                // cell 7 followed by text at cell 9 gets a break run between them, unless the line
                // has just begun or the token brings its own break.
                if (!lineStart && !token.starts_with('\n')) {
                    addRun("\n", {}, false);
                    lineStart = true;
                }
                columnChanged = false;
            }
            if (name == "/ruby") {
                lineStart = rubyBase.ends_with('\n');
                // The whole base becomes one run here, in the decoration, time and cell in force
                // at the closing tag.
                addRun(rubyBase, rubyText, true);
                inRuby = false;
            } else if (!inRuby) {
                lineStart = token.ends_with('\n');
                addRun(token, {}, false);
            } else {
                rubyBase += token;
            }
        }
    }
    // A ruby left open still shows its base text.
    if (inRuby && !rubyBase.empty())
        addRun(rubyBase, rubyText, true);
    // Runs from an earlier, longer text that this walk did not refill are dropped.
    m_runs.resize(built);
}

void CTextSprite::MeasureContent(std::int64_t& width, std::int64_t& height) const
{
    // The layout and the hit test ask every frame; the runs' sizes change
    // only with the runs.
    if (m_contentSize) {
        width = m_contentSize->width;
        height = m_contentSize->height;
        return;
    }
    width = 0;
    height = 0;
    std::int64_t lineWidth = 0, lineHeight = 0;
    bool lineHasRuns = false;
    for (const auto& run : m_runs) {
        if (run->IsLineBreak()) {
            // An empty line has no runs to measure and takes the height of its break instead.
            height += (lineHasRuns ? lineHeight : run->GetHeight()) + run->GetDecoration().leading;
            lineWidth = lineHeight = 0;
            lineHasRuns = false;
            continue;
        }
        lineWidth += run->GetWidth();
        width = std::max(width, lineWidth);
        lineHeight = lineHasRuns ? std::max(lineHeight, run->GetHeight()) : run->GetHeight();
        lineHasRuns = true;
    }
    // A text that ends in a break has one more, empty line, which counts with the height of that
    // break: a line of 20, a leading of 4 and a break 20 high make 44.
    if (lineHasRuns && lineHeight > 0)
        height += lineHeight;
    else if (!m_runs.empty() && m_runs.back()->IsLineBreak())
        height += m_runs.back()->GetHeight();
    m_contentSize = SContentSize{width, height};
}

// Highlights count characters over the whole text without its line breaks, while a run counts from
// its own first character; this cuts each highlight at the run borders and shifts the pieces.
void CTextSprite::CutHighlightsToRuns()
{
    // Without highlights there is nothing to count: every run has none.
    if (m_highlights.empty()) {
        for (const auto& run : m_runs) {
            if (!run->GetHighlights().empty())
                run->SetHighlights({});
        }
        m_runsHighlighted = false;
        return;
    }
    m_runsHighlighted = true;
    std::int64_t c = 0;
    for (const auto& run : m_runs) {
        if (run->IsLineBreak())
            continue;
        // c is the number of characters before this run, n the number in it, so the run covers c
        // up to but not including c + n.
        const std::int64_t n = CountCharacters(run->GetText());
        std::vector<CTextHighlightModel> local;
        for (const CTextHighlightModel& h : m_highlights) {
            const std::int64_t s = h.start, e = h.end;
            const bool touches = (c >= s && c <= e) || (c + n >= s && c + n <= e) || (s >= c && e <= c + n);
            if (!touches)
                continue;
            // The highlight's end is its last character, hence the e + 1. Characters 3 to 7 over
            // runs of 5 and 6 give the first run start 3, count 2, and the second start 0, count
            // 3.
            const std::int64_t first = std::max(s, c);
            const std::int64_t count = std::min(c + n, e + 1) - first;
            local.emplace_back(ClampTime(first - c), ClampTime(count), h.red, h.green, h.blue);
        }
        run->SetHighlights(std::move(local));
        c += n;
    }
}

void CTextSprite::UpdateShownSize(std::int64_t& contentWidth, std::int64_t& contentHeight)
{
    MeasureContent(contentWidth, contentHeight);
    const std::int64_t wx = m_window.pos.x, wy = m_window.pos.y;
    const std::int64_t ww = m_window.size.cx, wh = m_window.size.cy;
    std::int64_t shownWidth = contentWidth, shownHeight = contentHeight;
    // One side of at least 1 puts the window in force for both directions; with neither, the whole
    // content is shown.
    if (ww >= 1 || wh >= 1) {
        const std::int64_t x0 = std::max<std::int64_t>(wx, 0), y0 = std::max<std::int64_t>(wy, 0);
        // The window shows its own width or what is left of the content after its start. For a
        // content of 300 and a window 100 wide, a start at 20 shows 100 and a start at 250 shows
        // 50.
        shownWidth = contentWidth < ww + x0 ? contentWidth - x0 : ww;
        shownHeight = contentHeight < wh + y0 ? contentHeight - y0 : wh;
    }
    m_shownWidth = ClampTime(shownWidth);
    m_shownHeight = ClampTime(shownHeight);
}

void CTextSprite::UpdateShownSize()
{
    std::int64_t contentWidth = 0, contentHeight = 0;
    UpdateShownSize(contentWidth, contentHeight);
}

bool CTextSprite::IsBlenderApplied(const CPartsModelBlender& blender, bool shown) const
{
    // A stamp of 0 means that no finished pass is on record, so it never matches.
    return m_appliedStamp != 0 && m_appliedStamp == blender.GetStamp() && m_appliedShown == shown && !m_changed;
}

// Places all runs line by line: the first loop finds a line's end, the second its width and
// height, the third puts its runs in their cells and moves the pen.
bool CTextSprite::ApplyBlenderAsIs(const CPartsModelBlender& blender)
{
    // Cleared first and set again only at the end, so a pass that can't be reused leaves no stamp
    // behind.
    m_appliedStamp = 0;
    std::int64_t contentWidth = 0, contentHeight = 0;
    UpdateShownSize(contentWidth, contentHeight);
    DistributeHighlights();
    // The runs' highlight sprites are made anew below and take the pictures
    // they show: the text keeps pictures of the colours they will show, at
    // the sizes they will show, and none once it has no highlights.
    if (!m_highlights.empty())
        for (const auto& run : m_runs)
            run->NeedHighlightPictures(run->GetHeight(), m_elapsed, m_highlightPictures);
    m_highlightPictures.Settle();

    const std::int64_t wx = m_window.pos.x, wy = m_window.pos.y;

    // The origin is worked from the shown size, not the whole content, so a windowed text is
    // anchored by the part that can be seen.
    const int ax = OriginOffsetX(blender.originMode, m_shownWidth);
    const int ay = OriginOffsetY(blender.originMode, m_shownHeight);
    // The clip moves with the origin as the pen does, which keeps the window over the same part of
    // the text.
    const common::CRect clip(ClampTime(wx + ax), ClampTime(wy + ay), m_window.size.cx, m_window.size.cy);

    std::int64_t penX = ax, penY = ay;
    for (std::size_t first = 0; first < m_runs.size();) {
        std::size_t last = first;
        while (last < m_runs.size() && !m_runs[last]->IsLineBreak())
            ++last;
        std::int64_t lineWidth = 0, lineHeight = 0;
        // The break at the end of the line adds to its height but not to its width, so it doesn't
        // disturb the alignment. The last line may have no break, hence the bound.
        for (std::size_t i = first; i < std::min(last + 1, m_runs.size()); ++i) {
            if (i < last)
                lineWidth += m_runs[i]->GetWidth();
            lineHeight = i == first ? m_runs[i]->GetHeight() : std::max(lineHeight, m_runs[i]->GetHeight());
        }
        for (std::size_t i = first; i < std::min(last + 1, m_runs.size()); ++i) {
            CTextLineSprite& run = *m_runs[i];
            const std::int64_t runHeight = run.GetHeight();
            // Every run of a line gets an offset from the full line width, so the runs stay side
            // by side: widths 60 and 40, centred in 200, start at 50 and 110 from the origin.
            const std::int64_t x = penX + ColumnOffset(run.GetCell(), contentWidth, lineWidth);
            const std::int64_t y = penY + RowOffset(run.GetCell(), lineHeight, runHeight);
            run.ApplyText(runHeight, blender, x, y, ax, ay, clip, m_elapsed, &m_highlightPictures);
            run.ApplyRuby(blender, x, y, ax, ay, clip, m_elapsed);
            if (run.IsLineBreak()) {
                penX = ax;
                penY += run.GetDecoration().leading + lineHeight;
            } else {
                penX += run.GetWidth();
            }
        }
        first = last + 1;
    }
    // A run that showed all its characters has dropped its clock.
    const bool timeless =
        std::all_of(m_runs.begin(), m_runs.end(), [](const auto& run) { return run->GetCharacterTime() < 1; });
    // While characters are still appearing, or with an alpha clipper, the result may differ next
    // time under the same stamp; the stamp then stays 0 and IsBlenderApplied answers false.
    if (timeless && !blender.GetAlphaClipper()) {
        m_appliedStamp = blender.GetStamp();
        m_appliedShown = blender.shown;
    }
    return true;
}

} // namespace partsengine
