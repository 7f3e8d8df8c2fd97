#pragma once

#include "images/apeg/ApegFrame.h"

#include <cstdint>
#include <map>

namespace apeg {

// Decoded pictures waiting to be shown, by presentation time.
using PictureQueue = std::map<std::int32_t, SApegFrame*>;

// Drops the pictures that time t has passed, keeping the latest one not
// after t at the front; when the picture after it is not yet displayable,
// the one before that stays too and is at the front.
void DropPastPictures(PictureQueue& queue, std::int32_t t);

} // namespace apeg
