#pragma once

#include "platform/Menu.h"

#include <cstdint>

namespace crayfish {

namespace command {
constexpr std::uint16_t SaveAs = 41001;
constexpr std::uint16_t Close = 41002;
constexpr std::uint16_t AutoScroll = 41003;
} // namespace command

// The log viewer window's menu bar: "ファイル(&F)" with saving and closing,
// "ウィンドウ(&W)" with auto scroll.
platform::MenuHandle LoadLogViewerMenu();

} // namespace crayfish
