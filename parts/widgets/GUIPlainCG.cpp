/*
 * Draws plain buttons, with or without an arrow or check mark, as drawing steps in the
 * construction sprite of one state of a part. A member function pointer picks the painter:
 * AddProcesses calls it, and it passes a body style and perhaps an arrow on to PaintBody,
 * PaintArrow or PaintCheck. The last two go through PaintBody first, so the figure lies over the
 * body. m_changed starts set, is set again by a different painter, and is cleared when
 * AddProcesses runs.
 */
#include "parts/widgets/GUIPlainCG.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"

namespace partsengine {

namespace {

// A figure draws one line per row or column of its box. Pictures beyond
// the surface limits can never be shown, and a damaged size must not grow a
// program of millions of lines: their figures are left out.
bool FigureFits(int width, int height)
{
    return graphics::IsWithinSurfaceLimit(width, height);
}

// The level used for red, green and blue of the arrow on a disabled button.
constexpr int kGrey = 180;

// Asks the part for a construction sprite in the state and checks the type of what comes back
// before the cast. Anything else gives null, which the painters take as nothing to draw on.
CConstructionSprite* ConstructionOf(CLLParts& parts, int state)
{
    CSprite* sprite = parts.SetSpriteType(kSpriteConstruction, state);
    return sprite && sprite->GetType() == kSpriteConstruction ? static_cast<CConstructionSprite*>(sprite) : nullptr;
}

} // namespace

CGUIPlainCG::CGUIPlainCG(PainterFunction painter, int red, int green, int blue)
    : m_changed(true), m_painter(painter), m_red(red), m_green(green), m_blue(blue)
{
}

void CGUIPlainCG::AddProcesses(CLLParts& parts, int width, int height, int state)
{
    // Cleared even without a painter, so an empty figure doesn't count as changed for ever.
    m_changed = false;
    if (m_painter)
        (this->*m_painter)(parts, width, height, state);
}

void CGUIPlainCG::SetPainter(PainterFunction painter)
{
    // Setting the same painter again is no change and causes no repaint.
    if (painter != m_painter) {
        m_painter = painter;
        m_changed = true;
    }
}

void CGUIPlainCG::SetColor(int red, int green, int blue)
{
    // Only stores the colour; m_changed is left alone, and the painters use the new colour the
    // next time AddProcesses runs.
    m_red = red;
    m_green = green;
    m_blue = blue;
}

// --- Bodies ---

void CGUIPlainCG::AddGradation(CConstructionSprite& sprite, int width, int height, SRGB top, SRGB bottom)
{
    sprite.AddGradation(0, 0, width, height, top.r, top.g, top.b, bottom.r, bottom.g, bottom.b);
}

void CGUIPlainCG::AddBevel(CConstructionSprite& sprite, int width, int height, SRGB light, SRGB dark)
{
    // The edges take two pixels on every side, so a box under 8 either way is left without them.
    if (width < 8 || height < 8)
        return;
    const auto line = [&](int x1, int y1, int x2, int y2, SRGB c) { sprite.AddLine(x1, y1, x2, y2, c.r, c.g, c.b, 255); };
    // The bars at the top and bottom go first and the side lines after them. The outermost right
    // line starts at row 1, not 2, so the dark side reaches into the light bar at that corner.
    sprite.AddRectangle(0, 0, width, 2, light.r, light.g, light.b);
    sprite.AddRectangle(0, height - 2, width, 2, dark.r, dark.g, dark.b);
    line(0, 2, 0, height - 2, light);
    line(1, 2, 1, height - 3, light);
    line(width - 2, 2, width - 2, height - 3, dark);
    line(width - 1, 1, width - 1, height - 3, dark);
}

// Lays the gradation first and the bevel on top of it, as the gradation fills the whole box. The
// pressed styles give the bevel a darker tone at the top and left and a lighter one at the bottom
// and right, the reverse of the raised styles, so the button looks sunk.
void CGUIPlainCG::AddBody(CConstructionSprite& sprite, EBody body, int width, int height) const
{
    switch (body) {
    case EBody::kNormal:
        AddGradation(sprite, width, height, Base(10), Base(-10));
        AddBevel(sprite, width, height, Base(40), Base(-90));
        break;
    case EBody::kOnCursor:
        AddGradation(sprite, width, height, Base(40), Base(20));
        AddBevel(sprite, width, height, Base(40), Base(-90));
        break;
    case EBody::kPressed:
        AddGradation(sprite, width, height, Base(0), Base(-20));
        AddBevel(sprite, width, height, Base(-50), Base(40));
        break;
    case EBody::kLightPressed:
        AddGradation(sprite, width, height, Base(30), Base(10));
        AddBevel(sprite, width, height, Base(-50), Base(40));
        break;
    case EBody::kDisabled:
        // A grey body first, then the faded base colour over it.
        AddGradation(sprite, width, height, {240, 240, 240}, {230, 230, 230});
        AddBevel(sprite, width, height, {230, 230, 230}, {240, 240, 240});
        AddGradation(sprite, width, height, Base(40), Base(30));
        AddBevel(sprite, width, height, Base(30), Base(40));
        break;
    }
}

// --- Figures ---

void CGUIPlainCG::AddArrow(CConstructionSprite& sprite, EArrow arrow, float x0, float y0, float w, float h,
                           SRGB colour)
{
    // Positions stay in floats until here and are cut to whole pixels only at the end, so rounding
    // doesn't add up from row to row.
    const auto line = [&](float x1, float y1, float x2, float y2) {
        sprite.AddLine(TruncateFloatToInt(x1), TruncateFloatToInt(y1), TruncateFloatToInt(x2), TruncateFloatToInt(y2),
                       colour.r, colour.g, colour.b, 255);
    };
    if (arrow == EArrow::kUp || arrow == EArrow::kDown) {
        // Each row half as wide as it is far from the point.
        const float q = (w * 0.5f) / h;
        for (int i = 0; float(i) < h; ++i) {
            // Half the row's width, rounded to the nearest pixel. For an arrow 40 by 40, q is 0.5,
            // so row 10 has k = 5 and runs from 5 right of the middle to 5 left of it.
            const float k = float(TruncateFloatToInt(float(i) * q + 0.5f));
            // i counts from the point: for an up arrow the point is the top row, for a down arrow
            // the rows are counted back from the bottom.
            const float row = arrow == EArrow::kUp ? float(i) + y0 : (h - float(i)) + y0;
            line((w * 0.5f + x0) + k, row, (w * 0.5f - k) + x0, row);
        }
        return;
    }
    // The same figure with the axes exchanged: columns instead of rows, and the point at the left
    // or right end.
    const float q = (h * 0.5f) / w;
    for (int i = 0; float(i) < w; ++i) {
        const float k = float(TruncateFloatToInt(float(i) * q + 0.5f));
        const float column = arrow == EArrow::kLeft ? float(i) + x0 : (w - float(i)) + x0;
        line(column, (h * 0.5f + y0) + k, column, (h * 0.5f - k) + y0);
    }
}

// Builds the mark from upright lines side by side, each a fifth of the height long, which gives
// both strokes the same thickness when measured downwards.
void CGUIPlainCG::AddCheckMark(CConstructionSprite& sprite, float x0, float y0, float w, float h)
{
    const int length = TruncateFloatToInt(0.2f * h);
    const auto column = [&](int x, float y) {
        const int top = TruncateFloatToInt(y);
        sprite.AddLine(x, top, x, TruncateFloatToInt(y + float(length)), 0, 0, 0, 255);
    };
    // The short stroke falls to the right, the long one rises.
    const int first = TruncateFloatToInt(0.3f * w);
    // Starts at half the height and falls by 0.3 of it. In a box 60 by 60 that is 18 columns, from
    // 30 down to nearly 48. With no columns the division by first is never reached.
    for (int i = 0; i < first; ++i)
        column(TruncateFloatToInt(float(i) + x0), (0.5f * h + y0) + (float(i) * (0.3f * h)) * (1.0f / float(first)));
    // The long stroke goes on in the column after the short one, at 0.8 of the height where that
    // one ended. In the same box it has 42 columns and rises from 48 to 7.
    const int start = first >= 1 ? TruncateFloatToInt(float(first) + x0) : TruncateFloatToInt(x0);
    const int second = TruncateFloatToInt(0.7f * w);
    for (int i = 0; i < second; ++i)
        column(start + i, (0.8f * h + y0) - (float(i) * (0.7f * h)) * (1.0f / float(second)));
}

// --- Painter functions ---

CConstructionSprite* CGUIPlainCG::PaintBody(CLLParts& parts, int width, int height, int state, EBody body) const
{
    // Returned to the caller so that it can add its figure to the same sprite, after the body.
    CConstructionSprite* sprite = ConstructionOf(parts, state);
    if (sprite)
        AddBody(*sprite, body, width, height);
    return sprite;
}

void CGUIPlainCG::PaintArrow(CLLParts& parts, int width, int height, int state, EBody body, EArrow arrow) const
{
    CConstructionSprite* sprite = PaintBody(parts, width, height, state, body);
    // The body is already in the sprite at this point; a size beyond the limits leaves out only
    // the arrow.
    if (!sprite || !FigureFits(width, height))
        return;
    // A pressed button moves its figure one pixel right and down, in step with the sunk bevel.
    const float shift = body == EBody::kPressed ? 1.0f : 0.0f;
    const SRGB colour = body == EBody::kDisabled ? SRGB{kGrey, kGrey, kGrey} : SRGB{0, 0, 0};
    // The arrow takes the middle 0.4 of each side, with 0.3 left free all round: on a 100 by 50
    // button it is 40 by 20 and starts at 30, 15.
    AddArrow(*sprite, arrow, 0.3f * float(width) + shift, 0.3f * float(height) + shift, 0.4f * float(width),
             0.4f * float(height), colour);
}

void CGUIPlainCG::PaintCheck(CLLParts& parts, int width, int height, int state, EBody body) const
{
    CConstructionSprite* sprite = PaintBody(parts, width, height, state, body);
    if (!sprite || !FigureFits(width, height))
        return;
    const float shift = body == EBody::kPressed ? 1.0f : 0.0f;
    // The mark is larger than an arrow: 0.6 of each side with a margin of 0.2, so a box of 100
    // gives it 60 from 20 on.
    AddCheckMark(*sprite, 0.2f * float(width) + shift, 0.2f * float(height) + shift, 0.6f * float(width),
                 0.6f * float(height));
}

// Each use defines one member function with the signature AddProcesses calls through m_painter, so
// a body style needs no parameter of its own there. A new painter takes one line in the list below
// and its declaration in the class.
#define MEREL_PLAIN_BODY(name, body)                                                                                \
    void CGUIPlainCG::name(CLLParts& parts, int width, int height, int state) const                                 \
    {                                                                                                               \
        PaintBody(parts, width, height, state, EBody::body);                                                        \
    }
// As above, with the arrow's direction fixed as well.
#define MEREL_PLAIN_ARROW(name, body, arrow)                                                                        \
    void CGUIPlainCG::name(CLLParts& parts, int width, int height, int state) const                                 \
    {                                                                                                               \
        PaintArrow(parts, width, height, state, EBody::body, EArrow::arrow);                                        \
    }
#define MEREL_PLAIN_CHECK(name, body)                                                                               \
    void CGUIPlainCG::name(CLLParts& parts, int width, int height, int state) const                                 \
    {                                                                                                               \
        PaintCheck(parts, width, height, state, EBody::body);                                                       \
    }

// Light pressed exists only as a bare button; arrows and check marks come in the other four
// styles.
MEREL_PLAIN_BODY(PaintButtonNormal, kNormal)
MEREL_PLAIN_BODY(PaintButtonOnCursor, kOnCursor)
MEREL_PLAIN_BODY(PaintButtonPressed, kPressed)
MEREL_PLAIN_BODY(PaintButtonLightPressed, kLightPressed)
MEREL_PLAIN_BODY(PaintButtonDisabled, kDisabled)
MEREL_PLAIN_ARROW(PaintUpArrowNormal, kNormal, kUp)
MEREL_PLAIN_ARROW(PaintUpArrowOnCursor, kOnCursor, kUp)
MEREL_PLAIN_ARROW(PaintUpArrowPressed, kPressed, kUp)
MEREL_PLAIN_ARROW(PaintUpArrowDisabled, kDisabled, kUp)
MEREL_PLAIN_ARROW(PaintDownArrowNormal, kNormal, kDown)
MEREL_PLAIN_ARROW(PaintDownArrowOnCursor, kOnCursor, kDown)
MEREL_PLAIN_ARROW(PaintDownArrowPressed, kPressed, kDown)
MEREL_PLAIN_ARROW(PaintDownArrowDisabled, kDisabled, kDown)
MEREL_PLAIN_ARROW(PaintLeftArrowNormal, kNormal, kLeft)
MEREL_PLAIN_ARROW(PaintLeftArrowOnCursor, kOnCursor, kLeft)
MEREL_PLAIN_ARROW(PaintLeftArrowPressed, kPressed, kLeft)
MEREL_PLAIN_ARROW(PaintLeftArrowDisabled, kDisabled, kLeft)
MEREL_PLAIN_ARROW(PaintRightArrowNormal, kNormal, kRight)
MEREL_PLAIN_ARROW(PaintRightArrowOnCursor, kOnCursor, kRight)
MEREL_PLAIN_ARROW(PaintRightArrowPressed, kPressed, kRight)
MEREL_PLAIN_ARROW(PaintRightArrowDisabled, kDisabled, kRight)
MEREL_PLAIN_CHECK(PaintCheckNormal, kNormal)
MEREL_PLAIN_CHECK(PaintCheckOnCursor, kOnCursor)
MEREL_PLAIN_CHECK(PaintCheckPressed, kPressed)
MEREL_PLAIN_CHECK(PaintCheckDisabled, kDisabled)

#undef MEREL_PLAIN_BODY
#undef MEREL_PLAIN_ARROW
#undef MEREL_PLAIN_CHECK

} // namespace partsengine
