#pragma once

#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "tests/parts/widgets/ButtonFixture.h"

namespace scrollbartest {

using partsengine::CGUIScrollbarView;

constexpr int kFrameWidth = 200;
constexpr int kFrameHeight = 280;

// A frame tall enough for a default bar (256 long), with the widgets, text
// and a 50 x 300 CG "tall" that a part can show for the size links.
inline testsupport::CPartsFrameFixture::SOptions ScrollbarOptions(bool gl)
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = kFrameWidth;
    options.height = kFrameHeight;
    options.gl = gl;
    options.text = true;
    options.widgets = true;
    options.cgs = {{"tall", partstest::SolidPicture(50, 300, 90, 90, 90)}};
    return options;
}

inline CGUIScrollbarView& Bar(partsengine::CGUIComponent* part)
{
    return *static_cast<CGUIScrollbarView*>(part->GetView());
}

class CScrollbarFrame : public buttontest::CButtonFrame {
protected:
    explicit CScrollbarFrame(bool gl = false) : CButtonFrame(ScrollbarOptions(gl)) {}

    // A scroll bar of the kind at (x, y) with user value 77.
    partsengine::CGUIComponent* MakeBar(int number, int kind, float x, float y)
    {
        partsengine::CGUIComponent* part = Scene().GetComponent(number);
        part->SetType(kind, 1);
        part->SetPos(x, y);
        part->EditModel().userValue = 77;
        return part;
    }
};

} // namespace scrollbartest
