/*
 * Fixes the numbers that window messages travel as, and the packing of two 16-bit words into their
 * parameters, so that whoever posts a message and the window procedure that takes it agree. An
 * SMessage carries the target, the number and two parameters; a sender packs with MakeWParam or
 * MakeLParam, and a receiver unpacks with LoWord and HiWord or, for signed coordinates,
 * XFromLParam and YFromLParam. Nothing here holds state, and the constants can serve as case
 * labels. The values follow Win32 except for FullScreenRefused, so changing one breaks procedures
 * written for those numbers.
 */
#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>

// The message vocabulary of our window stand-in: the numbers, word layouts
// and virtual-key codes the engine's window procedures were written for.
namespace platform {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct SMessage {
    WindowHandle window = nullptr;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Bits above the low 32 are ignored by both halves: 0x00780001 gives 1 here and 0x78 (120) from
// HiWord.
constexpr std::uint16_t LoWord(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HiWord(std::uintptr_t value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }
// The high half is widened before the shift; as a plain uint16_t it would promote to int, and a
// value of 0x8000 or more would not fit after moving 16 bits up.
constexpr WParam MakeWParam(std::uint16_t low, std::uint16_t high) { return static_cast<WParam>(low) | (static_cast<WParam>(high) << 16); }
constexpr LParam MakeLParam(std::uint16_t low, std::uint16_t high)
{
    // Joining as unsigned 32 bits keeps the upper half of a 64-bit LParam zero. For x = -2, y = 5
    // the words are 0xFFFE and 5, the result is 0x0005FFFE, and XFromLParam gives -2 again.
    return static_cast<LParam>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}
// Signed client coordinates packed in a message's low and high words.
constexpr int XFromLParam(LParam value) { return static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(value))); }
// The int16_t cast restores the sign: a high word of 0xFFFD is -3, above the window's top, where
// HiWord alone would give 65533.
constexpr int YFromLParam(LParam value) { return static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(value))); }

namespace wm {
constexpr std::uint32_t Create = 0x0001;
constexpr std::uint32_t Destroy = 0x0002;
constexpr std::uint32_t Size = 0x0005;
constexpr std::uint32_t Activate = 0x0006;
constexpr std::uint32_t Paint = 0x000F;
constexpr std::uint32_t Close = 0x0010;
constexpr std::uint32_t Quit = 0x0012;
// The system ends the program (SIGINT, SIGTERM, SIGHUP): wParam 1.
constexpr std::uint32_t EndSession = 0x0016;
constexpr std::uint32_t GetMinMaxInfo = 0x0024;
constexpr std::uint32_t NcCreate = 0x0081;
constexpr std::uint32_t NcDestroy = 0x0082;
constexpr std::uint32_t NcMouseMove = 0x00A0;
constexpr std::uint32_t NcLButtonDown = 0x00A1;
constexpr std::uint32_t NcLButtonUp = 0x00A2;
constexpr std::uint32_t KeyDown = 0x0100;
constexpr std::uint32_t KeyUp = 0x0101;
constexpr std::uint32_t Char = 0x0102;
// In Win32 a key pressed while Alt is held comes as this message instead of KeyDown, so a
// procedure that handles KeyDown alone misses it.
constexpr std::uint32_t SysKeyDown = 0x0104;
constexpr std::uint32_t SysKeyUp = 0x0105;
constexpr std::uint32_t ImeStartComposition = 0x010D;
constexpr std::uint32_t ImeEndComposition = 0x010E;
constexpr std::uint32_t ImeComposition = 0x010F;
constexpr std::uint32_t Command = 0x0111;
constexpr std::uint32_t SysCommand = 0x0112;
constexpr std::uint32_t Timer = 0x0113;
constexpr std::uint32_t HScroll = 0x0114;
constexpr std::uint32_t VScroll = 0x0115;
constexpr std::uint32_t MenuSelect = 0x011F;
constexpr std::uint32_t MouseMove = 0x0200;
constexpr std::uint32_t LButtonDown = 0x0201;
constexpr std::uint32_t LButtonUp = 0x0202;
constexpr std::uint32_t LButtonDblClk = 0x0203;
constexpr std::uint32_t RButtonDown = 0x0204;
constexpr std::uint32_t RButtonUp = 0x0205;
constexpr std::uint32_t MButtonDown = 0x0207;
constexpr std::uint32_t MButtonUp = 0x0208;
// In Win32 the high word of wParam is the signed wheel movement; HiWord returns it unsigned, so
// one notch back reads 0xFF88 and needs an int16_t cast to become -120.
constexpr std::uint32_t MouseWheel = 0x020A;
constexpr std::uint32_t Sizing = 0x0214;
constexpr std::uint32_t DropFiles = 0x0233;
// Ours: the window manager gave no answer in time to the window's request
// for full screen (platform/Window.h, SetWindowFullScreen).
constexpr std::uint32_t FullScreenRefused = 0x03F0;
// Win32 leaves the numbers from here up to the program; FullScreenRefused lies below, so it cannot
// collide with User + n.
constexpr std::uint32_t User = 0x0400;
} // namespace wm

// WM_SIZE kinds, WM_ACTIVATE states and system commands.
constexpr WParam kSizeRestored = 0;
constexpr WParam kSizeMinimized = 1;
// These are 16 bits wide because WM_ACTIVATE keeps its state in the low word of wParam; compare
// them with LoWord(wParam).
constexpr std::uint16_t kWaInactive = 0;
constexpr std::uint16_t kWaActive = 1;
constexpr std::uint16_t kWaClickActive = 2;
constexpr WParam kScClose = 0xF060;
constexpr WParam kScMinimize = 0xF020;
constexpr WParam kScMaximize = 0xF030;
constexpr WParam kScRestore = 0xF120;
// The keyboard opens a menu: lParam ' ' for the system menu (Alt+Space),
// 0 for the menu bar (F10).
constexpr WParam kScKeyMenu = 0xF100;
constexpr WParam kScScreenSave = 0xF140;
constexpr WParam kScMonitorPower = 0xF170;

// Key-message lParam bit: Alt was held.
constexpr std::uint32_t kKeyAltDown = 1u << 29;

// Mouse-message key flags.
constexpr WParam kMkLButton = 0x0001;
// Each flag is its own bit, so they combine and must be tested with &: left button plus Control is
// 0x0009.
constexpr WParam kMkRButton = 0x0002;
constexpr WParam kMkShift = 0x0004;
constexpr WParam kMkControl = 0x0008;
constexpr WParam kMkMButton = 0x0010;

// One wheel notch.
constexpr int kWheelDelta = 120;

namespace vk {
constexpr std::uint8_t LButton = 0x01;
constexpr std::uint8_t RButton = 0x02;
constexpr std::uint8_t MButton = 0x04;
constexpr std::uint8_t Back = 0x08;
constexpr std::uint8_t Tab = 0x09;
constexpr std::uint8_t Return = 0x0D;
constexpr std::uint8_t Shift = 0x10;
constexpr std::uint8_t Control = 0x11;
constexpr std::uint8_t Menu = 0x12; // Alt
constexpr std::uint8_t Pause = 0x13;
constexpr std::uint8_t Capital = 0x14;
constexpr std::uint8_t Escape = 0x1B;
constexpr std::uint8_t Space = 0x20;
constexpr std::uint8_t Prior = 0x21;
constexpr std::uint8_t Next = 0x22;
constexpr std::uint8_t End = 0x23;
constexpr std::uint8_t Home = 0x24;
constexpr std::uint8_t Left = 0x25;
constexpr std::uint8_t Up = 0x26;
constexpr std::uint8_t Right = 0x27;
constexpr std::uint8_t Down = 0x28;
constexpr std::uint8_t Snapshot = 0x2C;
constexpr std::uint8_t Insert = 0x2D;
constexpr std::uint8_t Delete = 0x2E;
// The digits follow one another, so digit n is Numpad0 + n, up to 0x69 just before Multiply.
constexpr std::uint8_t Numpad0 = 0x60;
constexpr std::uint8_t Multiply = 0x6A;
constexpr std::uint8_t Add = 0x6B;
constexpr std::uint8_t Subtract = 0x6D;
constexpr std::uint8_t Decimal = 0x6E;
constexpr std::uint8_t Divide = 0x6F;
constexpr std::uint8_t F1 = 0x70;
constexpr std::uint8_t F4 = 0x73;
constexpr std::uint8_t F10 = 0x79;
constexpr std::uint8_t F11 = 0x7A;
constexpr std::uint8_t NumLock = 0x90;
constexpr std::uint8_t Scroll = 0x91;
// The sided codes are separate from Shift, Control and Menu, so a test for one does not cover the
// other.
constexpr std::uint8_t LShift = 0xA0;
constexpr std::uint8_t RShift = 0xA1;
constexpr std::uint8_t LControl = 0xA2;
constexpr std::uint8_t RControl = 0xA3;
constexpr std::uint8_t LMenu = 0xA4;
constexpr std::uint8_t RMenu = 0xA5;
} // namespace vk

} // namespace platform
