#pragma once

#include "foundation/common/RefCounter.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"

#include <gtest/gtest.h>

namespace spritetest {

// The surface factory, the pixel operations and a 640 x 480 engine camera,
// as the running program has them.
class CSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        partsengine::SetDefaultProjection(640, 480);
    }
    void TearDown() override
    {
        partsengine::SetDefaultProjection(0, 0);
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }
};

// A blender with one part's values folded in.
inline partsengine::CPartsModelBlender BlenderOf(const partsengine::SPartsModelValues& values)
{
    partsengine::CPartsModelBlender blender;
    blender.ApplyModel(values);
    return blender;
}

// An alpha clipper whose picture the engine sprite shows.
class CClipperPart : public common::NotifyRefCounter<partsengine::IAlphaClipperPart> {
public:
    explicit CClipperPart(ririduri::CSprite* sprite) : m_sprite(sprite) {}
    ISurface* GetAlphaClipperSurface() override { return nullptr; }
    ririduri::CSprite* GetAlphaClipperSprite() override { return m_sprite; }

protected:
    void OnReferenceCountChanged(int) override {}

private:
    ririduri::CSprite* m_sprite;
};

} // namespace spritetest
