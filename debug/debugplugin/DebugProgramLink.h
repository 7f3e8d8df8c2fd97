#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>
#include <string_view>
#include <vector>

// What every debug plug-in does with its outside program: start it, send it
// records through the main window's link, and answer its requests with a
// payload in a named mapping. A program's window is its link number; 0 is
// no program.
namespace debugplugin {

// The program's number as its connect message carries it in lParam.
std::uint32_t ProgramFromLParam(platform::LParam lParam);

// Starts the program of that name in the game's "DP" folder with the main
// window's link number as its one argument ("%d"). The result is nobody's
// concern: the program counts only once it connects.
void StartDebugProgram(std::string_view programName);

// A record to the program, waited for; false when it did not arrive (no
// program, no main window or link).
bool SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);

// Forgets the program, then tells it that it is let go of (its goodbye,
// IDebugLink::SayGoodbye): forgotten first, as the program may send records
// of its own while the send waits.
void LetProgramGo(std::uint32_t& program, std::uint32_t disconnectMessage);

// The answer of a request: the payload, after its length as a 32-bit
// little-endian word, in a new mapping of that name, whose view is let go
// before the record is sent; the program reads the mapping while it
// handles the record, and the name is free again once the send returns.
// Dropped (false) without a program, for a payload whose length does not
// fit 32 bits, and while the name is held by anyone.
bool SendAnswer(std::uint32_t program, std::string_view mappingName, const std::vector<std::uint8_t>& payload,
                std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0);

} // namespace debugplugin
