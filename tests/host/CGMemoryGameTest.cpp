// A game showing a new CG every frame, run by the optimised program beside
// the same game showing one: the resident memory each ends with.

#include "tests/host/MemoryGame.h"

#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "tools/cg/CGWriters.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The CG archive: `count` CGs "cg000", "cg001", ... of twelve pictures of
// sizes from 256 x 256 to 1280 x 720 in turn, each under names of its own.
std::string CGArchive(int count)
{
    struct SSize {
        int width, height;
    };
    static constexpr SSize kSizes[] = {{1920, 1080}, {400, 700}, {1280, 720}, {1024, 600}, {256, 256},
                                       {1600, 900}, {800, 600}, {320, 720}, {960, 540}, {512, 512},
                                       {1200, 400}, {700, 900}};
    CreateSurfaceFactory();
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const SSize& size : kSizes) {
        ISurface* picture = surfacefactory::CreateSurface(size.width, size.height, true, true);
        const int k = int(pictures.size());
        for (int y = 0; y < size.height; ++y) {
            std::uint8_t* row = picture->GetPixelAddress(0, y);
            for (int x = 0; x < size.width; ++x) {
                row[x * 4 + 0] = std::uint8_t(x + k);
                row[x * 4 + 1] = std::uint8_t(y * 3);
                row[x * 4 + 2] = std::uint8_t(k * 37);
                row[x * 4 + 3] = 255;
            }
        }
        pictures.push_back(cgtool::WriteQNT(picture));
        picture->Release();
    }
    DestroySurfaceFactory();
    std::vector<obkpack::SPackEntry> entries;
    for (int k = 0; k < count; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "cg%03d.qnt", k);
        entries.push_back({name, pictures[std::size_t(k) % pictures.size()]});
    }
    std::vector<std::uint8_t> archive;
    std::string error;
    EXPECT_TRUE(obkpack::BuildOBKImage(entries, {}, archive, error)) << error;
    return std::string(archive.begin(), archive.end());
}

// CGs from 600 archive entries, a new one each of 1,200 frames, beside the
// same game showing one CG all along: the CG cache keeps at most 128 MiB of
// them, and the game little more (it kept 250 to 261 MB more, pictures
// and textures freed that stayed in the C library's heap).
TEST(CGMemoryGame, ANewCGEveryFrameKeepsToTheCacheAndLittleMore)
{
    MEREL_SKIP_UNLESS_PLAYERS_ALLOCATOR();
    constexpr int kEntries = 600;
    const std::string archive = CGArchive(kEntries);
    const std::string setUp = R"( PUSH 10 S_PUSH "cg000" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
)";
    const std::string look = R"( PUSH 10 S_PUSH "cg%03d" PUSHLOCALPAGE PUSH 0 REF PUSH )" + std::to_string(kEntries) +
                             R"( MOD S_MOD 2 PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
)";
    const std::vector<std::int64_t> resident =
        hosttest::ResidentAtTheEnd({{hosttest::LookLoop(setUp, look, 2 * kEntries), {{"codeCG.obk", archive}}},
                                    {hosttest::LookLoop(setUp, "", 2 * kEntries), {{"codeCG.obk", archive}}}},
                                   {"a new CG every frame", "one CG"});
    ASSERT_EQ(resident.size(), 2u);
    ASSERT_GT(resident[1], 0);
    constexpr std::int64_t kCacheKilobytes = 128 * 1024;
    EXPECT_LT(resident[0], resident[1] + kCacheKilobytes + 56 * 1024)
        << "kilobytes, against the one CG's " << resident[1];
}

} // namespace
