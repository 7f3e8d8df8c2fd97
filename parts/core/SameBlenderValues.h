#pragma once

namespace partsengine {

class CPartsModelBlender;

// CPartsModelBlender::IsSameAs with the cameras left out, for a caller
// that compares them itself (a blender without its own camera reads the
// default one, which may change).
bool HaveSameBlenderValues(const CPartsModelBlender& a, const CPartsModelBlender& b);

} // namespace partsengine
