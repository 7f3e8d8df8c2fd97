#pragma once

#include "graphics/textsurface/TextSurfaceManager.h"
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIMessage.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "tests/parts/core/InputFixture.h"
#include "tests/parts/core/SolidPicture.h"
#include "tests/parts/widgets/PlainReference.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/FakePageMachine.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SurfacePng.h"
#include "tests/support/TestSurface.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace buttontest {

using partsengine::CGUIButtonView;
using partsengine::CGUIComponent;
using testsupport::CPartsFrameFixture;

constexpr int kWidth = 240;
constexpr int kHeight = 100;
constexpr int kLeft = 1;

inline std::string Named(const char* base, const char* suffix)
{
    return std::string(base) + suffix;
}

// A frame of 240 x 100 with the widgets, text and the CGs "N／通常" (120 x
// 40), "M／通常" and "M／ダウン" (90 x 36 each), each of one colour.
inline CPartsFrameFixture::SOptions ButtonOptions(bool gl)
{
    CPartsFrameFixture::SOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.gl = gl;
    options.text = true;
    options.widgets = true;
    options.cgs = {{Named("N", partsengine::kSuffixNormal), partstest::SolidPicture(120, 40, 30, 90, 160)},
                   {Named("M", partsengine::kSuffixNormal), partstest::SolidPicture(90, 36, 160, 40, 40)},
                   {Named("M", partsengine::kSuffixDown), partstest::SolidPicture(90, 36, 40, 160, 40)}};
    return options;
}

inline CGUIButtonView& View(CGUIComponent* part)
{
    return *static_cast<CGUIButtonView*>(part->GetView());
}

// A button of part number at (x, y) with the text and user value 77.
inline CGUIComponent* MakeButton(partsengine::CGUIScene& scene, int number, float x, float y, const std::string& text)
{
    CGUIComponent* part = scene.GetComponent(number);
    part->SetType(CGUIButtonView::kKind, 1);
    part->SetPos(x, y);
    part->EditModel().userValue = 77;
    View(part).GetModel().SetText(text);
    return part;
}

// The frame, input through a fake input engine, and what the script reads.
class CButtonFrame : public ::testing::Test {
protected:
    explicit CButtonFrame(bool gl = false) : frame(ButtonOptions(gl)) {}
    explicit CButtonFrame(const CPartsFrameFixture::SOptions& options) : frame(options) {}

    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "the frame's components did not start (no GL context?)";
        Scene().GetStack().EnableInput();
    }

    partsengine::CGUIScene& Scene() { return frame.Engine().GetMainScene(); }
    CGUIComponent* MakeButton(int number, float x, float y, const std::string& text)
    {
        return buttontest::MakeButton(Scene(), number, x, y, text);
    }
    void Step(int elapsed = 16) { frame.Update(elapsed); }
    // A left click at a point of the frame, and a key pressed and let go,
    // each over frames of their own.
    void Click(int x, int y)
    {
        input.MoveTo(x, y);
        Step();
        input.Hold(buttontest::kLeft);
        Step();
        input.Release(buttontest::kLeft);
        Step();
    }
    void Key(int key)
    {
        input.Hold(key);
        Step();
        input.Release(key);
        Step();
    }

    // The script's queue as "number/user value Name(values)", emptied; only
    // the events of the part numbered when it is not 0.
    std::vector<std::string> TakeMessages(int number = 0)
    {
        std::vector<std::string> texts;
        auto& list = const_cast<partsengine::CGUIMessageList&>(Scene().GetMessagesConst());
        while (const partsengine::CGUIMessage* message = list.GetFront()) {
            if (number == 0 || message->GetSenderNumber() == number) {
                std::string text = std::to_string(message->GetSenderNumber()) + "/" +
                                   std::to_string(message->GetSenderUserValue()) + " " +
                                   inputtest::EventName(message->GetType()) + "(";
                for (std::size_t i = 0; i < message->GetValues().size(); ++i) {
                    const partsengine::CGUIMessageVariable& value = message->GetValues()[i];
                    const bool flag = value.GetKind() == partsengine::CGUIMessageVariable::kBool;
                    text += (i ? "," : "") + std::to_string(flag ? int(value.GetBool()) : value.GetInt());
                }
                texts.push_back(text + ")");
            }
            list.RemoveFront();
        }
        return texts;
    }

    CPartsFrameFixture frame;
    testsupport::CFakeInputEngine input{frame.MainSystem()};
};

// A look (four bytes a pixel) with the text written on it as the button
// writes it: each character's glyph from the text surfaces blended at the
// pen, the pen moved by the glyph's width (no spacing).
inline std::vector<std::uint8_t> WithText(std::vector<std::uint8_t> pixels, int width, int height,
                                          const std::string& text, const textsurface::CTextSurfaceProperty& font,
                                          int x, int y)
{
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    int pen = x;
    for (char c : text) {
        ISurface* glyph = manager->GetTextSurface(font, std::string(1, c));
        if (!glyph)
            continue;
        for (int gy = 0; gy < glyph->GetHeight(); ++gy)
            for (int gx = 0; gx < glyph->GetWidth(); ++gx) {
                const int px = pen + gx, py = y + gy;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const std::uint8_t* g = glyph->GetPixelAddress(gx, gy);
                const int a = glyph->HasAlpha() ? g[3] : 255;
                std::uint8_t* d = &pixels[(std::size_t(py) * width + px) * 4];
                // The pixel operations' blend: d + ((a x (s - d)) >> 8).
                for (int i = 0; i < 3; ++i)
                    d[i] = std::uint8_t(d[i] + ((a * (g[i] - d[i])) >> 8));
            }
        pen += glyph->GetWidth();
        glyph->Release();
    }
    return pixels;
}

// The frame as the window shows it, without the alpha the target keeps.
inline void SaveFramePng(testsupport::CTestSurface& shot, const std::string& name)
{
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            shot.GetPixelAddress(x, y)[3] = 255;
    testsupport::SaveSurfacePng(&shot, name);
}

// The frame drawn, kept as a PNG, and its pixels, four bytes each.
// The frame's size is the fixture's unless given.
inline std::vector<std::uint8_t> DrawFrame(CPartsFrameFixture& frame, const std::string& name, int width = kWidth,
                                           int height = kHeight)
{
    testsupport::CTestSurface shot(width, height);
    EXPECT_TRUE(frame.Draw(shot, 0xFF000000));
    SaveFramePng(shot, name);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        pixels.insert(pixels.end(), shot.GetPixelAddress(0, y), shot.GetPixelAddress(0, y) + width * 4);
    return pixels;
}

// The parts-state image loaded into the frame's engine through a script
// array, as the script's load does.
inline bool LoadPartsImage(CPartsFrameFixture& frame, const std::vector<std::uint8_t>& image)
{
    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
    tarnvm::IVMArray* array = machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    return partsengine::CompressPartsImage(image, array) && partsengine::LoadPartsState(frame.Engine(), array);
}

// A picture of one colour, four bytes a pixel.
inline std::vector<std::uint8_t> Solid(int width, int height, int r, int g, int b)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = std::uint8_t(r), pixels[i + 1] = std::uint8_t(g), pixels[i + 2] = std::uint8_t(b);
    return pixels;
}

// The pixels of the frame at (left, top) that differ by more than 1 in a
// channel from the expected picture.
inline int CountDiffering(testsupport::CTestSurface& shot, int left, int top, const std::vector<std::uint8_t>& expected,
                          int width, int height)
{
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = shot.GetPixelAddress(left + x, top + y);
            const std::uint8_t* e = &expected[(std::size_t(y) * width + x) * 4];
            for (int i = 0; i < 3; ++i) {
                if (std::abs(int(p[i]) - int(e[i])) > 1) {
                    // The first few are told, to find where a look went wrong.
                    if (differing < 4)
                        ADD_FAILURE() << "at " << x << "," << y << ": " << int(p[0]) << "," << int(p[1]) << ","
                                      << int(p[2]) << " for " << int(e[0]) << "," << int(e[1]) << "," << int(e[2]);
                    ++differing;
                    break;
                }
            }
        }
    return differing;
}

} // namespace buttontest
