#include "platform/MessageLink.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::CMessageLink;
using SRecord = CMessageLink::SRecord;

// Endpoints go to the runtime folder; each test brings its own.
class MessageLink : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_runtime.Host().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    testsupport::CTempFolder m_runtime;
};

// An endpoint served on a thread of its own, as another program would. Its
// procedure may use the endpoint's link to send back.
class CServedEndpoint {
public:
    using Procedure = std::function<std::int32_t(CMessageLink& link, const SRecord& record)>;

    CServedEndpoint(std::uint32_t number, Procedure procedure)
    {
        m_opened = m_link.Open(number, [this, procedure](const SRecord& record) {
            return procedure ? procedure(m_link, record) : 0;
        });
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd wait{m_link.GetFd(), POLLIN, 0};
                if (::poll(&wait, 1, 10) == 1)
                    m_link.Serve();
            }
        });
    }
    ~CServedEndpoint()
    {
        m_stop = true;
        m_thread.join();
    }
    bool IsOpen() const { return m_opened; }

private:
    CMessageLink m_link;
    bool m_opened = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A listening socket at the endpoint of a number, served by hand.
int ListenAt(std::uint32_t number)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, platform::GetLinkEndpointPath(number).c_str());
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 4) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Sends raw bytes to an endpoint as a request; the link's answer size, or -1.
int SendRawRequest(std::uint32_t number, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = platform::GetLinkEndpointPath(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::uint8_t answer[8];
    const int received = static_cast<int>(::recv(socket, answer, sizeof answer, 0));
    ::close(socket);
    return received;
}

std::vector<std::uint8_t> Request(std::uint32_t kind, std::uint32_t message)
{
    std::vector<std::uint8_t> bytes(16, 0);
    std::memcpy(bytes.data(), &kind, 4);
    std::memcpy(bytes.data() + 4, &message, 4);
    return bytes;
}

TEST_F(MessageLink, SentRecordsGetTheResultAndPostedOnesArriveInOrder)
{
    std::mutex lock;
    std::vector<std::uint32_t> arrived;
    CServedEndpoint endpoint(1001, [&](CMessageLink&, const SRecord& record) {
        std::lock_guard guard(lock);
        arrived.push_back(record.message);
        return static_cast<std::int32_t>(record.wParam - record.lParam);
    });
    ASSERT_TRUE(endpoint.IsOpen());

    // Only this user may enter the folder or use the endpoint.
    const std::string path = platform::GetLinkEndpointPath(1001);
    struct stat folder {};
    ASSERT_EQ(::stat(path.substr(0, path.rfind('/')).c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    CMessageLink client;
    std::int32_t result = 0;
    ASSERT_TRUE(client.Send(1001, {0x8A01, 5, 47}, result));
    EXPECT_EQ(result, -42);
    for (std::uint32_t message = 0x600; message < 0x605; ++message)
        ASSERT_TRUE(client.Post(1001, {message, 0, 0}));
    for (int i = 0; i < 500; ++i) {
        if (std::lock_guard guard(lock); arrived.size() == 6)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard guard(lock);
    EXPECT_EQ(arrived, (std::vector<std::uint32_t>{0x8A01, 0x600, 0x601, 0x602, 0x603, 0x604}));
}

TEST_F(MessageLink, AWaitingSenderServesTheSendsThatArriveMeanwhile)
{
    CMessageLink engine;
    ASSERT_TRUE(engine.Open(2001, [](const SRecord& record) { return static_cast<std::int32_t>(record.wParam * 10); }));
    // The program asks the engine back before it answers.
    CServedEndpoint program(2002, [](CMessageLink& link, const SRecord& record) {
        std::int32_t back = 0;
        return link.Send(2001, {0x902, record.wParam, 0}, back) ? back + 1 : -1;
    });
    ASSERT_TRUE(program.IsOpen());
    std::int32_t result = 0;
    ASSERT_TRUE(engine.Send(2002, {0x902, 4, 0}, result));
    EXPECT_EQ(result, 41);
}

TEST_F(MessageLink, GoneAndHeldEndpoints)
{
    CMessageLink client;
    std::int32_t result = 7;
    // Nobody there: both fail at once.
    EXPECT_FALSE(client.Send(3001, {0x500, 0, 0}, result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(client.Post(3001, {0x500, 0, 0}));

    CMessageLink first;
    ASSERT_TRUE(first.Open(3001, nullptr));
    CMessageLink second;
    EXPECT_FALSE(second.Open(3001, nullptr)) << "a running endpoint is not taken over";

    // An endpoint a crashed program left behind is.
    ::close(ListenAt(3002));
    EXPECT_TRUE(second.Open(3002, nullptr));

    // A receiver that goes before it answers fails the send.
    const int leaving = ListenAt(3003);
    ASSERT_GE(leaving, 0);
    std::thread receiver([leaving] {
        const int connection = ::accept(leaving, nullptr, nullptr);
        std::uint8_t request[16];
        ::recv(connection, request, sizeof request, 0);
        ::close(connection);
    });
    EXPECT_FALSE(client.Send(3003, {0x500, 0, 0}, result));
    receiver.join();
    ::close(leaving);
}

TEST_F(MessageLink, APeerThatDoesNotAnswerInTimeIsDroppedUntilItDoes)
{
    std::atomic<int> calls{0};
    CMessageLink peer;
    ASSERT_TRUE(peer.Open(5001, [&](const SRecord& record) {
        ++calls;
        return static_cast<std::int32_t>(record.wParam);
    }));
    // Nobody serves the peer: the send gives up, the sender goes on.
    CMessageLink engine;
    std::int32_t result = 7;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine.Send(5001, {0x602, 1, 0}, result));
    EXPECT_LT(std::chrono::steady_clock::now() - start, CMessageLink::kSendWait + std::chrono::seconds(60));
    EXPECT_TRUE(engine.LastSendDropped());
    EXPECT_EQ(result, 0);
    // Dropped: the next send fails as to a program that has ended, without
    // a connection of its own or a second drop, also once the sender's
    // endpoint is closed (as the goodbyes at the end of a run are sent).
    engine.Close();
    EXPECT_FALSE(engine.Send(5001, {0x602, 2, 0}, result));
    EXPECT_FALSE(engine.LastSendDropped());

    // The peer wakes and answers the record it was dropped on, the only
    // one it has; that shows it is there again.
    EXPECT_EQ(peer.Serve(), 1);
    EXPECT_EQ(calls, 1);
    std::thread serving([&] {
        while (calls < 2) {
            pollfd wait{peer.GetFd(), POLLIN, 0};
            if (::poll(&wait, 1, 10) == 1)
                peer.Serve();
        }
    });
    EXPECT_TRUE(engine.Send(5001, {0x602, 3, 0}, result));
    serving.join();
    EXPECT_EQ(result, 3);
    EXPECT_FALSE(engine.LastSendDropped());
}

// The engine answers each record it serves with a send to the peer that
// the record names, as the debug plug-ins answer their programs; a send to
// a peer already waited for waits only for what is left of that wait.
TEST_F(MessageLink, ASendToAPeerAlreadyWaitedForWaitsNoLonger)
{
    CMessageLink engine{std::chrono::seconds(1)};
    std::vector<std::int32_t> answers;
    int drops = 0;
    ASSERT_TRUE(engine.Open(6001, [&](const SRecord& record) {
        std::int32_t answer = 0;
        if (engine.Send(record.lParam, {0x904, record.wParam, 0}, answer))
            answers.push_back(answer);
        drops += engine.LastSendDropped() ? 1 : 0;
        return 0;
    }));

    // A peer that asks the engine again before it answers: the send to it
    // made meanwhile is answered.
    CServedEndpoint asking(6002, [](CMessageLink& link, const SRecord& record) {
        std::int32_t ignored = 0;
        if (record.wParam == 0 && !link.Send(6001, {0x904, 1, 6002}, ignored))
            return -1;
        return static_cast<std::int32_t>(10 + record.wParam);
    });
    ASSERT_TRUE(asking.IsOpen());
    std::int32_t result = 0;
    ASSERT_TRUE(engine.Send(6002, {0x904, 0, 0}, result));
    EXPECT_EQ(result, 10);
    EXPECT_EQ(answers, std::vector<std::int32_t>{11});

    // A peer that never reads but asks every 100 ms for 6 s: one wait in
    // all, one drop, and its later requests fail at once.
    CMessageLink stuck;
    ASSERT_TRUE(stuck.Open(6003, nullptr));
    std::thread requests([] {
        CMessageLink asker;
        for (int i = 0; i < 60; ++i) {
            asker.Post(6001, {0x904, 0, 6003});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine.Send(6003, {0x904, 0, 0}, result));
    const auto waited = std::chrono::steady_clock::now() - start;
    drops += engine.LastSendDropped() ? 1 : 0;
    requests.join();
    while (engine.Serve() > 0) {
    }
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(answers.size(), 1u);
}

// The engine waits for B, which asks it to send to A before it answers and
// takes 200 ms over its answer; A never reads. The wait for A, made while
// B's waits, ends with B's: B's answer, there by then, is read, and only A
// is dropped.
TEST_F(MessageLink, AnAnswerThatCameWhileAnotherPeerWasWaitedForIsRead)
{
    CMessageLink engine;
    int sendsToA = 0;
    bool droppedA = false;
    ASSERT_TRUE(engine.Open(7001, [&](const SRecord&) {
        std::int32_t ignored = 0;
        ++sendsToA;
        EXPECT_FALSE(engine.Send(7003, {0x808, 0, 0}, ignored));
        droppedA = engine.LastSendDropped();
        return 0;
    }));
    CMessageLink a;
    ASSERT_TRUE(a.Open(7003, nullptr));
    CServedEndpoint b(7002, [](CMessageLink& link, const SRecord&) {
        link.Post(7001, {0x90B, 0, 0});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 42;
    });
    ASSERT_TRUE(b.IsOpen());

    std::int32_t result = 0;
    EXPECT_TRUE(engine.Send(7002, {0x904, 0, 0}, result));
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(engine.LastSendDropped());
    EXPECT_EQ(sendsToA, 1);
    EXPECT_TRUE(droppedA);
}

// Records sent together: two receivers that never read cost one wait in
// all and are dropped, the one that reads is answered, and a target with no
// endpoint fails at once.
TEST_F(MessageLink, RecordsSentTogetherShareOneWait)
{
    CMessageLink first;
    CMessageLink second;
    ASSERT_TRUE(first.Open(8001, nullptr));
    ASSERT_TRUE(second.Open(8002, nullptr));
    CServedEndpoint reading(8003, [](CMessageLink&, const SRecord& record) {
        return static_cast<std::int32_t>(record.message);
    });
    ASSERT_TRUE(reading.IsOpen());

    using EOutcome = CMessageLink::SSend::EOutcome;
    CMessageLink engine{std::chrono::seconds(1)};
    std::vector<CMessageLink::SSend> sends = {
        {8001, {0x901, 0, 0}}, {8003, {0x601, 0, 0}}, {8002, {0x801, 0, 0}}, {8004, {0x501, 0, 0}}};
    const auto start = std::chrono::steady_clock::now();
    engine.SendTogether(sends);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "less than two waits";
    EXPECT_EQ(sends[0].outcome, EOutcome::Dropped);
    EXPECT_EQ(sends[1].outcome, EOutcome::Answered);
    EXPECT_EQ(sends[1].result, 0x601);
    EXPECT_EQ(sends[2].outcome, EOutcome::Dropped);
    EXPECT_EQ(sends[3].outcome, EOutcome::Failed);
    // Dropped: sent to again, they fail at once.
    std::int32_t result = 0;
    EXPECT_FALSE(engine.Send(8001, {0x901, 0, 0}, result));
    EXPECT_FALSE(engine.LastSendDropped());
}

// Each record the engine serves names a peer that never reads, and the
// engine sends to it: while one send waits, the next record is served and
// sends in turn, one wait deeper. The nest costs one wait, goes no deeper
// than a few waits, and the records left are served later, in order.
TEST_F(MessageLink, ANestOfSendsCostsOneWaitAndStaysShallow)
{
    constexpr std::chrono::milliseconds kWait{500};
    CMessageLink engine{kWait};
    std::vector<std::uint32_t> served;
    int depth = 0;
    int deepest = 0;
    ASSERT_TRUE(engine.Open(9001, [&](const SRecord& record) {
        served.push_back(record.lParam);
        deepest = std::max(deepest, ++depth);
        std::int32_t ignored = 0;
        EXPECT_FALSE(engine.Send(record.lParam, {0x805, 1, 0}, ignored));
        --depth;
        return 0;
    }));
    std::vector<std::unique_ptr<CMessageLink>> silent;
    CMessageLink asker;
    for (std::uint32_t i = 0; i < 12; ++i) {
        silent.push_back(std::make_unique<CMessageLink>());
        ASSERT_TRUE(silent.back()->Open(9100 + i, nullptr));
        ASSERT_TRUE(asker.Post(9001, {0x805, 0, 9100 + i}));
    }

    const auto start = std::chrono::steady_clock::now();
    engine.Serve();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 3 * kWait) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(deepest, 5);
    EXPECT_EQ(served.size(), 5u);
    while (served.size() < silent.size() && engine.Serve() > 0) {
    }
    std::vector<std::uint32_t> inOrder;
    for (std::uint32_t i = 0; i < 12; ++i)
        inOrder.push_back(9100 + i);
    EXPECT_EQ(served, inOrder);
}

// The engine's first record costs it more than a pass's budget and sends to
// a program, which asks the engine back before it answers; twenty records
// were posted behind the first. The wait serves the program's request, and
// leaves the posted records, in their order, to the passes after.
TEST_F(MessageLink, PastItsBudgetAWaitServesTheRecordsSentAndLeavesThePosted)
{
    CMessageLink engine;
    std::vector<std::uint32_t> served;
    std::int32_t answer = 0;
    ASSERT_TRUE(engine.Open(9501, [&](const SRecord& record) {
        served.push_back(record.message);
        if (record.message == 0x900) {
            std::this_thread::sleep_for(2 * CMessageLink::kServeBudget);
            EXPECT_TRUE(engine.Send(9502, {0x901, 0, 0}, answer));
        }
        return record.message == 0x902 ? 7 : 0;
    }));
    CServedEndpoint program(9502, [](CMessageLink& link, const SRecord&) {
        std::int32_t back = 0;
        return link.Send(9501, {0x902, 0, 0}, back) ? back + 1 : -1;
    });
    ASSERT_TRUE(program.IsOpen());
    CMessageLink asker;
    ASSERT_TRUE(asker.Post(9501, {0x900, 0, 0}));
    std::vector<std::uint32_t> posted;
    for (std::uint32_t i = 0; i < 20; ++i) {
        posted.push_back(0x600 + i);
        ASSERT_TRUE(asker.Post(9501, {0x600 + i, 0, 0}));
    }

    engine.Serve();
    EXPECT_EQ(served, (std::vector<std::uint32_t>{0x900, 0x902}));
    EXPECT_EQ(answer, 8);
    served.clear();
    while (served.size() < posted.size() && engine.Serve() > 0) {
    }
    EXPECT_EQ(served, posted);
}

// Connections taken before their records came fill the pending list; two
// never write. Ten more records wait with the listener. Only the two give
// way to them: each record that came is served once, in order.
TEST_F(MessageLink, ARecordThatCameIsNeverDroppedForThePendingLimit)
{
    CMessageLink engine;
    std::vector<std::uint32_t> served;
    ASSERT_TRUE(engine.Open(9201, [&](const SRecord& record) {
        served.push_back(record.wParam);
        return 0;
    }));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, platform::GetLinkEndpointPath(9201).c_str());
    std::vector<int> early;
    for (int i = 0; i < 16; ++i) {
        early.push_back(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
        ASSERT_EQ(::connect(early.back(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    EXPECT_EQ(engine.Serve(), 0);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < 16; ++i) {
        if (i == 0 || i == 5)
            continue;
        std::vector<std::uint8_t> bytes = Request(0, 0x8A00);
        std::memcpy(bytes.data() + 8, &i, 4);
        ASSERT_EQ(::send(early[i], bytes.data(), bytes.size(), MSG_NOSIGNAL), 16);
        expected.push_back(i);
    }
    CMessageLink poster;
    for (std::uint32_t i = 16; i < 26; ++i) {
        ASSERT_TRUE(poster.Post(9201, {0x8A00, i, 0}));
        expected.push_back(i);
    }
    while (engine.Serve() > 0) {
    }
    EXPECT_EQ(served, expected);
    for (const int socket : early)
        ::close(socket);
}

// Records that came and were never taken (the game ends while they wait,
// taken from the listener or still with it) are counted at the close, for
// each program that posted them; a connection without a record is none.
TEST_F(MessageLink, TheCloseCountsTheRecordsNotTakenForEachProgram)
{
    CMessageLink engine;
    ASSERT_TRUE(engine.Open(9202, [](const SRecord&) { return 0; }));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, platform::GetLinkEndpointPath(9202).c_str());
    std::vector<int> early;
    for (int i = 0; i < 3; ++i) {
        early.push_back(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
        ASSERT_EQ(::connect(early.back(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    EXPECT_EQ(engine.Serve(), 0) << "taken, without their records";
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::uint8_t> bytes = Request(0, 0x8A00);
        ASSERT_EQ(::send(early[static_cast<std::size_t>(i)], bytes.data(), bytes.size(), MSG_NOSIGNAL), 16);
    }
    CMessageLink poster;
    for (std::uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(poster.Post(9202, {0x8A00, i, 0}));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CMessageLink other;
        bool posted = true;
        for (std::uint32_t i = 0; i < 4; ++i)
            posted = other.Post(9202, {0x8A00, i, 0}) && posted;
        ::_exit(posted ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);

    const std::vector<CMessageLink::SUntaken> untaken = engine.Close();
    ASSERT_EQ(untaken.size(), 2u);
    EXPECT_EQ(untaken[0].program, ::getpid());
    EXPECT_EQ(untaken[0].records, 5);
    EXPECT_EQ(untaken[1].program, child);
    EXPECT_EQ(untaken[1].records, 4);
    EXPECT_TRUE(engine.Close().empty()) << "closed already";
    for (const int socket : early)
        ::close(socket);
}

TEST_F(MessageLink, AnEndpointThatTakesNoMoreConnectionsFailsAtOnce)
{
    const int listener = ListenAt(5002);
    ASSERT_GE(listener, 0);
    // Its queue of connections not taken yet, filled.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, platform::GetLinkEndpointPath(5002).c_str());
    std::vector<int> waiting;
    for (int i = 0; i < 100; ++i) {
        const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(socket);
            break;
        }
        waiting.push_back(socket);
    }
    ASSERT_LT(waiting.size(), 100u);
    // Neither waits for room; nothing was sent, so nothing is dropped.
    CMessageLink engine;
    std::int32_t result = 0;
    EXPECT_FALSE(engine.Send(5002, {0x602, 0, 0}, result));
    EXPECT_FALSE(engine.LastSendDropped());
    EXPECT_FALSE(engine.Post(5002, {0x602, 0, 0}));
    // Nor is the endpoint of a program that still runs taken over.
    EXPECT_FALSE(engine.Open(5002, nullptr));
    for (const int socket : waiting)
        ::close(socket);
    ::close(listener);
}

TEST_F(MessageLink, MalformedRequestsAreRefused)
{
    std::atomic<int> calls{0};
    CServedEndpoint endpoint(4001, [&](CMessageLink&, const SRecord&) { return ++calls; });
    ASSERT_TRUE(endpoint.IsOpen());
    std::vector<std::uint8_t> longer = Request(1, 0x500);
    longer.push_back(0);
    std::vector<std::uint8_t> shorter = Request(1, 0x500);
    shorter.pop_back();
    for (const auto& bytes : {Request(2, 0x500), shorter, longer, std::vector<std::uint8_t>{}})
        EXPECT_EQ(SendRawRequest(4001, bytes), 0) << bytes.size() << " bytes: closed without an answer";
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(SendRawRequest(4001, Request(1, 0x500)), 4);
    EXPECT_EQ(calls, 1);
}

} // namespace
