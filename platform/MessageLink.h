#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

// The message link between this program and the debugger programs: window
// messages between processes. A window's link number is its process id; its
// endpoint is a Unix sequenced-packet socket in a folder only this user may
// enter, and only peers running as this user are served or sent to. A record
// carries a message, wParam and lParam of 32 bits each. A sent record waits
// for the receiving procedure's result, a posted one does not; a sender that
// waits serves the records arriving at its own endpoint meanwhile, so that
// two programs can send to each other without a deadlock.
//
// A sender never waits on a peer for good: a program that stops reading
// (stopped in its own debugger, hung) must not stop this one. A peer that
// has not answered within the link's wait (kSendWait unless the link was
// made with another) is dropped: sends to it fail at once, as they do for
// a program that has ended, until it shows life again by answering the
// record it was dropped on, or ends. The wait is the peer's, not each
// send's: a send to a peer made while a send to it waits (from a record
// served meanwhile, such as the peer's next request) waits only for what
// is left of the first one's, so that a peer that keeps asking but never
// reads costs one wait in all and is dropped once. An answer that came is
// taken before a wait is given up, also when serving kept the sender past
// it (a send to another peer that did not answer): only the peer that did
// not answer is dropped. Records sent together share one wait.
//
// Serving while waiting nests: a record served may send, and wait, in turn.
// The whole nest costs one wait: a send made while another waits waits no
// longer than that one (its peer dropped when it has not answered by then,
// as after any wait), a few levels down no further records are taken
// until the nest unwinds, and one Serve takes no further records once it
// has spent a wait, so that peers that keep pointing us at programs that
// never answer cannot hold the caller for long.
namespace platform {

class CMessageLink {
public:
    struct SRecord {
        std::uint32_t message = 0;
        std::uint32_t wParam = 0;
        std::uint32_t lParam = 0;
    };
    // Handles one arriving record; a sent record gets the result back.
    using Procedure = std::function<std::int32_t(const SRecord& record)>;

    static constexpr std::chrono::milliseconds kSendWait{2000};
    // What one Serve spends on records, the first taken whatever it costs:
    // records are served between a game's frames, and what they cost (a
    // text of megabytes copied, a file read again) is not to hold a frame
    // back, however many come at once.
    static constexpr std::chrono::milliseconds kServeBudget{8};

    explicit CMessageLink(std::chrono::milliseconds sendWait = kSendWait) : m_sendWait(sendWait) {}
    ~CMessageLink();
    CMessageLink(const CMessageLink&) = delete;
    CMessageLink& operator=(const CMessageLink&) = delete;

    // Closes what was open, then opens this process's endpoint under the
    // number. False when the folder or the socket cannot be had, or the
    // number's endpoint is held by a running program.
    bool Open(std::uint32_t number, Procedure procedure);
    // Records that had come and go with the endpoint untaken: how many
    // from each sending program (its process).
    struct SUntaken {
        pid_t program = 0;
        int records = 0;
    };
    // Removes the endpoint, senders waiting for us fail. The dropped peers
    // stay dropped: what is still sent to them after (a goodbye) fails at
    // once while they have not answered. The records that had come and
    // were not taken, by program in the order of their first.
    std::vector<SUntaken> Close();
    bool IsOpen() const { return m_listener >= 0; }

    // Hands the records that have arrived to the procedure, never waiting
    // for one: a connection whose record is not there yet stays pending for
    // a later call. Each call takes a bounded number of connections, and
    // records for no longer than kServeBudget, so that peers connecting
    // without end, or records that cost much, cannot hold the caller. The
    // budget is the pass's: the serves made inside a send's wait share it
    // with the call that made the send, and once it is spent take only
    // records sent (their senders wait, maybe on us), leaving posted ones
    // to the next call.
    // When too many connections wait for their record, the oldest of those
    // is dropped; a record that has come is never dropped for that: while
    // every pending connection has one, new connections wait with the
    // listener, in their order, for a later call.
    // The records left wait for a later call: those that arrive once the
    // call has spent its budget, or the wait it serves in has run out, and
    // all while the waits nest too deep. The number handled.
    int Serve();

    // To the endpoint of another link number. False at once when there is no
    // such endpoint, it is not this user's, it takes no more connections
    // (some hundred and fifty wait to be taken at most) or its peer was
    // dropped; false when the receiver goes before it answers
    // or does not answer within the wait, which drops it; false when a send
    // made while it waited dropped it.
    bool Send(std::uint32_t target, const SRecord& record, std::int32_t& result);
    bool Post(std::uint32_t target, const SRecord& record);
    // Whether the last Send that returned dropped its peer by it (a send
    // that failed because one made while it waited dropped the peer did
    // not).
    bool LastSendDropped() const { return m_lastSendDropped; }

    // One of the records sent together, and what became of it.
    struct SSend {
        enum class EOutcome {
            Answered,
            // No answer: as Send fails.
            Failed,
            // Not answered within the wait, and so dropped by this send.
            Dropped,
        };
        std::uint32_t target = 0;
        SRecord record;
        std::int32_t result = 0;
        EOutcome outcome = EOutcome::Failed;
    };
    // Sends each record, all of them first, and then waits for their
    // answers together, each as Send waits: a full wait from now shared
    // by all, so that receivers that do not answer cost one wait in all,
    // not one each; made while another send waits, no longer than that
    // one's.
    void SendTogether(std::span<SSend> sends);

    // A descriptor that is readable while Serve has something to do: a
    // new connection or a pending one's record (-1 while closed).
    int GetFd() const { return m_ready; }

private:
    // Up to the pending limit, or past it by what may wait with the
    // listener while posted records are left pending.
    void AcceptConnections(bool pastPosted);
    // Whether a connection may be taken: at the pending limit only while
    // one waits and a pending one whose record has not come can give way.
    bool MakeRoomForPending();
    // Takes pending connection i off the list; the caller closes it.
    int TakePending(std::size_t index);
    // One received request's record; false when it was refused.
    bool ServeRecord(int connection, const std::uint8_t* bytes, ssize_t size);
    // Whether the connection's record, looked at without taking it, is one
    // sent (1) or posted, or refused when taken (0); -1 while it has not
    // come.
    static int IsSentRecord(int connection);
    int Connect(std::uint32_t target);
    // Connects and writes one request; the connection, or -1.
    int WriteRequest(std::uint32_t target, std::uint32_t kind, const SRecord& record);
    // Waits for the answers of the sends waiting from that one on, serving
    // our own endpoint meanwhile; a send made meanwhile may drop a target.
    void WaitForAnswers(std::size_t first);
    // Reads the answer that came on the send's connection.
    void TakeAnswer(std::size_t waiting);
    // Ends the send's wait without an answer, its connection kept when its
    // target is dropped by it.
    void GiveUp(std::size_t waiting, SSend::EOutcome outcome);
    // The deadline of a send to the target: that of a send to it already
    // waiting, else the one given.
    std::chrono::steady_clock::time_point DeadlineFor(std::uint32_t target,
                                                      std::chrono::steady_clock::time_point fullWait) const;
    // A wait that ends at the time given, or with the waits it is nested
    // in, whichever comes first.
    std::chrono::steady_clock::time_point WithinOuterWaits(std::chrono::steady_clock::time_point end) const;
    // Whether the waits nest so deep that no further records are taken.
    bool IsNestedTooDeep() const;
    // A peer that did not answer in time, with the connection of the record
    // it did not answer: that turns readable once the peer answers after
    // all, or ends.
    struct SDroppedPeer {
        std::uint32_t number = 0;
        int connection = -1;
    };
    // True while the target is dropped; a dropped peer that has answered
    // since, or gone, is forgotten.
    bool IsStillDropped(std::uint32_t target);
    void Drop(std::uint32_t target, int connection);
    std::vector<SDroppedPeer>::iterator FindDropped(std::uint32_t target);
    // Forgets the dropped peer, closing its connection.
    void Forget(std::vector<SDroppedPeer>::iterator peer);

    std::chrono::milliseconds m_sendWait;
    int m_listener = -1;
    // An epoll set of the listener and the pending connections.
    int m_ready = -1;
    // Accepted connections whose record has not arrived, oldest first.
    std::vector<int> m_pending;
    // How many serves run, one inside the other, and when the outermost
    // one's budget ends; whether a serve inside it has left posted records
    // past that.
    int m_serving = 0;
    std::chrono::steady_clock::time_point m_passEnd;
    bool m_postponed = false;
    std::uint32_t m_number = 0;
    Procedure m_procedure;
    // Oldest first.
    std::vector<SDroppedPeer> m_dropped;
    // The sends waiting for an answer, outermost first; each call's are
    // taken off when it returns, and one that has its outcome is done
    // (connection -1) until then.
    struct SWaitingSend {
        SSend* send = nullptr;
        std::chrono::steady_clock::time_point deadline;
        int connection = -1;
    };
    std::vector<SWaitingSend> m_waiting;
    // How many calls wait for answers, one inside the other.
    int m_nesting = 0;
    bool m_lastSendDropped = false;
};

// The endpoint's path for a link number; "" when no private folder can be
// had or the path does not fit a socket address.
std::string GetLinkEndpointPath(std::uint32_t number);

// The two record layouts on the wire, for the link and its fuzz target:
// a request is kind (0 posted, 1 sent), message, wParam, lParam; an answer
// is the result. All little-endian 32-bit words.
constexpr std::size_t kLinkRequestSize = 16;
constexpr std::size_t kLinkAnswerSize = 4;
// False for any other size or kind.
bool ParseLinkRequest(const std::uint8_t* bytes, std::size_t size, CMessageLink::SRecord& record, bool& sent);

} // namespace platform
