#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One HTTP/1.1 request over libcurl, run to its end on the calling thread.
namespace platform {

struct SHttpRequest {
    // "https" goes over TLS, the peer's certificate checked against the
    // system's store (and the extra file below).
    bool secure = false;
    std::string host;
    std::uint16_t port = 80;
    // Sent as "/" followed by these bytes; bytes a URL cannot carry (controls,
    // space, 8-bit) are percent-encoded, nothing else is touched.
    std::string path;
    bool post = false;
    std::string body;
    std::string userAgent;
    std::string referer;
    // A PEM file whose certificates are trusted besides the system's store;
    // empty for none.
    std::string extraCaFile;
};

class IHttpReceiver {
public:
    // A piece of the response body; false ends the transfer.
    virtual bool OnData(const char* data, std::size_t size) = 0;
    // Asked between pieces and at least every 50 ms while the transfer
    // waits (connecting, or a silent server); true ends it.
    virtual bool IsStopRequested() = 0;

protected:
    ~IHttpReceiver() = default;
};

// Sends the request and hands the body to the receiver, whatever the status.
// Redirects are followed over http and https only, and from https over
// https only; a proxy comes from the
// environment (http_proxy, https_proxy, no_proxy). True when the body
// arrived whole; false when the transfer failed, was refused by the
// receiver or stopped.
bool RunHttpRequest(const SHttpRequest& request, IHttpReceiver& receiver);

// The file named by MEREL_HTTP_CA_FILE (trusted besides the system's store,
// for tests), or empty. Read it on the main thread.
std::string GetExtraCaFileFromEnvironment();

// Sets libcurl up once; call on the main thread before the first request.
void PrepareHttpClient();

} // namespace platform
