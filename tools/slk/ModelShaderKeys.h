#pragma once

#include <cstdint>
#include <set>

// The model family's variant keys the 3-D engine can ask for: what the
// archive must hold, and what the tests walk.
namespace slkpack {

struct SModelShaderKeys {
    std::set<std::uint32_t> vertex;
    std::set<std::uint32_t> pixel;
};

// Every key the switch set-up of a scene draw (any draw and render block,
// shader model 2 or 3, bump level 0 to 3, high level on and off, alpha test
// on and off) and of a shadow caster (plain, skinned, instanced, alpha
// tested) produces, found by running the set-up itself over every input
// that changes a switch.
SModelShaderKeys EnumerateModelShaderKeys();

} // namespace slkpack
