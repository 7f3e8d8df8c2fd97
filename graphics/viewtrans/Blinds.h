#pragma once

#include "graphics/viewtrans/TransitionVertexBuffer.h"

namespace viewtrans {

// Blinds 16 pixels apart that close toward a moving front: blind k (0 to 14)
// starts at start + 16k and is 15 - k pixels wide; behind the last of them a
// leading quad covers everything from the edge up to the front. Columns run
// across the width, bands down the height.
enum class EBlindAxis { Columns, Bands };

inline constexpr int kBlindCount = 15;

// The position of blind 0 for the progress over `extent` pixels: a multiple
// of 16 less 224, so at progress 0 only the last blind (1 pixel) is inside.
int BlindStart(int extent, float progress);

// True when blind k of the axis starts inside the view.
bool BlindInView(EBlindAxis axis, int width, int height, int start, int k);

// Writes blind k as one quad of six vertices when it is in view.
SFlatVertex* WriteBlind(SFlatVertex* out, EBlindAxis axis, int width, int height, int start, int k);

// Writes the leading quad when the front has left the edge.
SFlatVertex* WriteLeadingBlind(SFlatVertex* out, EBlindAxis axis, int width, int height, int start);

// One family of blinds and its leading quad into a triangle list of
// `capacity` vertices, the rest parked.
void WriteBlinds(SFlatVertex* out, int capacity, EBlindAxis axis, int width, int height, float progress);

} // namespace viewtrans
