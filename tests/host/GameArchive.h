#pragma once

// What host tests that read captured pixels share: an archive of the game
// packed by the test, and a printed pixel compared with a colour.

#include "tests/host/GameProcess.h"
#include "tests/host/TwoColourFlat.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

inline void PackArchive(CGameProcess& game, const std::string& file,
                        const std::vector<std::pair<std::string, flattool::Bytes>>& entries)
{
    std::vector<obkpack::SPackEntry> packed;
    for (const auto& [name, bytes] : entries)
        packed.push_back({name, {bytes.begin(), bytes.end()}});
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(obkpack::BuildOBKImage(packed, {}, archive, error)) << error;
    game.WriteGameFile(file, std::string(archive.begin(), archive.end()));
}

// A captured pixel (red, green, blue in memory order) printed under the
// label, within the tolerance of the colour.
inline void ExpectColour(const std::string& output, const std::string& label, const SRgb& colour,
                         int tolerance = 2)
{
    const std::int64_t pixel = PrintedNumber(output, label);
    const int r = int(pixel & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel >> 16 & 0xFF);
    EXPECT_LE(std::abs(r - colour.r), tolerance) << label << ": " << r << ", " << g << ", " << b << "\n" << output;
    EXPECT_LE(std::abs(g - colour.g), tolerance) << label << ": " << r << ", " << g << ", " << b;
    EXPECT_LE(std::abs(b - colour.b), tolerance) << label << ": " << r << ", " << g << ", " << b;
}

} // namespace hosttest
