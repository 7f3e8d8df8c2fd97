#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

// A refusal that others can make the game repeat without end (programs
// posting requests, a script or programs filling a queue) is told once for
// each flood of them: the first at once, with what it refused, and how many
// there were once they stop. A line for each would cost the game more than
// the refusals spare it, and bury the log.
//
// A flood is refusals less than five seconds apart: a game busy with what
// the flood costs it may take one request in seconds. It ends five seconds
// after its last refusal, and its count is told then by the main window's
// pump, which asks every teller (TellEndedFloods), or when its teller goes,
// at the latest. A flood of one refusal has nothing more to tell.
namespace debuglog {

class CFloodTeller {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kQuiet = std::chrono::seconds(5);

    // The count's line is its number between the two: "dpvariable: " and
    // " values to set were refused", say.
    CFloodTeller(std::string beforeCount, std::string afterCount);
    ~CFloodTeller();
    CFloodTeller(const CFloodTeller&) = delete;
    CFloodTeller& operator=(const CFloodTeller&) = delete;

    // One refusal: the line firstLine makes is told when it starts a flood,
    // and made only then.
    template <class MakeLine>
    void Refuse(MakeLine&& firstLine)
    {
        if (Count())
            WriteLine(std::forward<MakeLine>(firstLine)());
    }

    // Tells the count of every flood whose last refusal is kQuiet old by
    // then (a test may look ahead).
    static void TellEndedFloods(Clock::time_point now = Clock::now());

private:
    // Counts a refusal; true when it starts a flood (a flood before it that
    // had ended is told first).
    bool Count();
    // Lines are written with no lock held: the log's outputs may wait on a
    // program, and serve records meanwhile that are refused in turn.
    static void WriteLine(const std::string& line);
    // The line of the flood's count ("" when there is nothing to tell),
    // the flood forgotten; the caller holds the lock.
    std::string TakeCountLine();

    const std::string m_beforeCount;
    const std::string m_afterCount;
    std::size_t m_refused = 0;
    Clock::time_point m_last;
};

} // namespace debuglog
