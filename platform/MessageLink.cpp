#include "platform/MessageLink.h"

#include "platform/PrivateFolder.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr std::uint32_t kPosted = 0;
constexpr std::uint32_t kSent = 1;
// What one Serve takes at most, and how many connections may wait for
// their record.
constexpr int kAcceptsPerServe = 16;
constexpr std::size_t kPendingLimit = 16;
// How often a wait looks for records sent while posted ones are left past
// the pass's budget.
constexpr std::chrono::milliseconds kPostponedLook{10};
// How many connections wait with the listener: past them a post or a send
// fails at once, as a full message queue refuses a post. A record may cost
// the game a copy of megabytes; programs that post without end are not to
// queue minutes of such work.
constexpr int kListenBacklog = 128;
// How many dropped peers are remembered; an older one is forgotten, and
// waited for once more should it still be sent to.
constexpr std::size_t kDroppedLimit = 16;
// How many waits may nest and still take records: a few, so that programs
// that send to each other while one waits are still served, but not so
// many that the nest holds the stack and a connection each.
constexpr int kServingNest = 4;

std::uint32_t ReadWord(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void WriteWord(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool MakeAddress(std::uint32_t number, sockaddr_un& address)
{
    const std::string path = GetLinkEndpointPath(number);
    if (path.empty())
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Only programs running as this user may talk to us, or be talked to:
// false for any other; the peer's process for those.
bool IsOwnUser(int socket, pid_t& process)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials ||
        credentials.uid != ::getuid())
        return false;
    process = credentials.pid;
    return true;
}

bool IsOwnUser(int socket)
{
    pid_t process = 0;
    return IsOwnUser(socket, process);
}

// Non-blocking, so that connecting never waits: a Unix socket connects at
// once, or fails at once when the listener has too many connections that
// it has not taken yet (EAGAIN).
int NewSocket()
{
    return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

bool SendAll(int socket, const std::uint8_t* bytes, std::size_t size)
{
    ssize_t sent;
    do {
        sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

// Whether the connection's record is there, left to be read.
bool HasRecord(int connection)
{
    std::uint8_t first;
    ssize_t peeked;
    do {
        peeked = ::recv(connection, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (peeked < 0 && errno == EINTR);
    return peeked > 0;
}

ssize_t ReceiveOne(int socket, std::uint8_t* bytes, std::size_t size)
{
    ssize_t received;
    do {
        received = ::recv(socket, bytes, size, 0);
    } while (received < 0 && errno == EINTR);
    return received;
}

} // namespace

std::string GetLinkEndpointPath(std::uint32_t number)
{
    const std::string folder = GetPrivateFolder("merel-link");
    if (folder.empty())
        return {};
    std::string path = folder + "/" + std::to_string(number);
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}

bool ParseLinkRequest(const std::uint8_t* bytes, std::size_t size, CMessageLink::SRecord& record, bool& sent)
{
    if (!bytes || size != kLinkRequestSize)
        return false;
    const std::uint32_t kind = ReadWord(bytes);
    if (kind != kPosted && kind != kSent)
        return false;
    sent = kind == kSent;
    record.message = ReadWord(bytes + 4);
    record.wParam = ReadWord(bytes + 8);
    record.lParam = ReadWord(bytes + 12);
    return true;
}

CMessageLink::~CMessageLink()
{
    Close();
    while (!m_dropped.empty())
        Forget(m_dropped.begin());
}

bool CMessageLink::Open(std::uint32_t number, Procedure procedure)
{
    Close();
    sockaddr_un address;
    if (!MakeAddress(number, address))
        return false;
    // An endpoint left by a program that ended is taken over; one that
    // still answers is not.
    struct stat st;
    if (::lstat(address.sun_path, &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return false;
        // One that takes no more connections still runs.
        const int probe = NewSocket();
        const bool alive = probe >= 0 && (::connect(probe, reinterpret_cast<const sockaddr*>(&address),
                                                    sizeof address) == 0 ||
                                          errno == EAGAIN);
        if (probe >= 0)
            ::close(probe);
        if (alive || ::unlink(address.sun_path) != 0)
            return false;
    }
    const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    const int ready = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.fd = listener;
    if (ready < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(listener, kListenBacklog) != 0 ||
        ::epoll_ctl(ready, EPOLL_CTL_ADD, listener, &watch) != 0) {
        if (ready >= 0)
            ::close(ready);
        ::close(listener);
        return false;
    }
    m_listener = listener;
    m_ready = ready;
    m_number = number;
    m_procedure = std::move(procedure);
    return true;
}

std::vector<CMessageLink::SUntaken> CMessageLink::Close()
{
    std::vector<SUntaken> untaken;
    if (m_listener < 0)
        return untaken;
    // Those waiting with the listener count as much as those taken from
    // it: each program is told of every record it posted in vain.
    for (;;) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0 && errno == EINTR)
            continue;
        if (connection < 0)
            break;
        m_pending.push_back(connection);
    }
    for (const int connection : m_pending) {
        pid_t process = 0;
        if (!HasRecord(connection) || !IsOwnUser(connection, process))
            continue;
        const auto program = std::find_if(untaken.begin(), untaken.end(),
                                          [&](const SUntaken& counted) { return counted.program == process; });
        if (program != untaken.end())
            ++program->records;
        else
            untaken.push_back({process, 1});
    }
    for (const int connection : m_pending)
        ::close(connection);
    m_pending.clear();
    ::close(m_ready);
    m_ready = -1;
    ::close(m_listener);
    m_listener = -1;
    sockaddr_un address;
    if (MakeAddress(m_number, address))
        ::unlink(address.sun_path);
    m_procedure = nullptr;
    return untaken;
}

void CMessageLink::AcceptConnections(bool pastPosted)
{
    for (int accepted = 0;
         accepted < kAcceptsPerServe && m_listener >= 0 &&
         (pastPosted ? m_pending.size() < kPendingLimit + static_cast<std::size_t>(kListenBacklog) : MakeRoomForPending());
         ++accepted) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.fd = connection;
        if (!IsOwnUser(connection) || ::epoll_ctl(m_ready, EPOLL_CTL_ADD, connection, &watch) != 0) {
            ::close(connection);
            continue;
        }
        m_pending.push_back(connection);
    }
}

bool CMessageLink::MakeRoomForPending()
{
    if (m_pending.size() < kPendingLimit)
        return true;
    pollfd waiting{m_listener, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0)
        return false;
    // A peer that connects and never writes is dropped, never waited for;
    // one whose record has come is served, however long the waits nested
    // while it came: the connections that wait behind it stay with the
    // listener until it is.
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        if (!HasRecord(m_pending[i])) {
            ::close(TakePending(i));
            return true;
        }
    }
    return false;
}

int CMessageLink::TakePending(std::size_t index)
{
    const int connection = m_pending[index];
    m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(index));
    ::epoll_ctl(m_ready, EPOLL_CTL_DEL, connection, nullptr);
    return connection;
}

int CMessageLink::Serve()
{
    if (IsNestedTooDeep())
        return 0;
    const auto now = std::chrono::steady_clock::now();
    const bool pass = m_serving == 0;
    if (pass)
        m_passEnd = now + kServeBudget;
    const auto until = WithinOuterWaits(now + m_sendWait);
    ++m_serving;
    // A serve inside a wait past the budget leaves posted records pending:
    // it takes as many as wait, to find those sent behind them.
    AcceptConnections(!pass && now >= m_passEnd);
    int served = 0;
    int taken = 0;
    // The procedure may send, and so serve, or close the link: the list is
    // read afresh after every call, and in arrival order, so that one
    // peer's posted records keep their order.
    for (std::size_t i = 0; i < m_pending.size();) {
        const auto at = std::chrono::steady_clock::now();
        if (taken > 0 && at >= until)
            break;
        // Past the pass's budget a pass stops; a serve inside one of its
        // waits takes only records whose senders wait for them, and leaves
        // the posted ones, in their order, to the next pass.
        if (at >= m_passEnd && !(pass && taken == 0)) {
            if (pass)
                break;
            const int sent = IsSentRecord(m_pending[i]);
            m_postponed = m_postponed || sent == 0;
            if (sent <= 0) {
                ++i;
                continue;
            }
        }
        // One byte more than a record, so a longer one is seen and refused.
        std::uint8_t bytes[kLinkRequestSize + 1];
        const ssize_t received = ReceiveOne(m_pending[i], bytes, sizeof bytes);
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ++i;
            continue;
        }
        const int connection = TakePending(i);
        ++taken;
        if (ServeRecord(connection, bytes, received))
            ++served;
        ::close(connection);
    }
    if (--m_serving == 0)
        m_postponed = false;
    return served;
}

int CMessageLink::IsSentRecord(int connection)
{
    std::uint8_t bytes[kLinkRequestSize + 1];
    ssize_t peeked;
    do {
        peeked = ::recv(connection, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
    } while (peeked < 0 && errno == EINTR);
    if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return -1;
    CMessageLink::SRecord record;
    bool sent = false;
    return peeked > 0 && ParseLinkRequest(bytes, static_cast<std::size_t>(peeked), record, sent) && sent ? 1 : 0;
}

bool CMessageLink::ServeRecord(int connection, const std::uint8_t* bytes, ssize_t size)
{
    SRecord record;
    bool sent = false;
    if (size < 0 || !ParseLinkRequest(bytes, static_cast<std::size_t>(size), record, sent))
        return false;
    const Procedure procedure = m_procedure;
    const std::int32_t result = procedure ? procedure(record) : 0;
    if (sent) {
        std::uint8_t answer[kLinkAnswerSize];
        WriteWord(answer, static_cast<std::uint32_t>(result));
        SendAll(connection, answer, sizeof answer);
    }
    return true;
}

int CMessageLink::Connect(std::uint32_t target)
{
    sockaddr_un address;
    if (!MakeAddress(target, address))
        return -1;
    const int socket = NewSocket();
    if (socket < 0)
        return -1;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !IsOwnUser(socket)) {
        ::close(socket);
        return -1;
    }
    return socket;
}

int CMessageLink::WriteRequest(std::uint32_t target, std::uint32_t kind, const SRecord& record)
{
    const int socket = Connect(target);
    if (socket < 0)
        return -1;
    std::uint8_t bytes[kLinkRequestSize];
    WriteWord(bytes, kind);
    WriteWord(bytes + 4, record.message);
    WriteWord(bytes + 8, record.wParam);
    WriteWord(bytes + 12, record.lParam);
    if (!SendAll(socket, bytes, sizeof bytes)) {
        ::close(socket);
        return -1;
    }
    return socket;
}

bool CMessageLink::Post(std::uint32_t target, const SRecord& record)
{
    const int socket = WriteRequest(target, kPosted, record);
    if (socket < 0)
        return false;
    ::close(socket);
    return true;
}

bool CMessageLink::Send(std::uint32_t target, const SRecord& record, std::int32_t& result)
{
    SSend send{target, record};
    SendTogether({&send, 1});
    result = send.result;
    m_lastSendDropped = send.outcome == SSend::EOutcome::Dropped;
    return send.outcome == SSend::EOutcome::Answered;
}

void CMessageLink::SendTogether(std::span<SSend> sends)
{
    const auto fullWait = std::chrono::steady_clock::now() + m_sendWait;
    const auto wait = WithinOuterWaits(fullWait);
    const std::size_t first = m_waiting.size();
    for (SSend& send : sends) {
        send.result = 0;
        send.outcome = SSend::EOutcome::Failed;
        if (IsStillDropped(send.target))
            continue;
        const auto deadline = DeadlineFor(send.target, wait);
        const int connection = WriteRequest(send.target, kSent, send.record);
        if (connection >= 0)
            m_waiting.push_back({&send, deadline, connection});
    }
    ++m_nesting;
    WaitForAnswers(first);
    --m_nesting;
    m_waiting.erase(m_waiting.begin() + static_cast<std::ptrdiff_t>(first), m_waiting.end());
}

std::chrono::steady_clock::time_point CMessageLink::WithinOuterWaits(std::chrono::steady_clock::time_point end) const
{
    // An inner wait ends no later than the one it is in, so the latest of
    // those still waiting is the outermost's.
    auto outer = std::chrono::steady_clock::time_point::min();
    for (const SWaitingSend& waiting : m_waiting) {
        if (waiting.connection >= 0)
            outer = std::max(outer, waiting.deadline);
    }
    return outer == std::chrono::steady_clock::time_point::min() ? end : std::min(end, outer);
}

bool CMessageLink::IsNestedTooDeep() const
{
    return m_nesting > kServingNest;
}

std::chrono::steady_clock::time_point CMessageLink::DeadlineFor(std::uint32_t target,
                                                                std::chrono::steady_clock::time_point fullWait) const
{
    const auto outer = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const SWaitingSend& waiting) {
        return waiting.connection >= 0 && waiting.send->target == target;
    });
    return outer != m_waiting.end() ? outer->deadline : fullWait;
}

void CMessageLink::WaitForAnswers(std::size_t first)
{
    using Clock = std::chrono::steady_clock;
    std::vector<pollfd> waits;
    // The index in m_waiting of each connection polled, in the same order.
    std::vector<std::size_t> polled;
    for (;;) {
        waits.clear();
        polled.clear();
        auto soonest = Clock::time_point::max();
        for (std::size_t i = first; i < m_waiting.size(); ++i) {
            if (m_waiting[i].connection < 0)
                continue;
            waits.push_back({m_waiting[i].connection, POLLIN, 0});
            polled.push_back(i);
            soonest = std::min(soonest, m_waiting[i].deadline);
        }
        if (polled.empty())
            return;
        // Whoever we wait for may be sending to us meanwhile. What we serve
        // may close the link: it is looked at afresh each time. While
        // posted records left past the pass's budget keep the endpoint
        // ready, it is looked at now and then instead, for records sent.
        const bool serving = m_ready >= 0 && !IsNestedTooDeep();
        const bool pollReady = serving && !m_postponed;
        if (pollReady)
            waits.push_back({m_ready, POLLIN, 0});
        long long left = std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count());
        if (serving && !pollReady)
            left = std::min<long long>(left, kPostponedLook.count());
        if (::poll(waits.data(), waits.size(), static_cast<int>(std::min<long long>(left, INT_MAX))) < 0) {
            if (errno == EINTR)
                continue;
            for (const std::size_t i : polled)
                GiveUp(i, SSend::EOutcome::Failed);
            return;
        }
        // The answers that came are taken before any wait is given up:
        // serving may have kept us past a deadline (in a send to another
        // peer that did not answer) while the answer was there in time.
        for (std::size_t k = 0; k < polled.size(); ++k) {
            if (waits[k].revents != 0)
                TakeAnswer(polled[k]);
        }
        const auto now = Clock::now();
        bool waiting = false;
        for (const std::size_t i : polled) {
            if (m_waiting[i].connection < 0)
                continue;
            // Dropped by a send to it from what we served, or by one sent
            // together with this one (the target was not dropped when the
            // send began): it has had its wait.
            if (FindDropped(m_waiting[i].send->target) != m_dropped.end())
                GiveUp(i, SSend::EOutcome::Failed);
            else if (m_waiting[i].deadline <= now)
                GiveUp(i, SSend::EOutcome::Dropped);
            else
                waiting = true;
        }
        if (waiting && serving && (!pollReady || waits.back().revents != 0))
            Serve();
    }
}

void CMessageLink::TakeAnswer(std::size_t waiting)
{
    SWaitingSend& send = m_waiting[waiting];
    std::uint8_t answer[kLinkAnswerSize + 1];
    if (ReceiveOne(send.connection, answer, sizeof answer) == static_cast<ssize_t>(kLinkAnswerSize)) {
        send.send->result = static_cast<std::int32_t>(ReadWord(answer));
        send.send->outcome = SSend::EOutcome::Answered;
    }
    ::close(send.connection);
    send.connection = -1;
}

void CMessageLink::GiveUp(std::size_t waiting, SSend::EOutcome outcome)
{
    SWaitingSend& send = m_waiting[waiting];
    send.send->outcome = outcome;
    if (outcome == SSend::EOutcome::Dropped)
        Drop(send.send->target, send.connection);
    else
        ::close(send.connection);
    send.connection = -1;
}

std::vector<CMessageLink::SDroppedPeer>::iterator CMessageLink::FindDropped(std::uint32_t target)
{
    return std::find_if(m_dropped.begin(), m_dropped.end(),
                        [&](const SDroppedPeer& peer) { return peer.number == target; });
}

void CMessageLink::Forget(std::vector<SDroppedPeer>::iterator peer)
{
    ::close(peer->connection);
    m_dropped.erase(peer);
}

bool CMessageLink::IsStillDropped(std::uint32_t target)
{
    const auto found = FindDropped(target);
    if (found == m_dropped.end())
        return false;
    pollfd wait{found->connection, POLLIN, 0};
    if (::poll(&wait, 1, 0) <= 0)
        return true;
    Forget(found);
    return false;
}

void CMessageLink::Drop(std::uint32_t target, int connection)
{
    // One peer, one record: the newest connection is the one it may answer.
    if (const auto found = FindDropped(target); found != m_dropped.end())
        Forget(found);
    if (m_dropped.size() >= kDroppedLimit)
        Forget(m_dropped.begin());
    m_dropped.push_back({target, connection});
}

} // namespace platform
