#pragma once

#include <cstdint>
#include <vector>

// A game's "3D.obk" for the tests and benchmarks of 3-D instances, made
// with the model, picture and archive tools' writers.
namespace testsupport::instancearchive {

// The sample model with its three textures and a companion that scales it
// by 2 and moves it by (1, 2, 3).
inline constexpr char kHero[] = "chara\\hero";
// A flat 4 x 4 ground facing up in the x-z plane, from (0, 0, 0) to
// (4, 0, 4): its one mesh, "collision", is the model's ground grid and
// collision mesh.
inline constexpr char kGround[] = "stage\\ground";
// A LITP block with value 3 at 0.5 and value 40 at 7.
inline constexpr char kLight[] = "light\\day.litp";
// Two billboard pictures, fire.png and fire[1].png.
inline constexpr char kBillboard[] = "bb\\fire";
// An effect of one object of size 0.5 with position keys (1, 2, 3) and
// (-1, 0, 4).
inline constexpr char kSparkEffect[] = "fx\\spark";

std::vector<std::uint8_t> MakeInstanceArchive();

} // namespace testsupport::instancearchive
