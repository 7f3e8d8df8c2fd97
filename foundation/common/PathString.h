#pragma once

#include "platform/ShiftJIS.h"

#include <string>
#include <string_view>

// Taking apart and assembling Windows path names held as code page 932
// bytes. Every search walks the path one character at a time, a lead byte
// and the byte after it being one character, so that a trail byte 0x5C is
// never taken for a '\' separator. '/' separates as '\' does, since the host
// cuts paths at both.

// The extension after the last '.' of the file name, lower-cased, without
// the dot; "" when the file name has no dot.
std::string GetFileExtension(std::string_view path);

// Up to and including the last '\' or '/'; "" when there is none. The
// functions below cut at either separator alike.
std::string GetDirectoryPath(std::string_view path);

// The directory part without its trailing '\'; "" when there is no '\'.
std::string GetDirectoryName(std::string_view path);

// After the last '\'; the whole path when there is none.
std::string GetFileName(std::string_view path);

// Without the last extension of the file name (from its last '.').
std::string RemoveExtension(std::string_view path);

// The path without its last extension followed by extension, which carries
// its own dot (".txt.ex").
std::string ChangeExtension(std::string_view path, std::string_view extension);

// Appends '\' unless the last character is a one-byte separator; "" gives "\".
std::string AddBackslash(std::string_view path);

// Drops the last character when it is a one-byte separator.
std::string RemoveBackslash(std::string_view path);

// 'A'..'Z' become 'a'..'z'; both bytes of a two-byte character are kept.
std::string ToLowerASCII(std::string_view text);

// True when a name taken from outside (an ini entry, a command-line value)
// stays inside the folder it is joined to: not empty, not rooted ("\x",
// "/x", "C:x") and without a ".." component, '\' and '/' both counting as
// separators since the host treats them alike.
bool IsPathInsideFolder(std::string_view name);
