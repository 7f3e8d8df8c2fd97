#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Find(const platform::CResourceName& name, const platform::CResourceName& type)
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!platform::FindResource(name, type, data, size))
        return "<none>";
    return std::string(reinterpret_cast<const char*>(data), size);
}

TEST(Resources, EmbeddedFileIsFoundByNameAndType)
{
    // Compiled in by the build from tests/support/ResourceFixture.bin.
    EXPECT_EQ(Find(7, "BIN"), std::string("resource bytes\n\0 after a NUL", 28));
    EXPECT_EQ(Find(7, "bin"), Find(7, "BIN")) << "type texts ignore case";
    EXPECT_EQ(Find(8, "BIN"), "<none>");
    EXPECT_EQ(Find(7, "SLK"), "<none>");
    EXPECT_EQ(Find("7", "BIN"), "<none>") << "a text never equals a number";
}

TEST(Resources, FirstRegistrationOfANameStays)
{
    // The registry lives as long as the process: each run of this test
    // takes a type nobody has registered yet, so a repeated run starts fresh.
    static int runs = 0;
    const int type = 131 + 1000 * runs++;
    static const char first[] = "one";
    static const char second[] = "two";
    EXPECT_TRUE(platform::RegisterResource("Shader", type, first, 3));
    EXPECT_FALSE(platform::RegisterResource("SHADER", type, second, 3));
    EXPECT_EQ(Find("shader", type), "one");
}

} // namespace
