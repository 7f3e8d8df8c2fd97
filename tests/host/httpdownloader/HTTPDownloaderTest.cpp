/*
 * Tests the downloader against real loopback servers, at first through the script library's
 * dispatch function and at the end on CHTTPDownloader objects with a small limit. A download runs
 * in the background: a test starts it, polls until it has ended or enough has arrived, then
 * compares the response, its size and what the server was asked. The fixture creates the one
 * shared downloader before each of its tests and destroys it afterwards. Proxy and certificate
 * settings live in the process's environment, which the tests share.
 */
#include "host/httpdownloader/HTTPDownloader.h"

#include "foundation/common/StringWrapper.h"

#include "tests/support/LibraryCaller.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PeakAllocation.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::CLibraryCaller;
using testsupport::CLoopbackHttpServer;
using testsupport::SHttpReply;
using Result = CLibraryCaller::SResult;

// The values are the function numbers given to the dispatcher, counted from 0 in this order: Get
// is 0 and ToUtf8 is 7. Moving a name would make the tests call another function.
enum EFunction : unsigned { Get, Post, IsDownloading, Stop, GetSize, GetResponse, ToCp932, ToUtf8 };

class HTTPDownloaderLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        // A proxy of the machine running the tests must not stand between
        // the downloader and the test's own server.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        // The HTTPS test needs to begin with no extra authority trusted. Clearing the variable
        // here also covers a test that set it and left early on a failed assertion.
        unsetenv("MEREL_HTTP_CA_FILE");
        ASSERT_TRUE(httpdownloader::CreateHTTPDownloader());
    }
    // After the test that destroys the downloader itself this is a second call, so destroying has
    // to bear being repeated.
    void TearDown() override { httpdownloader::DestroyHTTPDownloader(); }

    // True only says that the download was taken on. A port out of range or a refused certificate
    // still starts, and shows later as an empty response.
    bool Start(const std::string& url) { return m_caller.Call(Get, {m_caller.String(url)}) == Result::Bool(true); }
    bool Running() { return m_caller.Call(IsDownloading, {}) == Result::Bool(true); }
    int Size() { return m_caller.Call(GetSize, {}).value; }

    // Waits for the download's end and gives its response.
    std::string Finish()
    {
        // At most 1000 waits of 10 ms, about ten seconds, so a download that hangs fails the test
        // and does not block it.
        for (int i = 0; i < 1000 && Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(Running());
        return Response();
    }
    std::string Response()
    {
        // The string begins as "unset" so that an empty response can be told from one that was
        // never written.
        const std::int32_t text = m_caller.NewString("unset");
        EXPECT_EQ(m_caller.Call(GetResponse, {m_caller.RefString(text)}), Result::Bool(true));
        return m_caller.TextOf(text);
    }
    // Waits until at least this many bytes have arrived but succeeds only on the exact number, so
    // a server that sent more than it was told to is noticed as well.
    bool WaitForSize(int size)
    {
        for (int i = 0; i < 1000 && Size() < size; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Size() == size;
    }

    CLibraryCaller m_caller{httpdownloader::HTTPDownloaderDispatch};
};

TEST_F(HTTPDownloaderLibrary, GetSendsTheRequestAndTakesTheBody)
{
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetReply("/dir/file.txt?a=1&b=2", {"200 OK", {}, "the body", std::string::npos});
    ASSERT_TRUE(Start(server.Url("/dir/file.txt?a=1&b=2")));
    EXPECT_EQ(Finish(), "the body");
    EXPECT_EQ(Size(), 8);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.requestLine, "GET /dir/file.txt?a=1&b=2 HTTP/1.1");
    EXPECT_EQ(request.Header("User-Agent"), "Downloader");
    // The Referer is the bare host, with neither scheme nor port, while the Host header below
    // carries the port.
    EXPECT_EQ(request.Header("Referer"), "127.0.0.1");
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    // curl sends an Accept header unless told otherwise, so its absence has to be brought about by
    // the downloader.
    EXPECT_EQ(request.Header("Accept"), "<absent>");
    EXPECT_EQ(request.Header("Content-Type"), "<absent>");
    EXPECT_EQ(request.body, "");
}

TEST_F(HTTPDownloaderLibrary, PostSendsTheFormDataAsBody)
{
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetReply("/form", {"200 OK", {}, "stored", std::string::npos});
    // Longer than curl's threshold for waiting on "100 Continue".
    const std::string data = "name=JVAA&text=" + std::string(2000, 'x');
    ASSERT_EQ(m_caller.Call(Post, {m_caller.String(server.Url("/form")), m_caller.String(data)}), Result::Bool(true));
    EXPECT_EQ(Finish(), "stored");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /form HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // The fixed part has 15 characters, so the body sent is 2015 bytes long.
    EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(data.size()));
    EXPECT_EQ(requests[0].Header("Expect"), "<absent>");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Downloader");
    EXPECT_EQ(requests[0].body, data);
}

TEST_F(HTTPDownloaderLibrary, ThePortOfTheURLIsUsed)
{
    // Port 8080 is shared by every run of this test on the machine.
    const int lock = open("/tmp/merel-test-port-8080.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    // Waits until any other run has let go of the lock. The system drops it when the descriptor is
    // closed, also when a process dies, so the file left in /tmp blocks no one.
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    {
        // The inner block destroys the server before the lock is released; otherwise the next run
        // could get the lock while the port is still taken.
        CLoopbackHttpServer server(nullptr, 8080);
        // The lock only keeps out other runs of this test. A port held by some other program says
        // nothing about the downloader, so the test is skipped.
        if (!server.IsListening()) {
            close(lock);
            GTEST_SKIP() << "another program holds port 8080";
        }
        server.SetReply("/path/x", {"200 OK", {}, "on 8080", std::string::npos});
        ASSERT_TRUE(Start("http://127.0.0.1:8080/path/x"));
        EXPECT_EQ(Finish(), "on 8080");
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].requestLine, "GET /path/x HTTP/1.1");
    }
    close(lock);
}

TEST_F(HTTPDownloaderLibrary, APortOutOfRangeAsksNoOne)
{
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetReply("/x", {"200 OK", {}, "wrong server", std::string::npos});
    // Cut to 16 bits, this port would be the server's.
    ASSERT_TRUE(Start("http://127.0.0.1:" + std::to_string(server.Port() + 65536) + "/x"));
    // With the server on port 40000 the URL asks for 105536, which is 40000 again once cut to 16
    // bits. The download must end empty, not reach that server.
    EXPECT_EQ(Finish(), "");
    EXPECT_EQ(Size(), 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HTTPDownloaderLibrary, AStopMidBodyKeepsWhatArrived)
{
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    // The last value is how much of the body is sent before the server falls silent: 5000 of
    // 100000 bytes. With npos the whole body goes out.
    server.SetReply("/slow", {"200 OK", {}, std::string(100000, 's'), 5000});
    ASSERT_TRUE(Start(server.Url("/slow")));
    ASSERT_TRUE(WaitForSize(5000)) << Size();

    // Still running on a silent server: no response yet, the string stays.
    EXPECT_TRUE(Running());
    const std::int32_t text = m_caller.NewString("keep");
    EXPECT_EQ(m_caller.Call(GetResponse, {m_caller.RefString(text)}), Result::Bool(false));
    EXPECT_EQ(m_caller.TextOf(text), "keep");

    EXPECT_EQ(m_caller.Call(Stop, {}), Result::Void());
    // There is no waiting here: when Stop returns the download has already ended, and the part
    // that arrived can be taken like a full response.
    EXPECT_FALSE(Running());
    EXPECT_EQ(Size(), 5000);
    EXPECT_EQ(Response(), std::string(5000, 's'));
}

TEST_F(HTTPDownloaderLibrary, ARestartDiscardsTheOldResponse)
{
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetReply("/slow", {"200 OK", {}, std::string(100000, 's'), 3000});
    server.SetReply("/fast", {"200 OK", {}, "fresh", std::string::npos});
    ASSERT_TRUE(Start(server.Url("/slow")));
    ASSERT_TRUE(WaitForSize(3000));
    // The second start comes while the first download is still running, without a Stop. The size
    // must then be 5 and not 3005, as counting begins anew.
    ASSERT_TRUE(Start(server.Url("/fast")));
    EXPECT_EQ(Finish(), "fresh");
    EXPECT_EQ(Size(), 5);
}

TEST_F(HTTPDownloaderLibrary, DestructionStopsADownloadOnASilentServer)
{
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    // Headers are sent, then nothing at all.
    server.SetReply("/silent", {"200 OK", {}, "never sent", 0});
    ASSERT_TRUE(Start(server.Url("/silent")));
    // Once the server has the request, the downloader is surely in the middle of a transfer when
    // it is destroyed.
    ASSERT_TRUE(server.WaitForRequests(1));
    // The server will send nothing more, so a destruction that waited for the transfer to finish
    // would hang here.
    httpdownloader::DestroyHTTPDownloader();
    EXPECT_EQ(httpdownloader::GetHTTPDownloader(), nullptr);
}

TEST_F(HTTPDownloaderLibrary, HttpsTrustsTheSystemStoreAndTheTestAuthorityOnly)
{
    const testsupport::CTestCertificate certificate;
    ASSERT_TRUE(certificate.IsValid());
    const testsupport::CTempFolder folder;
    const std::string caFile = folder.HostPath("ca.pem");
    ASSERT_TRUE(certificate.WritePem(caFile));
    CLoopbackHttpServer server(&certificate);
    ASSERT_TRUE(server.IsListening());
    server.SetReply("/secret", {"200 OK", {}, "over TLS", std::string::npos});

    // Not trusted: nothing arrives.
    ASSERT_TRUE(Start(server.Url("/secret")));
    EXPECT_EQ(Finish(), "");
    EXPECT_EQ(Size(), 0);
    // The connection fails before any request is sent, which is why exactly one request is counted
    // after the trusted download below.
    EXPECT_TRUE(server.Requests().empty());

    // The variable is set after the downloader was created and must still take effect, so it
    // cannot be read just once at creation.
    setenv("MEREL_HTTP_CA_FILE", caFile.c_str(), 1);
    ASSERT_TRUE(Start(server.Url("/secret")));
    EXPECT_EQ(Finish(), "over TLS");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].requestLine, "GET /secret HTTP/1.1");

    // A redirect to plain http ends the download: nothing is fetched in
    // the clear. One to https goes on.
    CLoopbackHttpServer plain;
    ASSERT_TRUE(plain.IsListening());
    plain.SetReply("/target", {"200 OK", {}, "in the clear", std::string::npos});
    // The target is a working server that would answer, so an empty response and no request there
    // show that the redirect was refused, not that it failed.
    server.SetReply("/to-http", {"302 Found", "Location: " + plain.Url("/target") + "\r\n", "", std::string::npos});
    server.SetReply("/to-https", {"302 Found", "Location: /secret\r\n", "", std::string::npos});
    ASSERT_TRUE(Start(server.Url("/to-http")));
    EXPECT_EQ(Finish(), "");
    EXPECT_TRUE(plain.Requests().empty());
    ASSERT_TRUE(Start(server.Url("/to-https")));
    EXPECT_EQ(Finish(), "over TLS");
    unsetenv("MEREL_HTTP_CA_FILE");
}

TEST_F(HTTPDownloaderLibrary, RedirectsAreFollowedOverHttpAndHttpsOnly)
{
    const testsupport::CTempFolder folder;
    folder.WriteHostFile("local.txt", "local file");
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    // The redirect carries a body of its own, which must not end up in front of the target's
    // "arrived".
    server.SetReply("/moved", {"302 Found", "Location: /target\r\n", "see elsewhere", std::string::npos});
    server.SetReply("/target", {"200 OK", {}, "arrived", std::string::npos});
    // curl can read file URLs, so without a limit on the schemes a server could make the
    // downloader hand the script a file of the player's machine.
    server.SetReply("/local", {"302 Found", "Location: file://" + folder.HostPath("local.txt") + "\r\n", "",
                               std::string::npos});
    ASSERT_TRUE(Start(server.Url("/moved")));
    EXPECT_EQ(Finish(), "arrived");
    ASSERT_TRUE(Start(server.Url("/local")));
    EXPECT_EQ(Finish(), "");
}

// A script string as the downloader sees it.
class CTextPage : public IString {
public:
    const char* Get() override { return text.c_str(); }
    // The value is copied, which is the one copy that the memory test below allows for.
    void Set(const char* value) override { text = value; }
    std::string text;
};

// Waits up to about thirty seconds, as the endless body is large. It reports nothing itself when
// time runs out; the checks after it do.
void WaitForEnd(httpdownloader::CHTTPDownloader& downloader)
{
    for (int i = 0; i < 3000 && downloader.IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(HTTPDownloader, AResponsePastTheLimitKeepsWhatFits)
{
    // These tests do without the fixture and so have to keep a proxy away themselves.
    setenv("no_proxy", "127.0.0.1", 1);
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetReply("/big", {"200 OK", {}, "0123456789abcdef", std::string::npos});
    // The limit is 10 bytes and the body has 16: the first ten are kept, the rest is dropped, and
    // taking the response still succeeds.
    httpdownloader::CHTTPDownloader downloader(10);
    ASSERT_TRUE(downloader.Start(server.Url("/big"), false, {}));
    WaitForEnd(downloader);
    CTextPage page;
    ASSERT_TRUE(downloader.TakeResponse(&page));
    EXPECT_EQ(page.text, "0123456789");
    EXPECT_EQ(downloader.GetReceivedSize(), 10);
}

TEST(HTTPDownloader, AnEndlessBodyStopsAtTheLimitAndIsTakenWithOneCopy)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count its allocations";
    setenv("no_proxy", "127.0.0.1", 1);
    CLoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    SHttpReply endless{"200 OK", {}, std::string(65536, 'x'), std::string::npos};
    // The body given is only 64 KiB, so the server has to go on sending past it for the download
    // to reach 32 MiB.
    endless.endless = true;
    server.SetReply("/endless", endless);
    constexpr std::size_t kLimit = std::size_t(32) << 20;
    httpdownloader::CHTTPDownloader downloader(kLimit);
    ASSERT_TRUE(downloader.Start(server.Url("/endless"), false, {}));
    WaitForEnd(downloader);
    ASSERT_EQ(std::size_t(downloader.GetReceivedSize()), kLimit);
    // The response is held once; taking it adds the page's copy and little
    // else.
    CTextPage page;
    bool taken = false;
    // Only the taking is measured. The buffer filled by the download exists before and does not
    // count as growth.
    const std::int64_t growth = testsupport::PeakAllocationGrowth([&] { taken = downloader.TakeResponse(&page); });
    ASSERT_TRUE(taken);
    EXPECT_EQ(page.text.size(), kLimit);
    // The allowance is the limit and a sixteenth of it, 32 + 2 = 34 MiB. One copy for the page
    // fits; a second one, 64 MiB in all, does not.
    EXPECT_LT(growth, std::int64_t(kLimit + (kLimit >> 4)));
}

} // namespace
