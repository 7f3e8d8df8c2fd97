#pragma once

#include "foundation/common/ValueRecords.h"

namespace partsengine {

// How an area that is empty in one direction reads.
enum class EEmptyArea {
    // Unless both sides are above 0 the whole picture shows.
    kWholePicture,
    // Only when both sides are below 1 the whole picture shows; otherwise
    // an empty side stays empty.
    kWholeOnlyWhenBothEmpty,
};

// The part of a width x height picture an area shows: its place kept at 0
// or more and its size cut at the right and bottom edges (never below 0).
// Worked in 64 bits, so that no area from a script can overflow.
common::CRect CutArea(const common::CRect& area, int width, int height, EEmptyArea empty);

} // namespace partsengine
