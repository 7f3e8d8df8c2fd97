/*
 * Runs a small HTTP/1.1 server on a background thread, in the clear or over TLS with a certificate
 * generated in the process. The thread polls the listener, handles one connection to its end,
 * records the request and sends the reply stored for its target. The test's thread and the
 * server's thread share the replies and the recorded requests under one mutex, and a condition
 * variable announces each arrival. Waits are short polls or socket calls with time limits, so the
 * destructor can set the stop flag and join the thread.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Checked before each read of up to 4096 bytes, so the buffer can end slightly above this size.
constexpr std::size_t kMaxHead = 64 * 1024;

bool AddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate because it signs itself. The "hash" value needs
    // the subject's public key from this context, so the key must be set before that extension is
    // added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// Reads and writes one connection, in the clear or over TLS.
class CConnection {
public:
    CConnection(int socket, SSL* ssl) : m_socket(socket), m_ssl(ssl) {}
    ~CConnection()
    {
        // TLS goes first because its closing message still needs the socket. SSL_set_fd leaves the
        // descriptor with the caller, so SSL_free does not close it and the close below is needed
        // in both modes.
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        close(m_socket);
    }
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // Returns the number of bytes read; zero or less means the peer closed, an error occurred or
    // the receive limit ran out.
    int Read(char* buffer, int size)
    {
        if (m_ssl)
            return SSL_read(m_ssl, buffer, size);
        return static_cast<int>(recv(m_socket, buffer, static_cast<std::size_t>(size), 0));
    }

    bool Write(std::string_view bytes)
    {
        // One call may take only part of the bytes, so the loop drops what was sent and goes on
        // with the rest.
        while (!bytes.empty()) {
            const int n = m_ssl ? SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()))
                                : static_cast<int>(send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Until the peer closes or `stop` is set.
    void WaitForPeerToLeave(const std::atomic<bool>& stop)
    {
        char buffer[256];
        while (!stop) {
            pollfd entry{m_socket, POLLIN, 0};
            // Wakes every 20 ms to look at the stop flag. Bytes that arrive meanwhile are read and
            // dropped; only a closed or failed connection ends the wait early.
            const int ready = poll(&entry, 1, 20);
            if (ready < 0 && errno != EINTR)
                return;
            if (ready > 0 && Read(buffer, sizeof buffer) <= 0)
                return;
        }
    }

private:
    int m_socket;
    SSL* m_ssl;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Maps ASCII capitals only, whatever the locale: 'A' is 65, and 65 + 32 is 97, 'a'.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

// Each step runs only if the ones before it succeeded, and m_certificate is set only when all did,
// so IsValid stands for the whole chain. A key made before a failure stays in m_key for the
// destructor.
CTestCertificate::CTestCertificate()
{
    m_key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (!m_key || !certificate) {
        X509_free(certificate);
        return;
    }
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    bool ok = X509_set_version(certificate, 2) == 1;
    ok = ok && ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(getpid())) == 1;
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) != nullptr;
    ok = ok && X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600) != nullptr;
    ok = ok && X509_set_pubkey(certificate, m_key) == 1;
    X509_NAME* name = X509_get_subject_name(certificate);
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0) == 1;
    // The name pointer belongs to the certificate and is not freed here. Using the subject as
    // issuer makes the certificate self-signed.
    ok = ok && X509_set_issuer_name(certificate, name) == 1;
    ok = ok && AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    ok = ok && AddExtension(certificate, NID_subject_key_identifier, "hash");
    // Clients match an IP address against this extension, not against the common name.
    ok = ok && AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers all the fields set above. X509_sign returns
    // the signature's size, hence the test for more than zero.
    ok = ok && X509_sign(certificate, m_key, EVP_sha256()) > 0;
    if (ok)
        m_certificate = certificate;
    else
        X509_free(certificate);
}

CTestCertificate::~CTestCertificate()
{
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
}

bool CTestCertificate::WritePem(const std::string& hostPath) const
{
    FILE* file = std::fopen(hostPath.c_str(), "w");
    if (!file)
        return false;
    const bool written = m_certificate && PEM_write_X509(file, m_certificate) == 1;
    // The close comes first in the condition, so the file is closed even when nothing was written.
    // A failed close counts as a failed write, since buffered bytes may be lost there.
    return std::fclose(file) == 0 && written;
}

std::string SSeenRequest::Header(std::string_view name) const
{
    for (const std::string& line : headers) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && EqualsIgnoringCase(std::string_view(line).substr(0, colon), name)) {
            // For "Content-Length: 12" the colon is at 14 and the value starts at 16. A header
            // with nothing after its colon gives an empty string, which stays distinct from
            // "<absent>".
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return "<absent>";
}

// Every early return leaves m_listener at -1, so IsListening reports the failure and no thread
// runs. The destructor frees whatever was made by then.
CLoopbackHttpServer::CLoopbackHttpServer(const CTestCertificate* tls, std::uint16_t port)
{
    // A client that goes away mid-reply must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        m_tls = SSL_CTX_new(TLS_server_method());
        if (!m_tls || !tls->IsValid() || SSL_CTX_use_certificate(m_tls, tls->Certificate()) != 1 ||
            SSL_CTX_use_PrivateKey(m_tls, tls->Key()) != 1)
            return;
    }
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    const int yes = 1;
    // Lets a test bind a fixed port again while old connections on it are still in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // With port 0 the system chooses the port at bind, so getsockname is needed to learn the real
    // one.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return;
    }
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    // Starts last, because the thread uses the listener and the TLS context without a lock.
    m_thread = std::thread([this] { Serve(); });
}

CLoopbackHttpServer::~CLoopbackHttpServer()
{
    m_stop = true;
    // The join must precede the close and the free below, since the thread still uses both. It may
    // wait for a connection in progress to reach its next check or time limit.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
    SSL_CTX_free(m_tls);
}

std::string CLoopbackHttpServer::Url(std::string_view target) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + std::string(target);
}

void CLoopbackHttpServer::SetReply(const std::string& target, SHttpReply reply)
{
    const std::lock_guard lock(m_mutex);
    m_replies[target] = std::move(reply);
}

std::vector<SSeenRequest> CLoopbackHttpServer::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

bool CLoopbackHttpServer::WaitForRequests(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before waiting, so requests that arrived earlier count. On a timeout
    // the result is the condition's last value.
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

void CLoopbackHttpServer::Serve()
{
    while (!m_stop) {
        pollfd entry{m_listener, POLLIN, 0};
        // A timeout and an error both lead back to the stop flag, at most 20 ms later.
        if (poll(&entry, 1, 20) <= 0)
            continue;
        const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket >= 0)
            Handle(socket);
    }
}

void CLoopbackHttpServer::Handle(int socket)
{
    // A client that stops talking cannot hold the server for long.
    const timeval limit{5, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = nullptr;
    if (m_tls) {
        ssl = SSL_new(m_tls);
        if (!ssl) {
            // No CConnection owns the socket yet, so it is closed by hand. Once one is made below,
            // every return closes it.
            close(socket);
            return;
        }
        SSL_set_fd(ssl, socket);
    }
    CConnection connection(socket, ssl);
    if (ssl && SSL_accept(ssl) != 1) {
        // OpenSSL's error queue belongs to the thread and outlives this connection, so it is
        // emptied before the next one.
        ERR_clear_error();
        return;
    }

    std::string received;
    std::size_t headEnd = std::string::npos;
    char buffer[4096];
    // Searches everything received so far, because the blank line may be split between two reads.
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos && received.size() < kMaxHead) {
        const int n = connection.Read(buffer, sizeof buffer);
        if (n <= 0)
            return;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    if (headEnd == std::string::npos)
        return;
    SSeenRequest request;
    std::size_t start = 0;
    // For "GET /a HTTP/1.1", "Host: x" and the blank line, headEnd is 24. The first line ends at
    // 15, the second runs from 17 to 24, and start becomes 26, which ends the loop.
    while (start < headEnd) {
        std::size_t end = received.find("\r\n", start);
        if (end > headEnd)
            end = headEnd;
        std::string line = received.substr(start, end - start);
        if (request.requestLine.empty())
            request.requestLine = std::move(line);
        else
            request.headers.push_back(std::move(line));
        start = end + 2;
    }
    // The read that completed the head may already hold part of the body. The loop below fetches
    // only what Content-Length says is still to come, and a body cut short is recorded as far as
    // it got.
    request.body = received.substr(headEnd + 4);
    const std::string lengthText = request.Header("Content-Length");
    const std::size_t length = lengthText == "<absent>" ? 0 : std::strtoul(lengthText.c_str(), nullptr, 10);
    while (request.body.size() < length) {
        const int n = connection.Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.body.append(buffer, static_cast<std::size_t>(n));
    }

    // In "GET /a HTTP/1.1" the target runs from 4 to 6, giving "/a". With no space at all, npos +
    // 1 wraps to 0 and the whole line is the target.
    const std::size_t targetStart = request.requestLine.find(' ') + 1;
    const std::size_t targetEnd = request.requestLine.find(' ', targetStart);
    const std::string target = request.requestLine.substr(targetStart, targetEnd - targetStart);
    SHttpReply reply;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_replies.find(target);
        if (found != m_replies.end())
            reply = found->second;
        else
            reply = SHttpReply{"404 Not Found", {}, "missing", std::string::npos};
        // Recorded before any reply byte is sent, so a client that has its answer finds the
        // request in Requests. The reply was copied under the same lock, so a later SetReply
        // cannot change it midway.
        m_requests.push_back(std::move(request));
    }
    m_arrived.notify_all();

    if (reply.endless) {
        if (connection.Write("HTTP/1.1 " + reply.status + "\r\nConnection: close\r\n" + reply.headers + "\r\n"))
            while (!m_stop && connection.Write(reply.body)) {
            }
        return;
    }
    const std::string head = "HTTP/1.1 " + reply.status + "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                             "\r\nConnection: close\r\n" + reply.headers + "\r\n";
    // With a body of 10 bytes and stallAfter 4, the head announces 10 and 4 are sent. A stallAfter
    // equal to the body's size, or the default npos, sends everything.
    const bool stall = reply.stallAfter < reply.body.size();
    if (!connection.Write(head + reply.body.substr(0, stall ? reply.stallAfter : reply.body.size())))
        return;
    if (stall)
        connection.WaitForPeerToLeave(m_stop);
}

} // namespace testsupport
