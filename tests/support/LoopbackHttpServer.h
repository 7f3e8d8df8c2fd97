#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;
typedef struct ssl_ctx_st SSL_CTX;

namespace testsupport {

// A self-signed certificate for the name 127.0.0.1, made at run time.
class CTestCertificate {
public:
    CTestCertificate();
    ~CTestCertificate();
    CTestCertificate(const CTestCertificate&) = delete;
    CTestCertificate& operator=(const CTestCertificate&) = delete;

    bool IsValid() const { return m_certificate != nullptr; }
    // The certificate in PEM form, for a client to trust.
    bool WritePem(const std::string& hostPath) const;

    X509* Certificate() const { return m_certificate; }
    EVP_PKEY* Key() const { return m_key; }

private:
    EVP_PKEY* m_key = nullptr;
    X509* m_certificate = nullptr;
};

// What the server answers for one request target.
struct SHttpReply {
    std::string status = "200 OK";
    // Further header lines, each ending in "\r\n".
    std::string headers;
    std::string body;
    // Sends only this many bytes of the body (the length header still
    // announces all of it), then stays silent until the client goes away or
    // the server ends.
    std::size_t stallAfter = std::string::npos;
    // Announces no length and sends the body over and over until the
    // client goes away or the server ends.
    bool endless = false;
};

// One request as it arrived.
struct SSeenRequest {
    std::string requestLine;
    // "Name: value" lines in the order sent.
    std::vector<std::string> headers;
    std::string body;

    // The value of the first header of the name (ASCII case ignored);
    // "<absent>" when there is none.
    std::string Header(std::string_view name) const;
};

// An HTTP/1.1 server on 127.0.0.1 for one test, over TLS when given a
// certificate. One connection at a time; each reply closes its connection.
// Targets without a reply get "404 Not Found".
class CLoopbackHttpServer {
public:
    // Port 0 takes any free port.
    explicit CLoopbackHttpServer(const CTestCertificate* tls = nullptr, std::uint16_t port = 0);
    ~CLoopbackHttpServer();
    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    bool IsListening() const { return m_listener >= 0; }
    std::uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>" or "https://..." followed by the target.
    std::string Url(std::string_view target) const;

    // The target as the request line names it ("/a/b?c").
    void SetReply(const std::string& target, SHttpReply reply);
    std::vector<SSeenRequest> Requests() const;
    // True once `count` requests have arrived within the time.
    bool WaitForRequests(std::size_t count, int timeoutMs = 10000) const;

private:
    void Serve();
    void Handle(int socket);

    int m_listener = -1;
    std::uint16_t m_port = 0;
    SSL_CTX* m_tls = nullptr;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::map<std::string, SHttpReply> m_replies;
    std::vector<SSeenRequest> m_requests;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace testsupport
