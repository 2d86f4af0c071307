// The levelled log: one line per event, written to standard error and kept in the recent-log ring
// that crash reports read. Callers put their subsystem's prefix into the text ("net: ", "terrain: ",
// "[interior] "). Every event has a target, the module that logs it: one named by the caller, or
// else the module path of the source file the call stands in ("libs/quarnel_app/net/io.cpp" logs
// as "quarnel_app::net::io"). The filter can give a target (and every module below it) its own
// level, so that the GPU layer, say, logs only errors.
//
//   engine::log::info("net: connected to {}", host);
//   engine::log::warn(engine::log::Target{"quarnel_world::view"}, "msaa: {}x is not offered", n);
//
// The text is formatted only when the event passes the filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/core.h>

namespace engine::log {

enum class Level : unsigned char { Trace, Debug, Info, Warn, Error, Off };

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "OFF".
[[nodiscard]] std::string_view level_name(Level level) noexcept;

// The module path that logs an event, e.g. "engine::gpu" or "quarnel_world::frame_pace".
struct Target {
    std::string_view name;
};

// The module path of a source file: its path below the source tree (the build strips the tree's
// root from the names the compiler records), without "libs/" in front and without its extension,
// "/" read as "::" ("libs/quarnel_world/terrain/plugin.cpp" and
// "../libs/quarnel_world/terrain/plugin.cpp" give "quarnel_world::terrain::plugin"). Written into
// `out` (cut at its size); the view points into it.
[[nodiscard]] std::string_view module_path(std::string_view file, std::span<char> out) noexcept;

// Which events pass: a target takes the level of its most specific directive (a directive for
// "engine::gpu" covers "engine::gpu" and "engine::gpu::shader", not "engine::gpux"); every other
// event takes the default level.
struct Filter {
    Level level = Level::Info;
    std::vector<std::pair<std::string, Level>> targets;
};

void set_filter(Filter filter);
[[nodiscard]] Filter filter();
void set_level(Level level);
// Whether an event of `level` for `target` would be logged; an empty target stands for the module
// of the calling file, as in the levelled calls without a target.
[[nodiscard]] bool enabled(Level level, std::string_view target = {},
                           std::source_location at = std::source_location::current()) noexcept;

// A named value carried by an event besides its text. In a line it reads " name=value": texts in
// double quotes (with \" \\ \n \r \t and \u{..} escapes), numbers and booleans plain.
// A text in the quoted form a field's text takes in a line.
[[nodiscard]] std::string quoted(std::string_view text);

struct Field {
    using Value = std::variant<std::string_view, std::int64_t, std::uint64_t, double, bool>;

    template <class T>
    Field(std::string_view field_name, T v) : name(field_name), value(to_value(v)) {}

    std::string_view name;
    Value value;

private:
    template <class T>
    static Value to_value(T v) {
        if constexpr (std::is_same_v<T, bool>) {
            return v;
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            return static_cast<std::int64_t>(v);
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<std::uint64_t>(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(v);
        } else {
            return std::string_view(v);
        }
    }
};

// Standard error output (on by default); its lines name the target only when the caller gave one.
// The ring is kept either way.
void set_console(bool on);

// Logs an already formatted line when it passes the filter. An empty target stands for the module
// of the calling file.
void write(Level level, std::string_view target, std::string_view text,
           std::source_location at = std::source_location::current());
void vwrite(Level level, std::string_view target, fmt::string_view format, fmt::format_args args);
// An event with fields: the text (may be empty) followed by " name=value" for each field in order.
void write(Level level, std::string_view target, std::string_view text, std::span<const Field> fields,
           std::source_location at = std::source_location::current());
inline void event(Level level, Target target, std::string_view text, std::initializer_list<Field> fields,
                  std::source_location at = std::source_location::current()) {
    write(level, target.name, text, std::span(fields.begin(), fields.size()), at);
}

// The levelled calls without a target: the format string with the file it is written in.
template <class... A>
struct Sited {
    fmt::format_string<A...> format;
    const char* file;

    template <class S>
        requires std::is_convertible_v<const S&, std::string_view>
    consteval Sited(const S& text, std::source_location at = std::source_location::current())
        : format(text), file(at.file_name()) {}
    Sited(fmt::format_string<A...> text, std::source_location at = std::source_location::current())
        : format(text), file(at.file_name()) {}
};
void vwrite_in(Level level, const char* file, fmt::string_view format, fmt::format_args args);

// ---- the recent-log ring ----------------------------------------------------------------------
// Every event that passes the filter is also kept as one line
//   "+" seconds-since-first-event (9 wide, 3 decimals) "s " LEVEL (5 wide, left) " " target ": " text
// ("+   12.500s INFO  quarnel_world::frame_pace: frame_pace: ..."). At most ring_capacity() lines
// are kept, oldest first.
inline constexpr std::size_t DEFAULT_RING_CAPACITY = 200;
void set_ring_capacity(std::size_t lines);
[[nodiscard]] std::size_t ring_capacity();
// A copy of the kept lines, oldest first. Safe from any thread, also from a crash handler: when
// the ring's lock cannot be had within a quarter second (its holder died with it), the answer is
// empty rather than a hang.
[[nodiscard]] std::vector<std::string> recent();
// For a fatal-signal handler: copies the kept lines, oldest first, each cut at 400 bytes and ended by
// "\n", into `out` without locking or allocating; returns the number of lines copied and stores the
// bytes used in `*bytes`. Lines that do not fit are left out.
std::size_t copy_recent_signal_safe(char* out, std::size_t capacity, std::size_t* bytes) noexcept;
// Empties the ring and forgets its time origin (tests).
void clear_recent();

// ---- the levelled calls -----------------------------------------------------------------------
#define ENGINE_LOG_LEVEL_FN(fn, lvl)                                                          \
    template <class... A>                                                                     \
    void fn(Sited<std::type_identity_t<A>...> f, A&&... a) {                                  \
        vwrite_in(lvl, f.file, f.format, fmt::make_format_args(a...));                        \
    }                                                                                         \
    template <class... A>                                                                     \
    void fn(Target t, fmt::format_string<A...> f, A&&... a) {                                 \
        vwrite(lvl, t.name, f, fmt::make_format_args(a...));                                  \
    }

ENGINE_LOG_LEVEL_FN(trace, Level::Trace)
ENGINE_LOG_LEVEL_FN(debug, Level::Debug)
ENGINE_LOG_LEVEL_FN(info, Level::Info)
ENGINE_LOG_LEVEL_FN(warn, Level::Warn)
ENGINE_LOG_LEVEL_FN(error, Level::Error)

#undef ENGINE_LOG_LEVEL_FN

}  // namespace engine::log
