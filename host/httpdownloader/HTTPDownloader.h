#pragma once

#include "foundation/thread/Event.h"
#include "foundation/thread/Thread.h"
#include "host/httpdownloader/ResponseBuffer.h"
#include "platform/HttpClient.h"

#include <atomic>
#include <climits>
#include <string>
#include <vector>

class IString;

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

namespace httpdownloader {

// The state behind the "HTTPDownloader" library: one download at a time on
// a thread of its own. The main thread starts, stops and joins it; the
// response is handed over by the join, and only its byte count is read
// while the thread runs.
class CHTTPDownloader final : private platform::IHttpReceiver {
public:
    // A response that would pass `responseLimit` bytes ends there, keeping
    // what arrived.
    explicit CHTTPDownloader(std::size_t responseLimit = INT_MAX);
    // Stops a running download and waits for it.
    ~CHTTPDownloader();
    CHTTPDownloader(const CHTTPDownloader&) = delete;
    CHTTPDownloader& operator=(const CHTTPDownloader&) = delete;

    // Stops any running download, forgets its response and starts a GET
    // (post false) or a POST of `data`. False when the thread or its stop
    // event cannot be made.
    bool Start(const std::string& url, bool post, const std::string& data);
    // True while the thread runs; once it has ended it is joined.
    bool IsRunning();
    // Signals the thread and waits for it; a connect or a read in progress
    // gives up within a moment, also on a silent server.
    void Stop();
    int GetReceivedSize() const { return m_received.load(std::memory_order_acquire); }
    // False while the thread runs; otherwise joins it and sets the page (when
    // there is one) to the response up to its first NUL byte, copied once
    // from where it arrived.
    bool TakeResponse(IString* page);

private:
    static unsigned ThreadMain(void* self);
    void Download();
    bool OnData(const char* data, std::size_t size) override;
    bool IsStopRequested() override;

    thread::CThread m_thread;
    thread::CEvent m_stopEvent;
    // Set by the thread once it has consumed the (auto-reset) stop event.
    bool m_stopSeen = false;
    std::string m_url;
    bool m_post = false;
    std::string m_postData;
    std::string m_extraCaFile;
    CResponseBuffer m_response;
    std::atomic<int> m_received{0};
};

// The program-wide downloader; null outside its component's lifetime.
CHTTPDownloader* GetHTTPDownloader();

tarnvm::CHLLValue* HTTPDownloaderDispatch(tarnvm::CHLLValue* result, unsigned function,
                                          std::vector<tarnvm::CHLLArg>* arguments);

// Component creation (which also registers the library with the binder)
// and destruction, which stops a running download.
bool CreateHTTPDownloader();
void DestroyHTTPDownloader();

} // namespace httpdownloader
