/*
 * Provides a resettable millisecond clock, a list of objects released together at the end of a
 * run, and the version text.
 */
#include "host/mainsystem/MainSystemServices.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/storage/StorageFile.h"
#include "foundation/thread/MonotonicClock.h"

namespace mainsystem {

void CTimer::Reset()
{
    m_base = GetMonotonicTime();
}

std::uint32_t CTimer::GetTime()
{
    // Unsigned subtraction stays right across a wrap: base 0xFFFFFFF0 and time 0x10 give 32.
    return GetMonotonicTime() - m_base;
}

void CSetCallback::Add(IInterface* object)
{
    if (object)
        m_objects.push_back(object);
}

void CSetCallback::ReleaseAll()
{
    // By index: a finaliser may register another object while it runs.
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        m_objects[i]->Release();
    m_objects.clear();
}

std::string MakeVersionText(int gameVersion)
{
    std::string text;
    if (ReadStorageText("Version.txt", kMaxVersionFileBytes, text))
        return text;
    // 305 gives "3.05"; the two-digit padding keeps it apart from 350, "3.50".
    return FormatString("%d.%02d", gameVersion / 100, gameVersion % 100);
}

} // namespace mainsystem
