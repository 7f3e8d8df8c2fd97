#include "data/obkfactory/OBKEntryName.h"

#include <gtest/gtest.h>

namespace {

using obkfactory::ConvertEntryKey;
using obkfactory::MakeEntryKey;
using obkfactory::NormalizeEntryName;

TEST(OBKEntryName, NormalisingDropsTheExtensionAndCaseAndTakesSlashesAsSeparators)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"CG\\Title.png", "cg\\title"},
        {"cg/title.qnt", "cg\\title"},
        {"CG\\TITLE", "cg\\title"},
        {"a.b.png", "a.b"},
        {".png", ""},
        // A dot in a folder name is not an extension, whichever slash.
        {"CG.old/Title", "cg.old\\title"},
        {"CG.old\\Title", "cg.old\\title"},
        // The second byte of a double-byte character stays as it is, even
        // when it looks like a letter, a slash or a backslash.
        {"\x83\x41/B.png", "\x83\x41\\b"},
        {"\x81/\x83\x5C.txt", "\x81/\x83\x5C"},
        {"\x83\x5C" "A", "\x83\x5C" "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeEntryName(c.name), c.expected) << c.name;
}

TEST(OBKEntryName, KeysTurnBackIntoNamesAndDifferFromThem)
{
    const std::string name = NormalizeEntryName("Sound\\BGM01.ogg");
    const std::string key = MakeEntryKey("Sound\\BGM01.ogg");
    EXPECT_NE(key, name);
    EXPECT_EQ(ConvertEntryKey(key), name);
    EXPECT_EQ(key.size(), name.size());
    EXPECT_EQ(key.find('\0'), std::string::npos);
}

} // namespace
