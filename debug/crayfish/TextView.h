#pragma once

#include "foundation/win32only/DIBSurface.h"
#include "foundation/win32only/Font.h"
#include "platform/WindowHandle.h"

#include <string>

namespace crayfish {

class CLogList;

// The log viewer's text area drawn off screen: a 32-bit bitmap of the
// client size, written in a fixed-pitch font 16 pixels high, black on
// white, 8 pixels for a one-byte character and 16 for a two-byte one,
// after a left margin of 4 pixels.
class CTextView {
public:
    static constexpr int kLineHeight = 16;
    static constexpr int kCharWidth = 8;
    static constexpr int kMargin = 4;

    // The face "ＭＳ ゴシック" at 16 pixels; false when no font results.
    bool CreateFont();
    // Drops the font and the bitmap.
    void Drop();
    // A new bitmap of the size for the window (null: the desktop); false,
    // with none, when it cannot be made.
    bool Resize(platform::WindowHandle window, int width, int height);
    // Fills the bitmap white and writes lineCount lines from firstLine (up
    // to the end of the log), scrolled horizontal characters to the left.
    void Draw(const CLogList& log, int horizontal, int firstLine, int lineCount);

    // Null without a bitmap.
    win32only::CDIBSurface* GetBitmap() { return m_bitmap.IsCreated() ? &m_bitmap : nullptr; }

private:
    // Stops at the bitmap's width.
    void DrawLine(platform::CDibSection& target, long long x, int y, const std::string& text, int width) const;

    win32only::CDIBSurface m_bitmap;
    win32only::CFont m_font;
};

} // namespace crayfish
