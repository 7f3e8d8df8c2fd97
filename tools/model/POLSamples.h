#pragma once

#include "engine3d/core/POLWriter.h"

// Polygon models for tests, fuzz seeds and benchmarks, in the file's own
// units (inches).
namespace modeltool {

// Two materials (the second with the sub-materials "eye" and "mouth"), one
// object "mesh" of two faces over four weighted vertices, and two bones
// "(Root)" and "arm". Only what every version can hold: one UV set, opaque
// colours, no corner bytes.
sealengine::SPOLFile MakeSampleModel(std::int32_t version);

// The sample model whose first material draws with "body.png" and the
// light map "light.png", and whose sub-material "eye" has the normal map
// "normal.png": the images its folder must hold.
sealengine::SPOLFile MakeTexturedModel();

// count materials "atlas0", "atlas1", ... drawing with "atlas0.png",
// "atlas1.png", ..., and one object "o0", "o1", ... of one face for each,
// side by side; UV set 1 lies inside (0, 1) as the engine reads it (the
// file's v is the engine's less 1), so every mesh may draw from an atlas.
sealengine::SPOLFile MakeAtlasModel(int count);

// A flat ground of columns x rows squares (two faces each) in the x-z
// plane, one unit a square, facing up; one material, no bones.
sealengine::SPOLFile MakeGroundModel(int columns, int rows);

// One face over three new vertices of the object; the normals face up.
void AddFace(sealengine::SPOLFileObject& object, const math3d::S3D& a, const math3d::S3D& b, const math3d::S3D& c);

} // namespace modeltool
