/*
 * Calls the clipboard library by function number, 0 to set text and 1 to get it, against the
 * headless clipboard.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "platform/Headless.h"
#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;

// "日本語のテキスト" in code page 932.
const std::string kClipboardJapanese = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67";

// Create and Destroy bound the component's life. A picture on the clipboard, or a call after
// Destroy, gives an empty text; an unknown function number gives an invalid result.
TEST(ClipboardLibrary, JapaneseTextGoesAndComesBackAndAPictureReadsAsNoText)
{
    platform::CHeadlessUi::Instance().Reset();
    ASSERT_TRUE(clipboard::CreateClipboard());
    CLibraryCaller caller(clipboard::ClipboardDispatch);
    EXPECT_EQ(caller.Call(0, {caller.String(kClipboardJapanese)}), Result::Void());
    EXPECT_EQ(caller.Call(1, {}), Result::Text(kClipboardJapanese));
    EXPECT_EQ(caller.Call(0, {caller.String("replaced")}), Result::Void());
    EXPECT_EQ(caller.Call(1, {}), Result::Text("replaced"));

    platform::CHeadlessUi::Instance().SetClipboardPicture();
    EXPECT_EQ(caller.Call(1, {}), Result::Text(""));
    EXPECT_EQ(caller.Call(2, {}), Result::Invalid());

    clipboard::DestroyClipboard();
    EXPECT_EQ(caller.Call(1, {}), Result::Text("")) << "outside the component's life";
}

} // namespace
