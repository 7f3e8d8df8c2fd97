#pragma once

// Games run by the program players run, side by side, and the resident
// memory each ends with: a game that changes what it shows every frame
// against the same game holding still.

#include "foundation/common/AddressSanitizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

// Under the sanitizers the allocator is theirs, which keeps nothing freed
// the way the C library's does: a figure taken there says nothing of what
// players get. These games run in the optimised build (scripts/memory-check.sh).
#if defined(MEREL_ASAN)
#define MEREL_SKIP_UNLESS_PLAYERS_ALLOCATOR() \
    GTEST_SKIP() << "resident memory means something only in the optimised build: scripts/memory-check.sh"
#else
#define MEREL_SKIP_UNLESS_PLAYERS_ALLOCATOR() static_cast<void>(0)
#endif

// main's code: `setUp`, then `frames` frames each drawn after `look` and
// timed, then "looks took N ms" (the frames' time), "looks done" and a wait
// for the end. Local 0 counts the frames, local 1 holds when they started,
// local 2 when the frame did.
std::string LookLoop(const std::string& setUp, const std::string& look, int frames);

struct SMemoryGame {
    std::string code;
    // Further files of the game folder: name and bytes.
    std::vector<std::pair<std::string, std::string>> files;
    // Labels of further figures the game prints ("<label> N"), printed
    // with its memory.
    std::vector<std::string> figures = {};
};

// Runs the games at once, each until it has said "looks done", and gives
// the resident memory each holds then, in kilobytes (0 where it could not
// be read). The figures are printed under the names given, with the
// frames' times: their mean, median, 99th percentile and the worst.
std::vector<std::int64_t> ResidentAtTheEnd(const std::vector<SMemoryGame>& games,
                                           const std::vector<std::string>& names);

} // namespace hosttest
