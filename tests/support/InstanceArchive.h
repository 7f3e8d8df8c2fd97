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

// A chain of three bones "bone0" to "bone2", one unit apart along y, with
// a BON file (bone 2 swings: mass 2, damping 0.25; one sphere of radius
// 0.1 on bone 1) and three motions: "walk" (31 frames, played by its
// entry "walking" from 0 to 30, looping 10 to 20), "turn" (6 frames, entry
// "turning" 0 to 5 without a loop range) and "short" (two bones, no entry).
inline constexpr char kWalker[] = "chara\\walker";
// A room of collision floor: the 4 x 4 ground at height 0 from (0, 0, 0)
// to (4, 0, 4), and beside it, sharing its edge x = 4, a raised step of
// 1 x 4 at height 0.5; every outer edge is a wall.
inline constexpr char kRoom[] = "stage\\room";

std::vector<std::uint8_t> MakeInstanceArchive();

} // namespace testsupport::instancearchive
