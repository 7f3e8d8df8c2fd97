#pragma once

#include "images/apeg/ApegFrame.h"
#include "images/apeg/MotionKernels.h"

namespace apeg {

// Adds the prediction of the macroblock at luma (x, y) from one reference
// with vector (vx, vy) in half pixels to the residual the frame holds.
void PredictSingle(SApegFrame& frame, const SApegFrame& reference, int x, int y, int vx, int vy,
                   const SMotionKernels& kernels = VectorMotionKernels());

// Adds the average of the forward and backward predictions.
void PredictBidirectional(SApegFrame& frame, int x, int y, const SApegFrame& forward, int fvx, int fvy,
                          const SApegFrame& backward, int bvx, int bvy,
                          const SMotionKernels& kernels = VectorMotionKernels());

// The macroblock becomes a copy of the reference's samples at the same place.
void CopyMacroBlock(SApegFrame& frame, const SApegFrame& reference, int x, int y);

} // namespace apeg
