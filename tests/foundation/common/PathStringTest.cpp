/*
 * Checks the path string helpers on text in Shift-JIS, where the second byte of a character can
 * equal '\' or a letter. One table of paths is run through the five splitting functions, so their
 * answers for the same path can be compared side by side. The later tests cover trailing
 * separators, extension changes, lower-casing, the lead-byte ranges that decide where a character
 * starts, and the rule for names that must stay below a folder.
 */
#include "foundation/common/PathString.h"

#include <gtest/gtest.h>

namespace {

// "\x95\x5C" (a kanji) and "\x83\x5C" (katakana so) end in the byte of '\'.
struct SPathCase {
    std::string path;
    // Expected in lower case and without its dot. A dot before the last separator does not count,
    // so "a.b\c" has none.
    const char* extension;
    const char* directoryPath;
    // The directory path less exactly one separator: "\\" as two backslashes leaves one, not an
    // empty text.
    const char* directoryName;
    const char* fileName;
    const char* withoutExtension;
};

const SPathCase kPaths[] = {
    {"Data\\Sound.DAT", "dat", "Data\\", "Data", "Sound.DAT", "Data\\Sound"},
    {"a.b\\c", "", "a.b\\", "a.b", "c", "a.b\\c"},
    {"name.", "", "", "", "name.", "name"},
    {"x.tar.gz", "gz", "", "", "x.tar.gz", "x.tar"},
    {"folder\\", "", "folder\\", "folder", "", "folder\\"},
    {"file.txt", "txt", "", "", "file.txt", "file"},
    {"", "", "", "", "", ""},
    {"a\\b\\c.Ex", "ex", "a\\b\\", "a\\b", "c.Ex", "a\\b\\c"},
    // '/' separates as the host's separator does.
    {"a/b.c/d", "", "a/b.c/", "a/b.c", "d", "a/b.c/d"},
    {"a\\b/c.D", "d", "a\\b/", "a\\b", "c.D", "a\\b/c"},
    {"\\\\", "", "\\\\", "\\", "", "\\\\"},
    // Trail bytes 0x5C are not separators.
    {"\x95\x5C.png", "png", "", "", "\x95\x5C.png", "\x95\x5C"},
    {"d\\\x83\x5C\x83\x5C.TXT", "txt", "d\\", "d", "\x83\x5C\x83\x5C.TXT", "d\\\x83\x5C\x83\x5C"},
    {"d\\\x95\x5C", "", "d\\", "d", "\x95\x5C", "d\\\x95\x5C"},
    {"e.\x95\x5C" "X", "\x95\x5C" "x", "", "", "e.\x95\x5C" "X", "e"},
    // Lead bytes run up to 0xFC: "\xFA\x5C" is one kanji, never a separator.
    {"d\\\xFA\x5C.Txt", "txt", "d\\", "d", "\xFA\x5C.Txt", "d\\\xFA\x5C"},
    {"\xF0\\x.y", "y", "", "", "\xF0\\x.y", "\xF0\\x"},
    {"\xFD\\x", "", "\xFD\\", "\xFD", "x", "\xFD\\x"},
    // A lone lead byte at the end swallows nothing beyond the string.
    {"a.b\\c\x95", "", "a.b\\", "a.b", "c\x95", "a.b\\c\x95"},
};

TEST(PathString, TakesPathsApartByCharacter)
{
    for (const auto& c : kPaths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
        EXPECT_EQ(GetDirectoryPath(c.path), c.directoryPath);
        EXPECT_EQ(GetDirectoryName(c.path), c.directoryName);
        EXPECT_EQ(GetFileName(c.path), c.fileName);
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension);
    }
}

// Adding does nothing when the last character is already a separator, '/' included; removing takes
// off one separator at most. The bytes 0xFC and 0xFD mark the edge: after 0xFC a '\' is a trail
// byte, so another is added, while after 0xFD it is a separator.
TEST(PathString, TrailingBackslash)
{
    struct SCase {
        std::string path;
        std::string added;
        std::string removed;
    };
    const SCase cases[] = {
        {"", "\\", ""},
        {"abc", "abc\\", "abc"},
        {"abc\\", "abc\\", "abc"},
        {"abc\\\\", "abc\\\\", "abc\\"},
        {"abc/", "abc/", "abc"},
        {"a\x95\x5C", "a\x95\x5C\\", "a\x95\x5C"},
        {"\x95\x5C\\", "\x95\x5C\\", "\x95\x5C"},
        {"\xFC\\", "\xFC\\\\", "\xFC\\"},
        {"\xFD\\", "\xFD\\", "\xFD"},
        {"a\x95", "a\x95\\", "a\x95"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AddBackslash(c.path), c.added);
        EXPECT_EQ(RemoveBackslash(c.path), c.removed);
    }
}

TEST(PathString, ChangeExtensionReplacesOnlyTheLast)
{
    // The new text replaces ".txt" as it stands, with its own dots: "dir.x\Scene" plus ".txt.ex".
    EXPECT_EQ(ChangeExtension("dir.x\\Scene.txt", ".txt.ex"), "dir.x\\Scene.txt.ex");
    EXPECT_EQ(ChangeExtension("dir.x\\Scene", ".ex"), "dir.x\\Scene.ex");
    EXPECT_EQ(ChangeExtension("a.b.c", ""), "a.b");
}

TEST(PathString, LowerCaseLeavesDoubleByteCharactersAlone)
{
    EXPECT_EQ(ToLowerASCII("AbC\\Z.PNG"), "abc\\z.png");
    EXPECT_EQ(ToLowerASCII("\x83\x41"), "\x83\x41");
    // 0x5A is 'Z' and the last byte is 'B', but both are trail bytes here; only the 'A' between
    // the two characters changes.
    EXPECT_EQ(ToLowerASCII("\xE0\x5A" "A\xFA" "B"), "\xE0\x5A" "a\xFA" "B");
    EXPECT_EQ(ToLowerASCII("\xFD" "B"), "\xFD" "b");
    EXPECT_EQ(ToLowerASCII("Q\x95"), "q\x95");
}

TEST(PathString, LeadBytes)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) {
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(IsShiftJISLeadByte(static_cast<unsigned char>(b)), lead) << b;
    }
}

TEST(PathString, NamesFromOutsideStayInsideTheirFolder)
{
    // Dots are harmless unless a whole path component is "..". In the last two names 0x5C is a
    // trail byte, so the dots belong to a longer component.
    for (const char* name : {"a.dll", "sub\\b.dll", "sub/b.inc", "..a", "a..", "a\\..b", "\x83\x5c..\\x", "\xFA\x5C..\\x"})
        EXPECT_TRUE(IsPathInsideFolder(name)) << name;
    // Refused are the empty name, a ".." component anywhere, a leading separator and a drive
    // prefix. "a\.." is refused although it would not climb above the folder.
    for (const char* name : {"", "..", "..\\a", "a\\..", "a/../../b", "\\a", "/etc/x", "C:x", "c:\\x"})
        EXPECT_FALSE(IsPathInsideFolder(name)) << name;
}

} // namespace
