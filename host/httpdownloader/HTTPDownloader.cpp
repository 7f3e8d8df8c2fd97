/*
 * Runs one HTTP transfer at a time on a worker thread and offers it to scripts through numbered
 * library calls. Start fills the request fields and launches the thread, which splits the URL,
 * runs the request and collects the body through OnData. The request fields and the response have
 * no lock: the main thread touches them only while no worker runs, so Stop or a join has to come
 * first. Only the atomic byte count and the stop event are shared during a transfer. The text
 * conversion calls need no downloader at all.
 */
#include "host/httpdownloader/HTTPDownloader.h"

#include "foundation/common/StringWrapper.h"
#include "host/httpdownloader/DownloadURL.h"
#include "host/httpdownloader/DownloaderText.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <iterator>
#include <memory>

namespace httpdownloader {

namespace {

std::unique_ptr<CHTTPDownloader> g_downloader;

constexpr const char* kUserAgent = "Downloader";

} // namespace

CHTTPDownloader::CHTTPDownloader(std::size_t responseLimit) : m_response(responseLimit) {}

CHTTPDownloader::~CHTTPDownloader()
{
    // The worker uses this object's members, so it has to be joined before they are destroyed.
    Stop();
}

bool CHTTPDownloader::Start(const std::string& url, bool post, const std::string& data)
{
    // Joining the previous worker first is what makes the plain writes below free of a race.
    Stop();
    m_response.Clear();
    m_received.store(0, std::memory_order_release);
    m_url = url;
    m_post = post;
    m_postData = post ? data : std::string();
    m_stopSeen = false;
    // Read here: the environment is not safe to read beside the main thread.
    m_extraCaFile = platform::GetExtraCaFileFromEnvironment();
    platform::PrepareHttpClient();
    if (!m_stopEvent.Create())
        return false;
    return m_thread.Start(ThreadMain, this);
}

bool CHTTPDownloader::IsRunning()
{
    if (m_thread.IsRunning())
        return true;
    // Joins the ended thread here, so a script that merely polls also cleans up after the
    // transfer.
    m_thread.Close();
    return false;
}

void CHTTPDownloader::Stop()
{
    if (!m_thread.HasThread())
        return;
    // The signal goes before the join; the other way round the join would wait for the whole
    // transfer.
    m_stopEvent.Set();
    m_thread.Close();
}

bool CHTTPDownloader::TakeResponse(IString* page)
{
    // The join below would block on a live transfer, so a running one is turned away first. The
    // response is not cleared by taking it: it can be taken again until the next Start.
    if (m_thread.IsRunning())
        return false;
    m_thread.Close();
    // A response may be as large as the int range: it goes into the page
    // straight from its block, never through a copy of its own.
    if (page)
        page->Set(m_response.Text());
    return true;
}

unsigned CHTTPDownloader::ThreadMain(void* self)
{
    static_cast<CHTTPDownloader*>(self)->Download();
    return 0;
}

void CHTTPDownloader::Download()
{
    const SDownloadURL url = SplitDownloadURL(m_url);
    // A refused URL ends the thread with an empty response. Start has already answered true by
    // then, so the script sees a finished download of 0 bytes.
    if (url.port == 0 || !IsPlainHostName(url.host))
        return;
    platform::SHttpRequest request;
    request.secure = url.secure;
    request.host = url.host;
    request.port = url.port;
    request.path = url.path;
    request.post = m_post;
    request.body = m_postData;
    request.userAgent = kUserAgent;
    request.referer = url.host;
    request.extraCaFile = m_extraCaFile;
    // Whatever arrived stays the response, complete or not.
    platform::RunHttpRequest(request, *this);
}

bool CHTTPDownloader::OnData(const char* data, std::size_t size)
{
    const bool whole = m_response.Append(data, size);
    // The count is published after the bytes are stored, and also when the piece was cut, so it
    // matches what the buffer holds.
    m_received.store(static_cast<int>(m_response.Size()), std::memory_order_release);
    return whole;
}

bool CHTTPDownloader::IsStopRequested()
{
    // The wait of 0 only polls. Taking the signal resets the event, so the answer is kept in the
    // flag; otherwise a second query in the same transfer would read as no stop.
    if (!m_stopSeen && m_stopEvent.Wait(0))
        m_stopSeen = true;
    return m_stopSeen;
}

CHTTPDownloader* GetHTTPDownloader()
{
    return g_downloader.get();
}

namespace {

// Functions 6 to 9 change the script string a reference argument names;
// without one they change nothing and answer false.
template <class TChange>
bool ChangeString(const tarnvm::CHLLArg& argument, TChange change)
{
    IString* page = argument.GetStringPage();
    if (!page)
        return false;
    const char* current = page->Get();
    std::string text = current ? current : "";
    const std::string before = text;
    const bool result = change(text);
    // A conversion that answers false may still have put marks into the text, so the write depends
    // on a change and not on the result.
    if (text != before)
        page->Set(text.c_str());
    return result;
}

} // namespace

tarnvm::CHLLValue* HTTPDownloaderDispatch(tarnvm::CHLLValue* result, unsigned function,
                                          std::vector<tarnvm::CHLLArg>* arguments)
{
    enum EResult { Void, Bool, Int };
    // Indexed by function number, so its order has to match the cases below. The typed default is
    // set first, which gives every early return a value of the kind the script expects.
    static constexpr EResult kResults[] = {Bool, Bool, Bool, Void, Int, Bool, Bool, Bool, Bool, Bool};
    if (function >= std::size(kResults)) {
        result->SetInvalid();
        return result;
    }
    switch (kResults[function]) {
    case Void: result->SetVoid(); break;
    case Bool: result->SetBool(false); break;
    case Int: result->SetInt(0); break;
    }
    const tarnvm::CHLLArgs a(arguments);
    switch (function) {
    case 6: result->SetBool(ChangeString(a[0], ConvertUtf8ToCp932)); return result;
    case 7: result->SetBool(ChangeString(a[0], ConvertCp932ToUtf8)); return result;
    case 8:
        result->SetBool(ChangeString(a[0], [](std::string& text) {
            EncodeLetters(text);
            return true;
        }));
        return result;
    case 9: result->SetBool(ChangeString(a[0], DecodeLetters)); return result;
    default: break;
    }
    CHTTPDownloader* downloader = GetHTTPDownloader();
    if (!downloader)
        return result;
    switch (function) {
    case 0: result->SetBool(downloader->Start(a[0].GetString(), false, {})); break;
    case 1: result->SetBool(downloader->Start(a[0].GetString(), true, a[1].GetString())); break;
    case 2: result->SetBool(downloader->IsRunning()); break;
    case 3: downloader->Stop(); break;
    case 4: result->SetInt(downloader->GetReceivedSize()); break;
    default: {
        IString* page = a[0].GetStringPage();
        // TakeResponse is called even without a page, so an ended thread is still joined; the
        // answer is then false because nothing was handed over.
        result->SetBool(downloader->TakeResponse(page) && page);
        break;
    }
    }
    return result;
}

bool CreateHTTPDownloader()
{
    platform::PrepareHttpClient();
    g_downloader = std::make_unique<CHTTPDownloader>();
    return hllbinder::RegisterHLLLibrary("HTTPDownloader", HTTPDownloaderDispatch);
}

void DestroyHTTPDownloader()
{
    g_downloader.reset();
}

} // namespace httpdownloader
