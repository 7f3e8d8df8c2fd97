#pragma once

#include "data/exfile/EXReaderCreators.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/graph/GraphImplement.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/sprites/Sprite.h"
#include "tests/images/cgmanager/CGManagerFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spritetest {

// Writes the lines as the node "part" and reads them into the sprite.
inline void ReadLines(partsengine::CSprite& sprite, const std::vector<std::string>& lines)
{
    std::string text = "part\n";
    for (const std::string& line : lines)
        text += "*\t" + line + "\r\n";
    IEXReader* ex = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    ASSERT_NE(ex, nullptr) << text;
    EXPECT_TRUE(sprite.ReadEX(0, ex->GetTree("part"), false));
    ex->Release();
}

inline std::vector<std::uint8_t> Saved(const partsengine::CSprite& sprite)
{
    fileimage::CFileImageMaker maker;
    sprite.Save(maker);
    return maker.GetImage();
}

// The blender of a part at (x, y), otherwise untouched.
inline partsengine::CPartsModelBlender PartBlenderAt(float x, float y)
{
    partsengine::SPartsModelValues values;
    values.x = x;
    values.y = y;
    partsengine::CPartsModelBlender blender;
    blender.ApplyModel(values);
    return blender;
}

// The CG manager on an archive of pattern CGs (name, width, height), each
// with its own seed, and the pixel operations the sprites draw with.
class CCGSpriteTest : public imagetest::CGManagerTest {
protected:
    void StartWith(const std::vector<std::pair<std::string, std::pair<int, int>>>& cgs)
    {
        CreateGraphImplement();
        partsengine::SetDefaultProjection(640, 480);
        std::vector<std::pair<std::string, cgtool::Bytes>> entries;
        int seed = 0;
        for (const auto& [name, size] : cgs) {
            ISurface* picture = imagetest::Pattern(size.first, size.second, true, true, seed++);
            entries.push_back({name, cgtool::WriteQNT(picture)});
            picture->Release();
        }
        Start(entries);
    }
    void TearDown() override
    {
        partsengine::SetDefaultProjection(0, 0);
        DestroyGraphImplement();
    }
};

} // namespace spritetest
