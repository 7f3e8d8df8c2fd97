#pragma once

#include <string_view>

// A time stamp of a file in local time. On failure every field is 0.
struct SFileTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int dayOfWeek = 0; // 0 is Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The time stamps of a regular file, to the second; false (all fields 0)
// when the file cannot be opened or the time cannot be had. Where the file
// system keeps no creation time, the last write time stands in for it.
bool GetFileCreationTime(std::string_view name, SFileTime& out);
bool GetFileLastAccessTime(std::string_view name, SFileTime& out);
bool GetFileLastWriteTime(std::string_view name, SFileTime& out);
