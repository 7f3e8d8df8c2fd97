#include "parts/core/Key.h"

#include "foundation/host/InputServices.h"

#include <cstdint>
#include <cstring>

namespace partsengine {

const std::array<int, CKey::kKeyCount>& CKey::GetWatchedCodes()
{
    static const std::array<int, kKeyCount> codes = [] {
        std::array<int, kKeyCount> list{};
        std::size_t n = 0;
        for (int code : {1, 2, 4, 8, 9, 13, 16, 17, 27})
            list[n++] = code;
        for (int code = 32; code <= 40; ++code)
            list[n++] = code;
        for (int code : {45, 46})
            list[n++] = code;
        for (int code = 48; code <= 57; ++code)
            list[n++] = code;
        for (int code = 65; code <= 90; ++code)
            list[n++] = code;
        for (int code = 96; code <= 107; ++code)
            list[n++] = code;
        for (int code = 109; code <= 120; ++code)
            list[n++] = code;
        return list;
    }();
    return codes;
}

namespace {

// Whether any key is down in either: eight keys a word.
bool AnyDown(const CKey::SDowns& a, const CKey::SDowns& b)
{
    static_assert(CKey::kKeyCount % sizeof(std::uint64_t) == 0);
    for (std::size_t i = 0; i < a.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t wordA = 0;
        std::uint64_t wordB = 0;
        std::memcpy(&wordA, a.data() + i, sizeof wordA);
        std::memcpy(&wordB, b.data() + i, sizeof wordB);
        if ((wordA | wordB) != 0)
            return true;
    }
    return false;
}

} // namespace

void CKey::ReadDowns(IKeyState* keys, SDowns& downs)
{
    downs.fill(false);
    if (keys)
        keys->ReadKeys(GetWatchedCodes().data(), kKeyCount, downs.data());
}

void CKey::Poll(const SDowns& downs, SPoll& poll)
{
    poll.pressed.clear();
    poll.released.clear();
    poll.held.clear();
    poll.pressedOrRepeated.clear();
    // Due when the clock reaches the threshold, so that the repeats come at
    // exactly 500 ms and every 80 ms when the frames divide those times.
    const bool repeat = m_clock >= m_threshold;
    if (repeat) {
        m_clock = 0;
        m_threshold = kRepeatInterval;
    }
    const auto& codes = GetWatchedCodes();
    // Most frames no key is down, nor was one: then nothing is pressed,
    // released or held, and the keys are not walked one by one.
    const bool touched = AnyDown(downs, m_down);
    for (int i = 0; touched && i < kKeyCount; ++i) {
        const int code = codes[i];
        const bool down = downs[i];
        const bool wasDown = m_down[i];
        m_down[i] = down;
        if (down && !wasDown)
            poll.pressed.push_back(code);
        else if (!down && wasDown)
            poll.released.push_back(code);
        if (!down)
            continue;
        poll.held.push_back(code);
        if (repeat || !wasDown)
            poll.pressedOrRepeated.push_back(code);
    }
    if (poll.held.empty() || !poll.pressed.empty()) {
        m_clock = 0;
        m_threshold = kFirstRepeatDelay;
    }
}

std::vector<int> CKey::ReleaseAll()
{
    std::vector<int> released;
    const auto& codes = GetWatchedCodes();
    for (int i = 0; i < kKeyCount; ++i) {
        if (m_down[i])
            released.push_back(codes[i]);
        m_down[i] = false;
    }
    return released;
}

void CKey::Reset()
{
    m_down.fill(false);
    m_clock = 0;
    m_threshold = kFirstRepeatDelay;
}

} // namespace partsengine
