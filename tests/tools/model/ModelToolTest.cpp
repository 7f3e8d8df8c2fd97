#include "engine3d/core/LightParamList.h"
#include "engine3d/core/ModelFormats.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/nutria/ZlibCodec.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<std::uint8_t> BytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ModelTool, AContainerHoldsTheFileAsOneStream)
{
    testsupport::CTempFolder folder;
    const std::string asset(5000, 'm');
    folder.WriteHostFile("hero.pol", asset);
    ASSERT_EQ(testsupport::RunTool("merel-model", {"zlb", folder.HostPath("hero.pol"), folder.HostPath("hero.zlb")}), 0);
    const std::vector<std::uint8_t> bytes = BytesOf(folder.ReadHostFile("hero.zlb"));
    ASSERT_GT(bytes.size(), 16u);
    std::int32_t words[3];
    std::memcpy(words, bytes.data() + 4, 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "ZLB");
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 5000);
    EXPECT_EQ(static_cast<std::size_t>(words[2]), bytes.size() - 16);
    std::vector<std::uint8_t> inflated;
    ASSERT_TRUE(InflateChecked(bytes.data() + 16, bytes.size() - 16, 5000, inflated));
    EXPECT_EQ(std::string(inflated.begin(), inflated.end()), asset);
}

TEST(ModelTool, ALightBlockTakesValuesByIndex)
{
    testsupport::CTempFolder folder;
    ASSERT_EQ(testsupport::RunTool("merel-model", {"litp", folder.HostPath("sun.litp"), "23=90", "0=0.5"}), 0);
    const std::vector<std::uint8_t> bytes = BytesOf(folder.ReadHostFile("sun.litp"));
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(sealengine::formats::kLitpBlockSize));
    fileimage::CFileImageAnalyser analyser(bytes.data(), bytes.data() + bytes.size());
    sealengine::CLightParamList block;
    ASSERT_TRUE(block.Read(analyser));
    EXPECT_EQ(block.Get(23), 90.0f);
    EXPECT_EQ(block.Get(0), 0.5f);
    EXPECT_EQ(block.Get(2), 0.22f);
    for (const char* bad : {"41=1", "x=1", "3=", "=2", "3=1.5q"})
        EXPECT_EQ(testsupport::RunTool("merel-model", {"litp", folder.HostPath("bad.litp"), bad}, "", "/dev/null"), 1)
            << bad;
    EXPECT_EQ(testsupport::RunTool("merel-model", {"zlb", folder.HostPath("missing"), folder.HostPath("out")}, "",
                                   "/dev/null"),
              1);
}

} // namespace
