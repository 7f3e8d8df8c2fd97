#pragma once

namespace zure {

// How far a fade of the type has come at t (0 to 1 of its time): 0 at or
// before the start, 1 at or after the end. Types 0 to 7; any other is
// linear.
float GetFadeCurve(int type, float t);

} // namespace zure
