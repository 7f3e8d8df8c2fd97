/*
 * Runs one HTTP or HTTPS request with libcurl and blocks until it ends or the receiver asks to
 * stop. RunHttpRequest builds the address and header list, Configure sets up the easy handle, and
 * a multi handle drives it in short steps. Body data reaches the receiver through OnWrite while
 * the transfer runs. The callbacks find the receiver and the extra certificate file through one
 * STransfer on RunHttpRequest's stack.
 */
#include "platform/HttpClient.h"

#include <cstdlib>
#include <memory>
#include <curl/curl.h>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace platform {

namespace {

// Bounds how long a stop request can go unnoticed while the connection is idle.
constexpr int kPollMs = 50;
constexpr long kMaxRedirects = 10;

// Both pointers are borrowed, so the receiver and the request must outlive the transfer.
struct STransfer {
    IHttpReceiver* receiver = nullptr;
    const std::string* extraCaFile = nullptr;
};

std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* cell)
{
    auto* transfer = static_cast<STransfer*>(cell);
    const std::size_t bytes = size * count;
    if (transfer->receiver->IsStopRequested() || !transfer->receiver->OnData(data, bytes))
        return 0; // curl ends the transfer with a write error
    return bytes;
}

// Any value but 0 makes curl abort, which also catches a stop while no body data is arriving.
int OnProgress(void* cell, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<STransfer*>(cell)->receiver->IsStopRequested() ? 1 : 0;
}

// Adds the extra trusted certificates to the store curl filled from the
// system's, so that both are trusted.
CURLcode OnSslContext(CURL*, void* context, void* cell)
{
    const auto* transfer = static_cast<STransfer*>(cell);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    // A file that cannot be loaded fails the connection instead of going on with the system's
    // certificates alone.
    if (!store || X509_STORE_load_file(store, transfer->extraCaFile->c_str()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// '%' passes unchanged, so a path that is already escaped is not escaped twice.
bool IsUrlSafe(unsigned char byte)
{
    return byte > 0x20 && byte < 0x7F;
}

// The '/' after the port is added here, so path comes without a leading one: "a b" on port 80 ends
// as ":80/a%20b".
std::string BuildUrl(const SHttpRequest& request)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = request.secure ? "https://" : "http://";
    url += request.host;
    url += ':';
    url += std::to_string(request.port);
    url += '/';
    for (const char c : request.path) {
        // Plain char may be signed; a byte such as 0xE9 would then give a negative index into kHex
        // instead of "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if (IsUrlSafe(byte)) {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        }
    }
    return url;
}

// CURL and CURLM are both void in curl's headers: one deleter each.
struct SEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The first option that fails stops the rest, and the request is then not sent. curl copies the
// strings set here but not the header list or the POST body, so both must live until the transfer
// is over.
bool Configure(CURL* easy, const SHttpRequest& request, const std::string& url, curl_slist* headers,
               STransfer& transfer)
{
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // Keeps curl from folding "/./" and "/../" out of the path.
    ok = ok && curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    // What asked for TLS is never led out of it.
    ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, request.secure ? "https" : "http,https") ==
                   CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_REFERER, request.referer.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
    // Keeps curl from using signals, which do not go well with threads.
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    // 2 demands that the certificate names the host that was asked for.
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnWrite) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
    // Progress calls are off by default, and OnProgress would never run without this.
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    if (request.post) {
        ok = ok && curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
        // The explicit size lets the body hold zero bytes; curl would otherwise measure it with
        // strlen.
        ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                    static_cast<curl_off_t>(request.body.size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data()) == CURLE_OK;
    }
    if (ok && request.secure && !request.extraCaFile.empty()) {
        // A TLS back end without an OpenSSL context cannot add to the
        // store: the extra file then replaces it.
        if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, OnSslContext) == CURLE_OK)
            ok = curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &transfer) == CURLE_OK;
        else
            ok = curl_easy_setopt(easy, CURLOPT_CAINFO, request.extraCaFile.c_str()) == CURLE_OK;
    }
    return ok;
}

} // namespace

void PrepareHttpClient()
{
    static std::once_flag once;
    // Callers that arrive together wait here until the one initialisation is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string GetExtraCaFileFromEnvironment()
{
    const char* file = std::getenv("MEREL_HTTP_CA_FILE");
    // An unset variable gives an empty string, which Configure takes as no extra file.
    return file ? file : "";
}

bool RunHttpRequest(const SHttpRequest& request, IHttpReceiver& receiver)
{
    PrepareHttpClient();
    STransfer transfer{&receiver, &request.extraCaFile};
    const std::string url = BuildUrl(request);

    // No accept types, no "Expect: 100-continue" wait before a body; a proxy
    // on the way must not answer from its cache.
    std::unique_ptr<curl_slist, SListDeleter> headers;
    // On failure curl leaves the old list as it was, and headers still owns it. On success the
    // returned head is usually the same pointer, so it must be released first, or reset would free
    // the list just extended.
    const auto addHeader = [&headers](const char* header) {
        curl_slist* list = curl_slist_append(headers.get(), header);
        if (!list)
            return false;
        headers.release();
        headers.reset(list);
        return true;
    };
    // A name with nothing after the colon removes the header curl would send by itself.
    bool listed = addHeader("Accept:") && addHeader("Expect:") && addHeader("Cache-Control: no-cache");
    if (request.post)
        listed = listed && addHeader("Content-Type: application/x-www-form-urlencoded");
    if (!listed)
        return false;

    // The handles are declared after the header list so that they are destroyed before it, as the
    // easy handle points to it.
    std::unique_ptr<CURL, SEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, SMultiDeleter> multi(curl_multi_init());
    if (!easy || !multi || !Configure(easy.get(), request, url, headers.get(), transfer))
        return false;
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK)
        return false;

    // curl's own wait would hold a stop back for up to a second: wait in
    // short steps instead and ask the receiver between them.
    bool stopped = false;
    // Starts at 1 so that the first curl_multi_perform, which sets the real count, is reached.
    int running = 1;
    while (running > 0) {
        if (receiver.IsStopRequested()) {
            stopped = true;
            break;
        }
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        // Returns early when there is traffic; kPollMs is only the longest wait.
        if (running > 0 && curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK)
            break;
    }
    // Stays false unless curl reports the transfer as done without error. The HTTP status plays no
    // part: an answer of 404 that arrives whole still counts as complete.
    bool complete = false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get())
            complete = message->data.result == CURLE_OK;
    }
    // The easy handle has to leave the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi.get(), easy.get());
    return complete && !stopped;
}

} // namespace platform
