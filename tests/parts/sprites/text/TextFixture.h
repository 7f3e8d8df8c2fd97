#pragma once

#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/sprites/text/TextSprite.h"

#include <gtest/gtest.h>

#include <string>

namespace texttest {

// The surface factory, the pixel operations, the text-surface manager with
// the system's faces (IPA fonts) and a 640 x 480 engine camera, as the
// running program has them.
class CTextSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        CreateTextSurfaceManager();
        AttachTextSurfaceRenderers();
        partsengine::SetDefaultProjection(640, 480);
    }
    void TearDown() override
    {
        partsengine::SetDefaultProjection(0, 0);
        DestroyTextSurfaceManager();
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }

    // A text sprite with the text, tags on or off, laid out at the view's
    // top left.
    static partsengine::CTextSprite* Laid(const std::string& text, bool tags = true)
    {
        auto* sprite = new partsengine::CTextSprite;
        sprite->SetTagProcessing(tags);
        sprite->SetText(text);
        Layout(*sprite);
        return sprite;
    }
    static void Layout(partsengine::CTextSprite& sprite)
    {
        partsengine::CPartsModelBlender blender;
        blender.ApplyModel(partsengine::SPartsModelValues());
        sprite.ApplyBlender(blender);
    }
};

// Where an engine sprite's top-left corner lands on the screen.
inline float ScreenLeft(const partsengine::CSpriteSurface& sprite) { return sprite.GetSprite()->projected[0].x; }
inline float ScreenTop(const partsengine::CSpriteSurface& sprite) { return sprite.GetSprite()->projected[0].y; }

} // namespace texttest
