/*
 * Builds difference CGs, which hold the name of a base CG, a size, one flag per 16 x 16 tile and a
 * picture of their own, and checks what the manager composes from them. A flagged tile shows the
 * base and everything else shows the picture. The base is fetched by name through the manager, so
 * it may come from another source or be a difference CG itself. Base and picture are patterns of
 * different seeds, which lets a pixel be traced to its origin; damaged or inconsistent files must
 * give null.
 */
#include "foundation/nutria/ZlibCodec.h"
#include "images/cgmanager/DCFDecoder.h"
#include "tests/images/cgmanager/CGManagerFixture.h"

#include <cstring>

namespace {

using imagetest::Bytes;
using imagetest::CGManagerTest;

// The pixel at (x, y) came from the base (seed 1) or the picture (seed 2).
int SourceOf(ISurface* composed, ISurface* base, ISurface* picture, int x, int y)
{
    // All four bytes must match. The base is compared first, so a pixel equal in both counts as 1,
    // and 0 means that it came from neither.
    const std::uint8_t* p = composed->GetPixelAddress(x, y);
    if (std::memcmp(p, base->GetPixelAddress(x, y), 4) == 0)
        return 1;
    if (std::memcmp(p, picture->GetPixelAddress(x, y), 4) == 0)
        return 2;
    return 0;
}

TEST_F(CGManagerTest, DifferenceCGsTakeTheirFlaggedTilesFromTheBase)
{
    ISurface* base40 = imagetest::Pattern(40, 40, true, true, 1);
    ISurface* picture40 = imagetest::Pattern(40, 40, true, true, 2);
    ISurface* base16 = imagetest::Pattern(16, 16, true, true, 1);
    ISurface* picture16 = imagetest::Pattern(16, 16, true, true, 2);
    ISurface* picture15 = imagetest::Pattern(15, 16, true, true, 2);
    ISurface* base15 = imagetest::Pattern(15, 16, true, true, 1);
    // In 40 x 40 pixels only 2 x 2 whole tiles fit, hence four flags, stored row by row. The
    // strips from 32 to 39 on the right and at the bottom belong to no tile and come from the
    // picture.
    const Bytes qnt40 = cgtool::WriteQNT(picture40);
    Start({
        {"base40.qnt", cgtool::WriteQNT(base40)},
        {"base16.qnt", cgtool::WriteQNT(base16)},
        {"base15.qnt", cgtool::WriteQNT(base15)},
        {"diag.dcf", cgtool::WriteDCF("base40", 40, 40, {1, 0, 0, 1}, qnt40)},
        {"none.dcf", cgtool::WriteDCF("base40", 40, 40, {0, 0, 0, 0}, qnt40)},
        {"one.dcf", cgtool::WriteDCF("base16", 16, 16, {1}, cgtool::WriteQNT(picture16))},
        {"narrow.dcf", cgtool::WriteDCF("base15", 15, 16, {}, cgtool::WriteQNT(picture15))},
        {"three.dcf", cgtool::WriteDCF("base40", 40, 40, {1, 0, 0}, qnt40)},
        {"unsized.dcf", cgtool::WriteDCF("base16", 40, 40, {1, 0, 0, 1}, qnt40)},
        {"orphan.dcf", cgtool::WriteDCF("nowhere", 40, 40, {1, 0, 0, 1}, qnt40)},
        // On a difference CG: tile (1, 0) from "diag" (the picture), the
        // rest from this one's picture, whose tile (0, 0) diag took from
        // base40.
        {"second.dcf", cgtool::WriteDCF("diag", 40, 40, {1, 1, 0, 0}, cgtool::WriteQNT(base40))},
        // A chain back to itself.
        {"loop.dcf", cgtool::WriteDCF("loop", 40, 40, {1, 1, 1, 1}, qnt40)},
        {"ping.dcf", cgtool::WriteDCF("pong", 40, 40, {1, 1, 1, 1}, qnt40)},
        {"pong.dcf", cgtool::WriteDCF("ping", 40, 40, {1, 1, 1, 1}, qnt40)},
    });

    ICGSurface* diag = Manager().GetCG("diag");
    ASSERT_NE(diag, nullptr);
    // Flags {1, 0, 0, 1} mark tiles (0, 0) and (1, 1). So (15, 15) and (31, 31) are from the base,
    // (16, 0) and (0, 16) from the picture, and (32, 0) and (20, 35) lie past the whole tiles.
    const struct {
        int x, y, source;
    } diagCases[] = {{0, 0, 1}, {15, 15, 1}, {16, 0, 2}, {0, 16, 2}, {31, 31, 1}, {32, 0, 2}, {39, 39, 2}, {20, 35, 2}};
    for (const auto& c : diagCases)
        EXPECT_EQ(SourceOf(diag, base40, picture40, c.x, c.y), c.source) << c.x << "," << c.y;

    // With no flag set the result is the picture alone; in "one" the single flagged tile covers
    // all 16 x 16 pixels, so nothing of its picture remains.
    ICGSurface* none = Manager().GetCG("none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(imagetest::FirstDifference(picture40, none), "");
    ICGSurface* one = Manager().GetCG("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(imagetest::FirstDifference(base16, one), "");

    ICGSurface* second = Manager().GetCG("second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SourceOf(second, base40, picture40, 20, 5), 2);
    EXPECT_EQ(SourceOf(second, base40, picture40, 5, 5), 1);
    EXPECT_EQ(SourceOf(second, base40, picture40, 5, 20), 1);

    // In turn: a width of 15 that holds no whole tile, three flags where four are needed, a 16 x
    // 16 base under a 40 x 40 picture, a base found nowhere, a CG based on itself, and two based
    // on each other. The last two must end in null rather than recurse without end.
    for (const char* failing : {"narrow", "three", "unsized", "orphan", "loop", "ping"})
        EXPECT_EQ(Manager().GetCG(failing), nullptr) << failing;

    for (ISurface* s : std::initializer_list<ISurface*>{diag, none, one, second, base40, picture40, base16, picture16,
                                                        picture15, base15})
        s->Release();
}

TEST_F(CGManagerTest, DamagedDifferenceCGsFail)
{
    ISurface* picture = imagetest::Pattern(16, 16);
    const Bytes good = cgtool::WriteDCF("base", 16, 16, {1}, cgtool::WriteQNT(picture));
    // The flag block starts after the 8-byte tag and size, the header and
    // the "dfdl" tag and size; its first 4 bytes are the inflated size.
    const std::size_t header = 8 + 20 + 4;
    // This comes to 40: the "dfdl" tag is at 32, followed by its size at 36.
    const std::size_t inflatedAt = header + 8;
    // Changes only the claimed inflated size and leaves the compressed flags as they were, so
    // claim and data disagree.
    auto withSize = [&](std::uint32_t size) {
        Bytes b = good;
        std::memcpy(b.data() + inflatedAt, &size, 4);
        return b;
    };
    // Byte 8 is the first of the header, right after the file's tag and size.
    Bytes version2 = good;
    version2[8] = 2;
    Bytes badTag = good;
    badTag[header] = 'x';
    const Bytes cut(good.begin(), good.end() - 1);
    // The entries have no extension, so the kind of file has to be recognised from its contents.
    Start({{"base.qnt", cgtool::WriteQNT(picture)},
           {"good", good},
           {"top bit", withSize(0x80000008u)},
           {"zero", withSize(0)},
           {"too big to inflate to", withSize(1u << 30)},
           {"longer than inflated", withSize(9)},
           {"version 2", version2},
           {"bad tag", badTag},
           {"cut", cut}});
    // The unchanged file must load, which ties each failure below to its one alteration.
    ICGSurface* cg = Manager().GetCG("good");
    EXPECT_NE(cg, nullptr);
    if (cg)
        cg->Release();
    for (const char* name : {"top bit", "zero", "too big to inflate to", "longer than inflated", "version 2",
                             "bad tag", "cut"})
        EXPECT_EQ(Manager().GetCG(name), nullptr) << name;
    picture->Release();
}

// The difference CG lies in a debug folder and its base in the archive, so the base is searched
// for across sources. One flag covers the whole picture, and the result must equal the base.
TEST_F(CGManagerTest, LooseDifferenceCGsAreComposedToo)
{
    ISurface* base = imagetest::Pattern(16, 16, true, true, 1);
    ISurface* picture = imagetest::Pattern(16, 16, true, true, 2);
    WriteDebugFile("01_First", "diff.dcf", cgtool::WriteDCF("base", 16, 16, {1}, cgtool::WriteQNT(picture)));
    Start({{"base.qnt", cgtool::WriteQNT(base)}}, true);
    ICGSurface* cg = Manager().GetCG("diff");
    EXPECT_EQ(imagetest::FirstDifference(base, cg), "");
    if (cg)
        cg->Release();
    base->Release();
    picture->Release();
}

} // namespace
