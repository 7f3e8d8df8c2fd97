#pragma once

#include "engine3d/core/BONFile.h"
#include "engine3d/core/POLWriter.h"
#include "tools/model/MotionFiles.h"
#include "tools/pack/OBKWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A textured, boned figure for the tests and benchmarks that draw a model
// from a game's "3D.obk" end to end, with the archive that holds it, made
// with the model, picture and archive tools' writers.
//
// The figure stands on a chain of three bones "hip", "waist" and "neck" up
// the y axis (0, 0.5 and 1 metres), weighted across each joint. Below the
// hip hang two textured panels side by side, "left(nolighting)" and
// "right(nolighting)", drawing with "left.png" and "right.png" (small
// pictures of four solid blocks each, so that the model build may put both
// on one atlas page); up the chain runs the vertex-coloured arm
// "arm(nolighting)", one solid colour a segment. Its definition scales it
// by kFigureScale and names the motion entry "bending" of the motion
// "bend", which turns the waist by 90 degrees about z from frame 0 to 30.
namespace testsupport::figure {

inline constexpr char kFigure[] = "chara\\figure";
// The figure with its POL file cut short.
inline constexpr char kBroken[] = "chara\\broken";
// The figure without its pictures.
inline constexpr char kBare[] = "chara\\bare";
inline constexpr char kBendMotion[] = "bend";
inline constexpr float kFigureScale = 2.0f;
inline constexpr int kBendFrames = 31;

// A picture as 0xAARRGGBB texels, rows from the top.
struct SPicture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels;
    std::uint32_t At(int x, int y) const { return texels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The colours the figure shows: the panels' blocks and the arm's segments,
// every channel byte of each a value that no other colour here uses.
const std::vector<SPicture>& FigurePictures();
const std::vector<std::uint32_t>& ArmColours();

// Positions in metres (the writers turn them into the file's inches).
sealengine::SPOLFile MakeFigureModel();
modeltool::SMOTFile MakeBendMotion();
// Physics off for the three bones.
sealengine::SBONFile MakeFigureBones();
// The definition text: the scale and the motion entry.
std::string FigureDefinition();

// The figure's entries under the model name, the pictures among them when
// pictures is true.
std::vector<obkpack::SPackEntry> FigureEntries(const std::string& model, bool pictures);

// A "3D.obk" image with kFigure, kBroken and kBare.
std::vector<std::uint8_t> MakeFigureArchive();

} // namespace testsupport::figure
