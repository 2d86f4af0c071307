/*
 * Writes time-stamped, tagged lines to one file for the whole process. The first query opens the
 * file and keeps the result, present or not, in a write-once cell; the tag filter is read the same
 * way, but not before a sink exists. A line passes the filter check first, then takes the sink's
 * mutex to be stamped and written.
 */
#include "quarnel_assets/trace.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/write_once.hpp"

namespace quarnel_assets::trace {

namespace {

// Owns fd but has no destructor that closes it. t0 is set before the sink is handed out, and the
// mutex keeps lines from different threads apart.
struct Sink {
    int fd = -1;
    std::chrono::steady_clock::time_point t0;
    std::mutex mutex;
};

// Absent sink: the trace is off. The filter is absent when every tag passes.
WriteOnce<std::unique_ptr<Sink>> g_sink;
WriteOnce<std::optional<std::vector<std::string>>> g_filter;

void write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // write errors lose the line, never the caller
        // A short write leaves a remainder, which the next round sends.
        s.remove_prefix(size_t(n));
    }
}

// Null both when the switch is unset and when the file cannot be created, so a failed open simply
// means no trace.
std::unique_ptr<Sink> open_sink() {
    auto path = quarnel_assets::switches::move_trace.var();
    if (!path) return nullptr;
    // Truncation starts the file anew at each open, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const std::string msg = fmt::format("dbg-trace: cannot create {}: {}\n", *path, std::strerror(errno));
        std::fputs(msg.c_str(), stderr);
        return nullptr;
    }
    auto sink = std::make_unique<Sink>();
    sink->fd = fd;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double epoch = now.count() < 0 ? 0.0 : std::chrono::duration<double>(now).count();
    // Milliseconds of the epoch: three significant digits (1.73e+09) could not line the trace up
    // against the wall clock, which is what the stamp is for.
    write_all(fd, fmt::format("# t0={:.3f} (unix epoch seconds at t=0)\n", epoch));
    sink->t0 = std::chrono::steady_clock::now();
    return sink;
}

std::optional<std::vector<std::string>> read_filter() {
    auto v = quarnel_assets::switches::move_trace_tags.var();
    if (!v) return std::nullopt;
    std::vector<std::string> tags;
    std::string_view rest = *v;
    while (true) {
        const size_t comma = rest.find(',');
        std::string_view piece = rest.substr(0, comma);
        while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front()))) piece.remove_prefix(1);
        while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.remove_suffix(1);
        // Empty pieces are dropped: " move,,spl " yields "move" and "spl".
        if (!piece.empty()) tags.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // A list of nothing but blanks and commas counts as no filter, so every tag passes rather than
    // none.
    if (tags.empty()) return std::nullopt;
    return tags;
}

Sink* sink() { return g_sink.get_or_init(open_sink).get(); }

}  // namespace

bool enabled() { return sink() != nullptr; }

bool enabled_for(std::string_view tag) {
    if (!sink()) return false;
    const auto& filter = g_filter.get_or_init(read_filter);
    if (!filter) return true;
    for (const auto& t : *filter)
        if (t == tag) return true;
    return false;
}

void line(std::string_view tag, std::string_view text) {
    if (!enabled_for(tag)) return;
    // Not null here, since enabled_for() has just returned true.
    Sink* s = sink();
    std::lock_guard lock(s->mutex);
    // The clock is read under the lock, so the stamps follow the order of the lines in the file.
    const auto since = std::chrono::steady_clock::now() - s->t0;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs);
    const float t = float(secs.count()) + float(nanos.count()) / 1e9f;
    write_all(s->fd, fmt::format("t={:9.3f} {:<4} {}\n", t, tag, text));
}

void reset_for_tests() {
    // The descriptor must be closed while the sink is still reachable; the reset below forgets it.
    if (const auto* s = g_sink.get(); s && *s) ::close((*s)->fd);
    g_sink.reset_for_tests();
    g_filter.reset_for_tests();
}

}  // namespace quarnel_assets::trace
