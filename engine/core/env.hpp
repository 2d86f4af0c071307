// Environment variables, read through one seam so that tests can substitute the environment.
//
// Every reader says which of the two tests it uses:
//   set:     the variable is present and its value is valid UTF-8 text (an empty value counts);
//   present: the variable exists, whatever its bytes.
// Values that are read once per process go through env::Once (or a TraceChannel), which re-reads
// after the seam changes or after reset_cached(), so tests never see a stale value.
//
// Every variable of the program's family (QUARNEL_…) is declared once, as a Switch with its default
// and a line of help, in the switches.inc of the lowest library that reads it (the engine's own in
// engine/core/switches.inc; see switch_table.hpp); readers go through that Switch
// (engine::switches::threads.var()). A debug build stops when a raw function reads a name of the
// family that no enrolled table declares, so a new switch cannot slip past the list that the console
// and the README show.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::env {

// The raw bytes of the variable when it exists.
[[nodiscard]] std::optional<std::string> raw(std::string_view name);
// The "present" test.
[[nodiscard]] bool present(std::string_view name);
// The value when the variable is set (present and valid UTF-8); empty otherwise.
[[nodiscard]] std::optional<std::string> var(std::string_view name);
// The "set" test.
[[nodiscard]] bool set(std::string_view name);
// True when the variable is set to anything but "", "0" or "false" (CI=false is how some runners
// say "not CI").
[[nodiscard]] bool flag(std::string_view name);
// True when the variable is set and its value is exactly `value`.
[[nodiscard]] bool equals(std::string_view name, std::string_view value);

// Whether a name may be read: every name of the program's family (QUARNEL_…) must be declared in
// the engine's switch table or an enrolled one; the platform's own variables (HOME, CI, …) are not
// the program's to declare.
// The raw functions above check it in debug builds.
[[nodiscard]] bool declared(std::string_view name);

// A declared switch: its variable's name, what the program does while it is unset (the default, as
// text for people) and a line of help. Every read goes through the raw functions, so through the
// seam: a substituted environment answers, and nothing is cached here (readers that read once wrap
// a read in env::Once or a TraceChannel, as before).
class Switch {
public:
    constexpr Switch(const char* name, std::string_view default_text, std::string_view help) noexcept
        : name_(name), default_(default_text), help_(help) {}

    [[nodiscard]] constexpr const char* c_name() const noexcept { return name_; }
    [[nodiscard]] constexpr std::string_view name() const noexcept { return name_; }
    [[nodiscard]] constexpr std::string_view default_text() const noexcept { return default_; }
    [[nodiscard]] constexpr std::string_view help() const noexcept { return help_; }

    [[nodiscard]] std::optional<std::string> raw() const { return env::raw(name_); }
    [[nodiscard]] bool present() const { return env::present(name_); }
    [[nodiscard]] std::optional<std::string> var() const { return env::var(name_); }
    [[nodiscard]] bool set() const { return env::set(name_); }
    [[nodiscard]] bool flag() const { return env::flag(name_); }
    [[nodiscard]] bool equals(std::string_view value) const { return env::equals(name_, value); }

private:
    const char* name_;
    std::string_view default_;
    std::string_view help_;
};

// The names of every variable of the environment, in its own order (names that are not valid UTF-8
// are skipped).
[[nodiscard]] std::vector<std::string> names();

// Writes a variable for the rest of the run (into the substituted environment while one is active).
void put(std::string_view name, std::string_view value);

// ---- the seam ---------------------------------------------------------------------------------
// A substitute environment: the lookup answers for every name; put() lands in `assign`.
struct Source {
    std::function<std::optional<std::string>(std::string_view)> lookup;
    std::function<void(std::string_view, std::string_view)> assign;
    // The names it holds (none given: an environment without names to list).
    std::function<std::vector<std::string>()> list = {};
};
// Replaces the process environment for every reader until reset_source().
void override_source(Source source);
// Back to the process environment.
void reset_source();
// Forgets every value read once (env::Once, trace channels).
void reset_cached();
namespace detail {
inline constinit std::atomic<std::uint64_t> generation{1};
}
// Bumped by override_source, reset_source and reset_cached. In line: every idle trace channel reads
// it on each test, some on paths that run many times a frame.
[[nodiscard]] inline std::uint64_t generation() noexcept { return detail::generation.load(std::memory_order_acquire); }

// Installs `next` (nothing: the process environment) and returns what was installed before.
std::optional<Source> exchange_source(std::optional<Source> next);

// A fake environment holding exactly the given variables, for the lifetime of the object; the
// environment that was in force before comes back afterwards. Values may hold any bytes (to test
// invalid UTF-8).
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<std::string_view, std::string_view>> vars);
    explicit ScopedEnv(const std::vector<std::pair<std::string, std::string>>& vars);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void install(std::vector<std::pair<std::string, std::string>> vars);
    std::optional<Source> previous_;
};

// A value computed from the environment once, and again only after the seam changed.
// Thread-safe; constant-initialisable, so it can be a namespace-scope static.
template <class T>
class Once {
public:
    constexpr explicit Once(T (*read)()) : read_(read) {}

    T get() const {
        std::lock_guard lock(mutex_);
        const auto gen = generation();
        if (!value_ || gen_ != gen) {
            value_ = read_();
            gen_ = gen;
        }
        return *value_;
    }

private:
    T (*read_)();
    mutable std::mutex mutex_;
    mutable std::optional<T> value_;
    mutable std::uint64_t gen_ = 0;
};

}  // namespace engine::env
