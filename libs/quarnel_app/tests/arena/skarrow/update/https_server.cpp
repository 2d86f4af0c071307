/*
 * Runs a small HTTPS server on the loopback address so that tests can download from it with curl.
 * The constructor makes a fresh certificate, opens a listening socket, points curl's environment
 * variables at the certificate and starts one thread, which takes clients one after another. Tests
 * register replies with serve and look at the targets asked for with requests; lock_ guards both,
 * since the thread uses them at the same time. The destructor stops the thread before it closes
 * the socket, then restores the environment and deletes the folder.
 */
#include "quarnel_app/tests/arena/skarrow/update/https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace quarnel_app_test::https {

// Owns the three OpenSSL objects. The context takes its own references to the certificate and key,
// so all three are released here. The free functions accept null, which lets a half-filled object
// be destroyed when make_certificate throws midway.
struct Server::Tls {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    SSL_CTX* context = nullptr;
    ~Tls() {
        SSL_CTX_free(context);
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

namespace {

// Takes the oldest entry off OpenSSL's error queue for the message. The text lies in a static
// buffer, and format copies it before anything can overwrite it.
[[noreturn]] void fail(std::string_view what) {
    throw std::runtime_error(fmt::format("https test server: {}: {}", what, ERR_error_string(ERR_get_error(), nullptr)));
}

// A self-signed certificate for 127.0.0.1 (and localhost), valid from an hour ago for a day. It is its
// own trust anchor, so it carries the CA flag and the key usages a verifier looks for.
void make_certificate(Server::Tls& tls) {
    // Stored in tls at once, so that its destructor frees the key if a later step throws.
    tls.key = EVP_EC_gen("P-256");
    if (!tls.key) fail("key");
    tls.certificate = X509_new();
    X509* x = tls.certificate;
    std::random_device rd;
    X509_set_version(x, X509_VERSION_3);
    // The mask keeps 31 bits, so the serial number cannot turn negative even where long has 32
    // bits.
    ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(rd() & 0x7fffffff));
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, tls.key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // The issuer equals the subject, which is what marks the certificate as self-signed.
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject. The "hash" extension is computed from
    // the subject's public key, so the key must already be set at this point.
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
        {NID_subject_key_identifier, "hash"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) fail("extension");
        // X509_add_ext stores a copy, so the extension made here still has to be freed.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above.
    if (X509_sign(x, tls.key, EVP_sha256()) == 0) fail("signing");
    tls.context = SSL_CTX_new(TLS_server_method());
    if (!tls.context || SSL_CTX_use_certificate(tls.context, x) != 1 || SSL_CTX_use_PrivateKey(tls.context, tls.key) != 1)
        fail("context");
}

std::string reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Returns false as soon as a write fails, for instance when the client hung up or the send timeout
// ran out. Capping a write at 65536 bytes also keeps the length within an int. Empty input
// succeeds without calling SSL_write, whose result for zero bytes would not be clear.
bool write_all(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        const int n = SSL_write(ssl, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 16)));
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The request target of "GET <target> HTTP/1.1", or empty.
std::string target_of(std::string_view head) {
    const auto line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    const auto first = line.find(' ');
    if (first == std::string_view::npos) return {};
    const auto second = line.find(' ', first + 1);
    // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so 2 characters from position 4 give "/x".
    // Without a second space the rest of the line is taken.
    return std::string(line.substr(first + 1, second == std::string_view::npos ? second : second - first - 1));
}

}  // namespace

Server::Server() : tls_(std::make_unique<Tls>()) {
    // A client that hangs up mid-body (the downloader past its size limit) must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() / fmt::format("quarnel-https-{}{}", rd(), rd());
    // Creates folder_ along the way, which the certificate file needs.
    std::filesystem::create_directories(folder_ / "curl-home");
    make_certificate(*tls_);
    certificate_ = folder_ / "certificate.pem";
    std::FILE* f = std::fopen(certificate_.c_str(), "wb");
    if (!f || PEM_write_X509(f, tls_->certificate) != 1) fail("writing the certificate");
    std::fclose(f);

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("https test server: socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers in parallel test runs do not collide.
    // getsockname reads the chosen port back into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("https test server: bind");
    port_ = ntohs(address.sin_port);

    const std::pair<const char*, std::string> environment[] = {
        {"CURL_CA_BUNDLE", certificate_.string()},
        {"CURL_HOME", (folder_ / "curl-home").string()},
        {"no_proxy", "127.0.0.1,localhost"},
        {"NO_PROXY", "127.0.0.1,localhost"},
    };
    for (const auto& [name, value] : environment) {
        const char* before = std::getenv(name);
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // unset variable is kept as nullopt, so that it is later removed again and not set to an
        // empty string.
        saved_env_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    // Started last, because run uses the socket and the TLS context. The socket already listens,
    // so a client may connect as soon as the constructor returns.
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

Server::~Server() {
    thread_.request_stop();
    // Joined by hand because a jthread would join only when the members are destroyed, after the
    // socket is closed. An idle thread notices the stop within about 50 ms; a busy one finishes
    // its client first.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    for (const auto& [name, value] : saved_env_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // With an error code remove_all reports failure without a filesystem exception, which must not
    // escape a destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

// May be called while the server runs; a second reply for the same path replaces the first. The
// path must equal the request target exactly, including any query.
void Server::serve(std::string path, Reply reply) {
    std::lock_guard guard(lock_);
    replies_[std::move(path)] = std::move(reply);
}

std::string Server::url(std::string_view path) const { return fmt::format("https://127.0.0.1:{}{}", port_, path); }

// Returns a copy, so the caller can read it while the thread goes on recording.
std::vector<std::string> Server::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

void Server::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd waiting{listener_, POLLIN, 0};
        // The wait ends after 50 ms so that a stop request is seen without a client. A timeout and
        // an error both lead back to the loop condition.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // A client that stops talking cannot hold the server (and the test) for long.
        timeval timeout{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        answer(client);
        ::close(client);
    }
}

void Server::answer(int client) {
    SSL* ssl = SSL_new(tls_->context);
    if (!ssl) return;
    SSL_set_fd(ssl, client);
    // A client that breaks off the handshake, say because it rejects the certificate, leaves no
    // entry in requests_.
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    std::string head;
    char buffer[4096];
    // Reads up to the blank line that ends the headers. The limit is tested before a read, so head
    // can grow to 16383 + 4096 bytes at most. If the client stops early, what has arrived is still
    // answered.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
    }
    const std::string target = target_of(head);
    Reply reply{404, "not here\n", Framing::Announced};
    {
        // The reply is copied under the lock and sent after it is released, so a slow client does
        // not block serve or requests.
        std::lock_guard guard(lock_);
        requests_.push_back(target);
        if (auto it = replies_.find(target); it != replies_.end()) reply = it->second;
    }
    std::string response = fmt::format("HTTP/1.1 {} {}\r\nConnection: close\r\n", reply.status, reason(reply.status));
    // Each case also adds the blank line that ends the headers. For a body of 5 bytes Announced
    // states 5, while CutShort states 15, so the client sees the connection end 10 bytes early.
    // Unannounced states no length, and the close marks the end.
    switch (reply.framing) {
        case Framing::Announced: response += fmt::format("Content-Length: {}\r\n\r\n", reply.body.size()); break;
        case Framing::Unannounced: response += "\r\n"; break;
        case Framing::Chunked: response += "Transfer-Encoding: chunked\r\n\r\n"; break;
        case Framing::CutShort: response += fmt::format("Content-Length: {}\r\n\r\n", reply.body.size() + 10); break;
    }
    if (write_all(ssl, response)) {
        if (reply.framing == Framing::Chunked) {
            std::string_view rest = reply.body;
            bool ok = true;
            while (ok && !rest.empty()) {
                // A body of 5000 bytes goes out as chunks of 4096 and 904 bytes, with the sizes
                // written in hex as 1000 and 388. An empty body sends just the closing zero chunk.
                const std::string_view chunk = rest.substr(0, 4096);
                ok = write_all(ssl, fmt::format("{:x}\r\n", chunk.size())) && write_all(ssl, chunk) && write_all(ssl, "\r\n");
                rest.remove_prefix(chunk.size());
            }
            if (ok) write_all(ssl, "0\r\n\r\n");
        } else {
            write_all(ssl, reply.body);
        }
    }
    // Tells the client that the TLS stream ends here on purpose. The socket itself stays open and
    // is closed by run.
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

}  // namespace quarnel_app_test::https
