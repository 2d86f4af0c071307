// A loopback HTTPS file server for the self-update tests: it serves given paths with given bodies on
// 127.0.0.1 under a self-signed certificate made for the test, so the real downloader can fetch
// from it without any network. While it exists, the process environment that child processes
// inherit points the downloader at that certificate (CURL_CA_BUNDLE), at an empty configuration
// folder (CURL_HOME) and past any proxy (no_proxy); the previous values come back afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quarnel_app_test::https {

// How a reply's body is framed on the wire.
enum class Framing : uint8_t {
    Announced,    // Content-Length gives the body's size
    Unannounced,  // no Content-Length: the body ends when the connection closes
    Chunked,      // Transfer-Encoding: chunked, so no size is announced either
    CutShort,     // Content-Length announces 10 bytes more than are sent, then the connection closes
};

struct Reply {
    int status = 200;
    std::string body;
    Framing framing = Framing::Announced;
};

class Server {
public:
    // Makes the key and certificate, binds an ephemeral loopback port and starts serving.
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Serves `path` (the request target, e.g. "/stable/tovrin-update.txt") with `reply` from now on.
    // Unknown paths get 404.
    void serve(std::string path, Reply reply);
    // Shorthand: status 200, announced length.
    void serve(std::string path, std::string body) { serve(std::move(path), Reply{200, std::move(body)}); }

    // "https://127.0.0.1:<port><path>".
    std::string url(std::string_view path) const;
    uint16_t port() const { return port_; }
    // The PEM file of the certificate the server presents (and the downloader trusts).
    const std::filesystem::path& certificate() const { return certificate_; }
    // The request targets received so far, in order.
    std::vector<std::string> requests() const;

    struct Tls;  // the OpenSSL objects, kept out of this header

private:
    void run(std::stop_token stop);
    void answer(int client);

    std::filesystem::path folder_;
    std::filesystem::path certificate_;
    std::unique_ptr<Tls> tls_;
    int listener_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex lock_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
    std::jthread thread_;
};

}  // namespace quarnel_app_test::https
