#pragma once

#include "images/apeg/ApegFrame.h"
#include "images/apeg/MotionKernels.h"

namespace apeg {

// A macroblock's six residual blocks: Y0, Y1, Y2, Y3, Cb, Cr.
using MacroBlockResidual = std::int16_t[6][64];

// The macroblock at luma (x, y) becomes the residual plus the prediction
// from one reference with vector (vx, vy) in half pixels.
void PredictSingle(SApegFrame& frame, const MacroBlockResidual& residual, const SApegFrame& reference, int x, int y,
                   int vx, int vy, const SMotionKernels& kernels);
// The same with the average of the forward and backward predictions.
void PredictBidirectional(SApegFrame& frame, const MacroBlockResidual& residual, int x, int y,
                          const SApegFrame& forward, int fvx, int fvy, const SApegFrame& backward, int bvx, int bvy,
                          const SMotionKernels& kernels);

// The forms above with the residual the frame holds at the macroblock.
void PredictSingle(SApegFrame& frame, const SApegFrame& reference, int x, int y, int vx, int vy,
                   const SMotionKernels& kernels = FastestMotionKernels());
void PredictBidirectional(SApegFrame& frame, int x, int y, const SApegFrame& forward, int fvx, int fvy,
                          const SApegFrame& backward, int bvx, int bvy,
                          const SMotionKernels& kernels = FastestMotionKernels());

// The macroblock becomes a copy of the reference's samples at the same place.
void CopyMacroBlock(SApegFrame& frame, const SApegFrame& reference, int x, int y);

} // namespace apeg
