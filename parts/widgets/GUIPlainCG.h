#pragma once

#include "parts/core/AddConstructionPartsProcess.h"

namespace partsengine {

class CConstructionSprite;
class CLLParts;

// The plain look of a widget's state picture when it has neither a Flat nor
// a CG: a painter that appends bevelled bodies, arrows and check marks to
// the construction program of one state. Everything is derived from one
// base colour; the construction commands clamp each channel when they draw.
class CGUIPlainCG final : public IAddConstructionPartsProcess {
public:
    // What AddProcesses draws: one of the Paint functions below.
    using PainterFunction = void (CGUIPlainCG::*)(CLLParts& parts, int width, int height, int state) const;

    CGUIPlainCG() = default;
    CGUIPlainCG(PainterFunction painter, int red, int green, int blue);

    // Clears the changed flag and lets the painter function draw (nothing
    // without one).
    void AddProcesses(CLLParts& parts, int width, int height, int state) override;
    bool IsChanged() override { return m_changed; }

    // Marks the painter changed when it differs.
    void SetPainter(PainterFunction painter);
    void SetColor(int red, int green, int blue);
    void SetChanged() { m_changed = true; }

    void PaintButtonNormal(CLLParts& parts, int width, int height, int state) const;
    void PaintButtonOnCursor(CLLParts& parts, int width, int height, int state) const;
    void PaintButtonPressed(CLLParts& parts, int width, int height, int state) const;
    void PaintButtonLightPressed(CLLParts& parts, int width, int height, int state) const;
    void PaintButtonDisabled(CLLParts& parts, int width, int height, int state) const;
    void PaintUpArrowNormal(CLLParts& parts, int width, int height, int state) const;
    void PaintUpArrowOnCursor(CLLParts& parts, int width, int height, int state) const;
    void PaintUpArrowPressed(CLLParts& parts, int width, int height, int state) const;
    void PaintUpArrowDisabled(CLLParts& parts, int width, int height, int state) const;
    void PaintDownArrowNormal(CLLParts& parts, int width, int height, int state) const;
    void PaintDownArrowOnCursor(CLLParts& parts, int width, int height, int state) const;
    void PaintDownArrowPressed(CLLParts& parts, int width, int height, int state) const;
    void PaintDownArrowDisabled(CLLParts& parts, int width, int height, int state) const;
    void PaintLeftArrowNormal(CLLParts& parts, int width, int height, int state) const;
    void PaintLeftArrowOnCursor(CLLParts& parts, int width, int height, int state) const;
    void PaintLeftArrowPressed(CLLParts& parts, int width, int height, int state) const;
    void PaintLeftArrowDisabled(CLLParts& parts, int width, int height, int state) const;
    void PaintRightArrowNormal(CLLParts& parts, int width, int height, int state) const;
    void PaintRightArrowOnCursor(CLLParts& parts, int width, int height, int state) const;
    void PaintRightArrowPressed(CLLParts& parts, int width, int height, int state) const;
    void PaintRightArrowDisabled(CLLParts& parts, int width, int height, int state) const;
    void PaintCheckNormal(CLLParts& parts, int width, int height, int state) const;
    void PaintCheckOnCursor(CLLParts& parts, int width, int height, int state) const;
    void PaintCheckPressed(CLLParts& parts, int width, int height, int state) const;
    void PaintCheckDisabled(CLLParts& parts, int width, int height, int state) const;

private:
    struct SRGB {
        int r, g, b;
    };
    enum class EBody { kNormal, kOnCursor, kPressed, kLightPressed, kDisabled };
    enum class EArrow { kUp, kDown, kLeft, kRight };

    SRGB Base(int delta) const { return {m_red + delta, m_green + delta, m_blue + delta}; }
    void AddBody(CConstructionSprite& sprite, EBody body, int width, int height) const;
    static void AddBevel(CConstructionSprite& sprite, int width, int height, SRGB light, SRGB dark);
    static void AddGradation(CConstructionSprite& sprite, int width, int height, SRGB top, SRGB bottom);
    // The figures take a box in single precision and draw one-pixel lines.
    static void AddArrow(CConstructionSprite& sprite, EArrow arrow, float x0, float y0, float w, float h, SRGB colour);
    static void AddCheckMark(CConstructionSprite& sprite, float x0, float y0, float w, float h);
    // A body, then an arrow in the arrow box (moved by a pixel when
    // pressed; grey on the disabled body).
    void PaintArrow(CLLParts& parts, int width, int height, int state, EBody body, EArrow arrow) const;
    void PaintCheck(CLLParts& parts, int width, int height, int state, EBody body) const;
    // The body on the state's construction sprite, which it answers (null
    // for a state outside 0 to 3).
    CConstructionSprite* PaintBody(CLLParts& parts, int width, int height, int state, EBody body) const;

    bool m_changed = false;
    PainterFunction m_painter = nullptr;
    int m_red = 200;
    int m_green = 200;
    int m_blue = 200;
};

} // namespace partsengine
