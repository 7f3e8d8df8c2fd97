/*
 * Groups repeated refusals into floods and logs a count for each flood of more than one. Tellers
 * add themselves to a shared list on construction and leave it on destruction; one mutex guards
 * that list and the counters of them all. Each path builds its line under the lock and writes it
 * after letting go.
 */
#include "foundation/debuglog/FloodTeller.h"

#include "foundation/debuglog/DebugLog.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace debuglog {

namespace {

// Every teller, so that the pump can end their floods; refusals may come
// from any thread, so one lock keeps the list and the counts.
std::mutex& Lock()
{
    // First used inside a teller's constructor, so this static and the list are complete before
    // any static teller is, and are destroyed after it.
    static std::mutex lock;
    return lock;
}

std::vector<CFloodTeller*>& Tellers()
{
    static std::vector<CFloodTeller*> tellers;
    return tellers;
}

} // namespace

CFloodTeller::CFloodTeller(std::string beforeCount, std::string afterCount)
    : m_beforeCount(std::move(beforeCount)), m_afterCount(std::move(afterCount))
{
    const std::lock_guard<std::mutex> hold(Lock());
    Tellers().push_back(this);
}

CFloodTeller::~CFloodTeller()
{
    std::string line;
    {
        const std::lock_guard<std::mutex> hold(Lock());
        line = TakeCountLine();
        std::vector<CFloodTeller*>& tellers = Tellers();
        tellers.erase(std::find(tellers.begin(), tellers.end(), this));
    }
    WriteLine(line);
}

bool CFloodTeller::Count()
{
    std::string ended;
    bool starts = false;
    {
        const std::lock_guard<std::mutex> hold(Lock());
        const Clock::time_point now = Clock::now();
        // Tested before m_last is overwritten, or the gap would be lost. After refusals at 0, 1
        // and 2 seconds, one at 8 finds a gap of 6: the count of 3 is told and a new flood starts.
        if (m_refused > 0 && now - m_last >= kQuiet)
            ended = TakeCountLine();
        m_last = now;
        starts = m_refused++ == 0;
    }
    WriteLine(ended);
    return starts;
}

void CFloodTeller::TellEndedFloods(Clock::time_point now)
{
    std::vector<std::string> lines;
    {
        const std::lock_guard<std::mutex> hold(Lock());
        for (CFloodTeller* teller : Tellers()) {
            if (teller->m_refused > 0 && now - teller->m_last >= kQuiet)
                lines.push_back(teller->TakeCountLine());
        }
    }
    for (const std::string& line : lines)
        WriteLine(line);
}

std::string CFloodTeller::TakeCountLine()
{
    // Resetting to 0 makes the next refusal a first one again. A count of 1 yields no line, as
    // Refuse has already told it.
    const std::size_t refused = std::exchange(m_refused, 0);
    return refused > 1 ? m_beforeCount + std::to_string(refused) + m_afterCount : std::string();
}

void CFloodTeller::WriteLine(const std::string& line)
{
    if (!line.empty())
        WriteDebugLogLine(line);
}

} // namespace debuglog
