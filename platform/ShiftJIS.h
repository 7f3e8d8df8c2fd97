#pragma once

// The one test of the whole program for where a two-byte character of code
// page 932 starts. It lives here, in the lowest layer, because the host
// font renderer walks engine text too; the path functions of
// foundation/common make it part of their interface. Every scan of engine
// text (paths, script strings, S_MOD formats, the ini and EX lexers, names,
// drawn text) steps over a lead byte and the byte after it as one character, so that a trail byte is never taken for '\',
// '.', a quote or a letter; scans call this function rather than keep a rule
// of their own. A lead byte that ends the text stands alone.

// 0x81..0x9F and 0xE0..0xFC start a two-byte character: all of code page
// 932, its user-defined and extended kanji (0xF0..0xFC) included.
constexpr bool IsShiftJISLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
