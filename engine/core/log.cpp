#include "engine/core/log.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <source_location>
#include <thread>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace engine::log {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Clock::rep NO_ORIGIN = std::numeric_limits<Clock::rep>::min();

struct State {
    std::shared_mutex filter_mutex;
    Filter filter;
    // The lowest level any directive lets through: events below it are refused without a lock.
    std::atomic<unsigned char> floor{static_cast<unsigned char>(Level::Info)};
    std::atomic<bool> has_directives{false};

    std::atomic<bool> console{true};
    std::once_flag console_once;
    std::shared_ptr<spdlog::logger> console_logger;

    std::mutex ring_mutex;
    std::deque<std::string> ring;
    std::size_t ring_capacity = DEFAULT_RING_CAPACITY;
    std::atomic<Clock::rep> origin{NO_ORIGIN};  // the instant of the first event kept
};

// A copy of the ring in fixed storage for a fatal-signal handler, which may neither lock nor
// allocate. Written under the ring's lock; a line being written at the moment of the crash may come
// out torn, which a crash report can live with.
constexpr std::size_t MIRROR_SLOTS = DEFAULT_RING_CAPACITY, MIRROR_LINE = 400;
struct Mirror {
    char lines[MIRROR_SLOTS][MIRROR_LINE];
    std::atomic<std::uint16_t> length[MIRROR_SLOTS];
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::size_t> keep{MIRROR_SLOTS};
};
Mirror g_mirror;

void mirror_line(std::string_view line) {
    const std::uint64_t n = g_mirror.next.load(std::memory_order_relaxed);
    const std::size_t slot = std::size_t(n % MIRROR_SLOTS);
    const std::size_t len = std::min(line.size(), MIRROR_LINE);
    g_mirror.length[slot].store(0, std::memory_order_relaxed);
    std::memcpy(g_mirror.lines[slot], line.data(), len);
    g_mirror.length[slot].store(std::uint16_t(len), std::memory_order_release);
    g_mirror.next.store(n + 1, std::memory_order_release);
}

// Deliberately never destroyed: threads and static destructors may still log while the process
// ends, and a crash handler may read the ring at any moment.
State& state() {
    static State& s = *new State;
    return s;
}

spdlog::logger& console_logger(State& s) {
    std::call_once(s.console_once, [&s] {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        s.console_logger = std::make_shared<spdlog::logger>("engine", std::move(sink));
        s.console_logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%Y-%m-%dT%H:%M:%S.%eZ %v", spdlog::pattern_time_type::utc));
        s.console_logger->set_level(spdlog::level::trace);
        s.console_logger->flush_on(spdlog::level::warn);
    });
    return *s.console_logger;
}

spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
        case Level::Trace: return spdlog::level::trace;
        case Level::Debug: return spdlog::level::debug;
        case Level::Info: return spdlog::level::info;
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        case Level::Off: break;
    }
    return spdlog::level::off;
}

// True when `target` is `prefix` or lies below it ("a::b" below "a").
bool covers(std::string_view prefix, std::string_view target) {
    if (!target.starts_with(prefix)) return false;
    return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

Level level_for(const Filter& f, std::string_view target) {
    Level level = f.level;
    std::size_t best = 0;
    bool found = false;
    for (const auto& [prefix, lvl] : f.targets) {
        if (covers(prefix, target) && (!found || prefix.size() > best)) {
            level = lvl;
            best = prefix.size();
            found = true;
        }
    }
    return level;
}

void keep_in_ring(State& s, Level level, std::string_view target, std::string_view text) {
    const auto now = Clock::now().time_since_epoch().count();
    auto origin = s.origin.load(std::memory_order_acquire);
    if (origin == NO_ORIGIN) {
        // The first event sets the origin, unless another thread's got there first (then the
        // failed exchange leaves that thread's origin in `origin`).
        if (s.origin.compare_exchange_strong(origin, now, std::memory_order_acq_rel)) origin = now;
    }
    const double secs = std::chrono::duration<double>(Clock::duration(now - origin)).count();
    // The line is built before the lock, so the lock is held only for the pop and the push.
    std::string line = fmt::format("+{:9.3f}s {:<5} {}: {}", secs, level_name(level), target, text);
    std::unique_lock lock(s.ring_mutex);
    if (s.ring_capacity == 0) return;
    while (s.ring.size() >= s.ring_capacity) s.ring.pop_front();
    mirror_line(line);
    s.ring.push_back(std::move(line));
}

// The debug form of a text: quoted, with quotes, backslashes and control characters escaped.
void append_quoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f)
                    fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", c);
                else
                    out.push_back(ch);
        }
    }
    out.push_back('"');
}

}  // namespace

std::string_view level_name(Level level) noexcept {
    switch (level) {
        case Level::Trace: return "TRACE";
        case Level::Debug: return "DEBUG";
        case Level::Info: return "INFO";
        case Level::Warn: return "WARN";
        case Level::Error: return "ERROR";
        case Level::Off: break;
    }
    return "OFF";
}

void set_filter(Filter f) {
    auto& s = state();
    std::unique_lock lock(s.filter_mutex);
    Level floor = f.level;
    for (const auto& d : f.targets) floor = std::min(floor, d.second);
    s.has_directives.store(!f.targets.empty(), std::memory_order_relaxed);
    s.filter = std::move(f);
    s.floor.store(static_cast<unsigned char>(floor), std::memory_order_release);
}

Filter filter() {
    auto& s = state();
    std::shared_lock lock(s.filter_mutex);
    return s.filter;
}

void set_level(Level level) {
    Filter f = filter();
    f.level = level;
    set_filter(std::move(f));
}

namespace {

// Below the floor no directive lets an event through, which is known without a lock.
bool below_floor(const State& s, Level level) noexcept {
    return level == Level::Off || static_cast<unsigned char>(level) < s.floor.load(std::memory_order_acquire);
}

// For an event above the floor: whether its target's level lets it through. Without directives the
// floor is the default level.
bool target_passes(State& s, Level level, std::string_view target) noexcept {
    if (!s.has_directives.load(std::memory_order_relaxed)) return true;
    std::shared_lock lock(s.filter_mutex);
    return static_cast<unsigned char>(level) >= static_cast<unsigned char>(level_for(s.filter, target));
}

// A module path long enough for any source file of the tree.
struct ModuleBuf {
    char bytes[192];
};

// The target an event logs under when it passes the filter, else none: the caller's, or for an
// empty one the module path of `file` (written into `buf`), worked out only for an event above the
// floor and then only once.
std::optional<std::string_view> admitted(Level level, std::string_view target, const char* file, ModuleBuf& buf) {
    auto& s = state();
    if (below_floor(s, level)) return std::nullopt;
    if (target.empty()) target = module_path(file, buf.bytes);
    if (!target_passes(s, level, target)) return std::nullopt;
    return target;
}

}  // namespace

bool enabled(Level level, std::string_view target, std::source_location at) noexcept {
    ModuleBuf buf;
    return admitted(level, target, at.file_name(), buf).has_value();
}

void set_console(bool on) { state().console.store(on, std::memory_order_relaxed); }

std::string_view module_path(std::string_view file, std::span<char> out) noexcept {
    // The build maps the source tree's root away; a path the compiler was given relative to the
    // build tree still starts with "../".
    while (file.starts_with("../") || file.starts_with("./")) file.remove_prefix(file.starts_with("./") ? 2 : 3);
    while (file.starts_with("/")) file.remove_prefix(1);
    if (file.starts_with("libs/")) file.remove_prefix(5);
    if (const auto dot = file.rfind('.'); dot != std::string_view::npos && file.find('/', dot) == std::string_view::npos)
        file = file.substr(0, dot);
    std::size_t n = 0;
    for (const char c : file) {
        if (c == '/') {
            if (n + 2 > out.size()) break;
            out[n++] = ':';
            out[n++] = ':';
        } else {
            if (n + 1 > out.size()) break;
            out[n++] = c;
        }
    }
    return {out.data(), n};
}

namespace {

// One event that passed the filter: into the ring and onto the console. The console names the
// target only when the caller gave one; the ring always does.
void emit(Level level, std::string_view target, bool named, std::string_view text) {
    auto& s = state();
    keep_in_ring(s, level, target, text);
    if (s.console.load(std::memory_order_relaxed)) {
        auto& logger = console_logger(s);
        if (!named)
            logger.log(to_spdlog(level), "{:>5} {}", level_name(level), text);
        else
            logger.log(to_spdlog(level), "{:>5} {}: {}", level_name(level), target, text);
    }
}

std::string format_text(fmt::string_view format, fmt::format_args args) {
    try {
        return fmt::vformat(format, args);
    } catch (const fmt::format_error& e) {
        // Only reachable with a run-time format string; keep the event rather than lose it.
        return fmt::format("{} (format error: {})", std::string_view(format.data(), format.size()), e.what());
    }
}

}  // namespace

void write(Level level, std::string_view target, std::string_view text, std::source_location at) {
    ModuleBuf buf;
    const auto as = admitted(level, target, at.file_name(), buf);
    if (!as) return;
    emit(level, *as, !target.empty(), text);
}

void vwrite(Level level, std::string_view target, fmt::string_view format, fmt::format_args args) {
    auto& s = state();
    if (below_floor(s, level) || !target_passes(s, level, target)) return;
    emit(level, target, true, format_text(format, args));
}

void vwrite_in(Level level, const char* file, fmt::string_view format, fmt::format_args args) {
    ModuleBuf buf;
    const auto as = admitted(level, {}, file, buf);
    if (!as) return;
    emit(level, *as, false, format_text(format, args));
}

void write(Level level, std::string_view target, std::string_view text, std::span<const Field> fields,
           std::source_location at) {
    ModuleBuf buf;
    const auto as = admitted(level, target, at.file_name(), buf);
    if (!as) return;
    std::string line(text);
    for (const auto& f : fields) {
        line.push_back(' ');
        line.append(f.name);
        line.push_back('=');
        std::visit(
            [&line](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string_view>)
                    append_quoted(line, v);
                else
                    fmt::format_to(std::back_inserter(line), "{}", v);
            },
            f.value);
    }
    emit(level, *as, !target.empty(), line);
}

void set_ring_capacity(std::size_t lines) {
    auto& s = state();
    std::unique_lock lock(s.ring_mutex);
    s.ring_capacity = lines;
    g_mirror.keep.store(std::min(lines, MIRROR_SLOTS), std::memory_order_release);
    while (s.ring.size() > lines) s.ring.pop_front();
}

std::size_t ring_capacity() {
    auto& s = state();
    std::unique_lock lock(s.ring_mutex);
    return s.ring_capacity;
}

std::vector<std::string> recent() {
    auto& s = state();
    // Polled rather than waited for: a crash handler must not hang on a lock whose holder died.
    const auto give_up = Clock::now() + std::chrono::milliseconds(250);
    std::unique_lock lock(s.ring_mutex, std::try_to_lock);
    while (!lock.owns_lock()) {
        if (Clock::now() >= give_up) return {};
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        lock.try_lock();
    }
    return {s.ring.begin(), s.ring.end()};
}

void clear_recent() {
    auto& s = state();
    std::unique_lock lock(s.ring_mutex);
    s.ring.clear();
    g_mirror.next.store(0, std::memory_order_release);
    s.origin.store(NO_ORIGIN, std::memory_order_release);
}

}  // namespace engine::log

namespace engine::log {

std::size_t copy_recent_signal_safe(char* out, std::size_t capacity, std::size_t* bytes) noexcept {
    const std::uint64_t next = g_mirror.next.load(std::memory_order_acquire);
    const std::uint64_t keep = std::min<std::uint64_t>(next, g_mirror.keep.load(std::memory_order_acquire));
    std::size_t used = 0, lines = 0;
    for (std::uint64_t i = next - keep; i < next; ++i) {
        const std::size_t slot = std::size_t(i % MIRROR_SLOTS);
        const std::size_t len = g_mirror.length[slot].load(std::memory_order_acquire);
        if (used + len + 1 > capacity) break;
        std::memcpy(out + used, g_mirror.lines[slot], len);
        used += len;
        out[used++] = '\n';
        ++lines;
    }
    if (bytes) *bytes = used;
    return lines;
}

std::string quoted(std::string_view text) {
    std::string out;
    append_quoted(out, text);
    return out;
}

}  // namespace engine::log
