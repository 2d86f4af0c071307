#include "quarnel_app/crash.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <typeinfo>

#include <cxxabi.h>
#include <fmt/format.h>

#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/local_state.hpp"

namespace quarnel_app::crash {

namespace {

// Everything the hook touches lives here, in static storage prepared at installation: a fatal
// signal may come while the heap is broken, so the report is written with fixed buffers and
// async-signal-safe calls only.
constexpr size_t kPath = 4096, kLine = 2048, kLog = 200 * 402, kFrames = 64;

struct Prepared {
    bool installed = false;
    bool has_home = false;
    char diagnostics[kPath] = {};
    char build_line[kLine] = {};
    char process_name[17] = {};
    pid_t main_tid = 0;
    timespec installed_at = {};
    struct sigaction previous[32] = {};
    std::terminate_handler previous_terminate = nullptr;
    // Scratch for the crash itself.
    char message[kLine] = {};
    char at[kPath] = {};
    char text[kLine * 4] = {};
    char log[kLog] = {};
    char file[kPath + 64] = {};
    void* frames[kFrames] = {};
};
Prepared g;
std::atomic<bool> g_reported{false};
// Set when the first crash's report is finished (or given up): a second crashing thread waits for
// it, so that its own end of the process does not cut the report short.
std::atomic<bool> g_report_done{false};

void wait_for_report() {
    for (int i = 0; i < 500 && !g_report_done.load(); ++i) {
        timespec ten_ms{0, 10000000};
        ::nanosleep(&ten_ms, nullptr);
    }
}

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// ---- async-signal-safe text building ----
struct Out {
    char* p;
    size_t cap, n = 0;
    void put(const char* s, size_t len) {
        len = std::min(len, cap - n);
        std::memcpy(p + n, s, len);
        n += len;
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(unsigned long long v) {
        char buf[24];
        size_t i = sizeof buf;
        do buf[--i] = char('0' + v % 10), v /= 10;
        while (v);
        put(buf + i, sizeof buf - i);
    }
};

void copy_text(char* dst, size_t cap, const char* src, size_t len) {
    if (len >= cap) len = cap - 1;
    std::memcpy(dst, src, len);
    dst[len] = 0;
}

// Whether every byte went out.
bool write_all(int fd, const char* s, size_t len) {
    while (len > 0) {
        ssize_t n = ::write(fd, s, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        s += n;
        len -= size_t(n);
    }
    return true;
}
void write_str(int fd, const char* s) { (void)write_all(fd, s, std::strlen(s)); }

// mkdir -p over a copy of the path.
bool make_dirs(const char* path) {
    char buf[kPath];
    copy_text(buf, sizeof buf, path, std::strlen(path));
    for (char* p = buf + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = 0;
        if (::mkdir(buf, 0755) != 0 && errno != EEXIST) return false;
        *p = '/';
    }
    return ::mkdir(buf, 0755) == 0 || errno == EEXIST;
}

long long unix_now() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec < 0 ? 0 : t.tv_sec;
}

void thread_name(char* out, size_t cap) {
    const pid_t tid = pid_t(::syscall(SYS_gettid));
    if (tid == g.main_tid) {
        copy_text(out, cap, "main", 4);
        return;
    }
    char name[17] = {};
    if (::prctl(PR_GET_NAME, name) != 0 || name[0] == 0 || std::strcmp(name, g.process_name) == 0) {
        // A thread nobody named carries the process's name.
        copy_text(out, cap, "<unnamed>", 9);
        return;
    }
    copy_text(out, cap, name, std::strlen(name));
}

void write_report_text();
void set_facts(const char* message, size_t message_len, const char* at, size_t at_len);

// Writes the report for the first crash; the rest of the process's crashes write nothing and wait
// for that report to be finished.
void write_report(const char* message, size_t message_len, const char* at, size_t at_len) {
    if (g_reported.exchange(true)) {
        wait_for_report();
        return;
    }
    set_facts(message, message_len, at, at_len);
    write_report_text();
    g_report_done.store(true);
}

void write_report_text() {
    if (!g.has_home) return;

    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = (now.tv_sec - g.installed_at.tv_sec) * 1000000000LL + (now.tv_nsec - g.installed_at.tv_nsec);
    if (ns < 0) ns = 0;
    const unsigned long long tenths = (unsigned long long)(ns + 50000000) / 100000000ULL;

    char thread[64];
    thread_name(thread, sizeof thread);

    Out o{g.text, sizeof g.text};
    o.put("quarnel crash report\n");
    o.put(g.build_line);
    o.put("time:      ");
    o.put((unsigned long long)unix_now());
    o.put(" unix, ");
    o.put(tenths / 10);
    o.put(".");
    o.put(tenths % 10);
    o.put(" s after launch\n");
    o.put("platform:  linux x86_64\n");
    o.put("thread:    ");
    o.put(thread);
    o.put("\nat:        ");
    o.put(g.at);
    o.put("\npanic:     ");
    o.put(g.message);
    o.put("\n\nbacktrace:\n");

    const int frames = ::backtrace(g.frames, int(kFrames));
    size_t log_bytes = 0;
    const size_t log_lines = engine::log::copy_recent_signal_safe(g.log, sizeof g.log, &log_bytes);

    Out f{g.file, sizeof g.file - 1};
    f.put(g.diagnostics);
    f.put("/crash-");
    f.put((unsigned long long)unix_now());
    f.put(".txt");
    g.file[f.n] = 0;

    if (!make_dirs(g.diagnostics)) return;
    const int fd = ::open(g.file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // A report that did not go out whole (a full disk, a refusing device) is not announced: the
    // user would be sent to an empty or cut file. The backtrace writer gives no result.
    bool whole = write_all(fd, g.text, o.n);
    ::backtrace_symbols_fd(g.frames, frames, fd);
    char tail[96];
    Out t{tail, sizeof tail};
    t.put("last ");
    t.put((unsigned long long)log_lines);
    t.put(" log lines (oldest first):\n");
    whole = write_all(fd, tail, t.n) && whole;
    whole = write_all(fd, g.log, log_bytes) && whole;
    if (::close(fd) != 0 || !whole) return;
    write_str(STDERR_FILENO, "crash report written to ");
    write_str(STDERR_FILENO, g.file);
    write_str(STDERR_FILENO, "\n");
}

void set_facts(const char* message, size_t message_len, const char* at, size_t at_len) {
    copy_text(g.message, sizeof g.message, message, message_len);
    copy_text(g.at, sizeof g.at, at, at_len);
}

// The process ends through the platform's own abort, without running this hook a second time.
[[noreturn]] void abort_quietly() {
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGABRT, &dfl, nullptr);
    std::abort();
}

const char* signal_name(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

void on_signal(int sig, siginfo_t*, void*) {
    const int saved_errno = errno;
    // What the platform would show, then the report, then the platform's own handling.
    char line[96];
    Out m{line, sizeof line};
    m.put("fatal signal ");
    m.put((unsigned long long)sig);
    m.put(" (");
    m.put(signal_name(sig));
    m.put(")");
    write_all(STDERR_FILENO, line, m.n);
    write_str(STDERR_FILENO, "\n");
    write_report(line, m.n, "<unknown>:0:0", 13);
    ::sigaction(sig, &g.previous[sig], nullptr);
    errno = saved_errno;
    ::raise(sig);
}

void on_fatal(std::string_view message, const std::source_location& where) {
    std::string at = fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column());
    std::fprintf(stderr, "fatal error at %s: %.*s\n", at.c_str(), int(message.size()), message.data());
    std::fflush(stderr);
    write_report(message.data(), message.size(), at.data(), at.size());
    abort_quietly();
}

void on_terminate() {
    std::string message = "<non-string panic payload>";
    std::string type;
    if (auto ex = std::current_exception()) {
        if (auto* t = abi::__cxa_current_exception_type()) {
            int status = 0;
            char* demangled = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
            type = demangled && status == 0 ? demangled : t->name();
            std::free(demangled);
        }
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (const std::string& s) {
            message = s;
        } catch (const char* s) {
            message = s ? s : message;
        } catch (...) {
        }
        // The text the standard library's own handler prints.
        std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type.c_str());
        if (message != "<non-string panic payload>") std::fprintf(stderr, "  what():  %s\n", message.c_str());
    } else {
        message = "terminate called without an active exception";
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    std::fflush(stderr);
    write_report(message.data(), message.size(), "<unknown>:0:0", 13);
    abort_quietly();
}

}  // namespace

std::string report_head(const Facts& f) {
    return fmt::format(
        "quarnel crash report\nbuild:     {} (sha {})\ntime:      {} unix, {:.1f} s after launch\nplatform:  linux "
        "x86_64\nthread:    {}\nat:        {}\npanic:     {}\n\n",
        f.summary, f.commit, f.unix_seconds < 0 ? 0 : f.unix_seconds, f.seconds_since_launch, f.thread, f.at,
        f.message);
}

void install(const quarnel_world::build_id::BuildId& build) {
    if (g.installed) return;
    g.installed = true;
    ::clock_gettime(CLOCK_MONOTONIC, &g.installed_at);
    const std::string line = fmt::format("build:     {} (sha {})\n", build.summary(), build.commit);
    copy_text(g.build_line, sizeof g.build_line, line.data(), line.size());
    // The folder is fixed now: a crash never resolves it again (nor moves any folder).
    if (auto dir = local_state::diagnostics_dir()) {
        const std::string d = dir->string();
        g.has_home = d.size() < sizeof g.diagnostics;
        copy_text(g.diagnostics, sizeof g.diagnostics, d.data(), d.size());
    }
    g.main_tid = pid_t(::syscall(SYS_gettid));
    ::prctl(PR_GET_NAME, g.process_name);
    // The first backtrace loads the unwinder, which allocates: do it here, not in a crash.
    ::backtrace(g.frames, int(kFrames));

    static char alt_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa{};
    sa.sa_sigaction = &on_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) ::sigaction(sig, &sa, &g.previous[sig]);
    g.previous_terminate = std::set_terminate(&on_terminate);
    engine::set_fatal_hook(&on_fatal);
}

}  // namespace quarnel_app::crash
