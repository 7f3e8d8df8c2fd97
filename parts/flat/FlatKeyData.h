#pragma once

#include "foundation/fileimage/FileImageAnalyser.h"

#include <cstdint>
#include <string>

namespace partsengine {

// The drawing values of one graphic key at one frame: complete, never
// blended with a neighbour. A layer keeps its keys by value (a long Flat
// holds hundreds of thousands); views hold the layer, so a key lives as
// long as anything looks at it.
class CFlatKeyDataGraphic {
public:
    // Resets to the defaults, then reads one record of the version's size.
    bool Read(fileimage::CFileImageAnalyser& reader, std::int32_t version);

    float positionX = 0.0f;
    float positionY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::int32_t areaX = 0;
    std::int32_t areaY = 0;
    std::int32_t areaWidth = 0;
    std::int32_t areaHeight = 0;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t originMode = 1;
    bool reverseTopBottom = false;
    bool reverseLeftRight = false;
    std::int32_t multiplyRed = 255;
    std::int32_t multiplyGreen = 255;
    std::int32_t multiplyBlue = 255;
    std::int32_t addRed = 0;
    std::int32_t addGreen = 0;
    std::int32_t addBlue = 0;
    std::int32_t drawFilter = 0;
    std::int32_t textureFilter = 1;
    std::int32_t alpha = 255;
};

// Starts the layer's sound at its frame; it carries nothing else.
class CFlatKeyDataSound {};

class CFlatKeyDataScript {
public:
    // Tagged records up to tag 0, from a key of jump -1, no stop, no text.
    bool Read(fileimage::CFileImageAnalyser& reader);

    std::int32_t jumpFrame = -1;
    bool stop = false;
    std::string text;
};

} // namespace partsengine
