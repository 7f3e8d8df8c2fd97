#include "platform/FileDialog.h"

#include <gtest/gtest.h>

namespace {

using platform::FindMatchingFilter;
using platform::SFileFilter;

TEST(FileDialog, TheFilterReadBackIsTheFirstWhosePatternMatchesTheChosenName)
{
    const std::vector<SFileFilter> filters{{"Bitmap", "*.bmp"}, {"Pictures", "*.png;*.JPG;*.bmp"}, {"All", "*"}};
    const struct {
        const char* path;
        int index;
    } kCases[] = {
        {"C:\\shots\\a.bmp", 1},
        {"C:\\shots\\a.BMP", 1},         // ASCII case is ignored
        {"C:\\shots\\a.jpg", 2},         // a later pattern of the second filter
        {"C:\\shots.bmp\\a.txt", 3},     // only the name counts
        {"\x89\xe6\x91\x9c.png", 2},     // "画像.png"
        {"\x95\x5c.png", 2},             // "表.png": the trail byte 0x5C is no separator
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FindMatchingFilter(filters, c.path), c.index) << c.path;
    EXPECT_EQ(FindMatchingFilter({{"Bitmap", "*.bmp"}}, "a.txt"), 0);
    EXPECT_EQ(FindMatchingFilter({}, "a.txt"), 0);
    EXPECT_EQ(FindMatchingFilter({{"Odd", ";;"}}, "a.txt"), 0) << "empty patterns match nothing";
}

} // namespace
