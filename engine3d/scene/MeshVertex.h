#pragma once

#include <cstddef>
#include <cstdint>

namespace sealengine {

// One vertex of a model's shared vertex buffer, as the model shaders read
// it. Colours are 0xAARRGGBB words, which the shaders read as .bgra.
struct SMeshVertex {
    float position[3];
    float normal[3];
    // Zero unless a material of the model has a normal map.
    float tangent[3];
    std::uint32_t colour;
    // The corner's blend byte in the top byte when the model pairs
    // materials, else 0xFFFFFFFF.
    std::uint32_t blendColour;
    float uv0[2];
    float uv1[2];
    float uv2[2];
    // Palette slots of the bones that move the vertex, padded with 0.
    std::uint8_t blendIndices[4];
    // Their weights, padded with 0; (1, 0, 0, 0) for a vertex no bone moves.
    float blendWeights[4];
};

// The element codes the graph engine is told the vertex holds, in order.
inline constexpr int kMeshVertexElements[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline constexpr int kMeshVertexElementCount = 10;

static_assert(sizeof(SMeshVertex) == 88);
static_assert(offsetof(SMeshVertex, normal) == 12 && offsetof(SMeshVertex, tangent) == 24 &&
              offsetof(SMeshVertex, colour) == 36 && offsetof(SMeshVertex, blendColour) == 40 &&
              offsetof(SMeshVertex, uv0) == 44 && offsetof(SMeshVertex, uv1) == 52 &&
              offsetof(SMeshVertex, uv2) == 60 && offsetof(SMeshVertex, blendIndices) == 68 &&
              offsetof(SMeshVertex, blendWeights) == 72);

} // namespace sealengine
