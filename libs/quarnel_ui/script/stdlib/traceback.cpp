// The Lua 5.0-style stack traceback of `debugstack`. Short chunk names follow the interpreter's
// chunk-id rule for a 60-byte buffer, but are measured in characters so a cut never splits one.
#include <climits>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/stdlib.hpp"

namespace quarnel_ui::script::stdlib {

namespace {

// In UTF-8 every byte after the first of a character has the bit form 10xxxxxx, so masking with
// 0xC0 leaves 0x80.
bool stdlib_is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Counts the bytes that start a character: the two bytes C3 A9 count as one.
std::size_t stdlib_char_count(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text) count += stdlib_is_continuation(byte) ? 0 : 1;
    return count;
}

// The first `count` characters.
std::string_view stdlib_first_chars(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (stdlib_is_continuation(text[i])) continue;
        // The cut waits for the start of the character after the last one wanted, so trailing
        // continuation bytes stay with their character.
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

// The last `count` characters.
std::string_view stdlib_last_chars(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = text.size(); i > 0; --i) {
        if (stdlib_is_continuation(text[i - 1])) continue;
        if (++seen == count) return text.substr(i - 1);
    }
    return text;
}

// A leading '=' or '@' marks a chunk name or a file name and is dropped; any other source is the
// chunk's own text and is quoted.
std::string stdlib_short_source(const StackLevel& level) {
    if (!level.source) return level.short_source.value_or("?");
    const std::string_view source = *level.source;
    if (source.starts_with('=')) return std::string(stdlib_first_chars(source.substr(1), 59));
    if (source.starts_with('@')) {
        const std::string_view file = source.substr(1);
        // A long path loses its beginning, since its end names the file.
        if (stdlib_char_count(file) > 52) return fmt::format("...{}", stdlib_last_chars(file, 52));
        return std::string(file);
    }
    const std::string_view line = source.substr(0, source.find('\n'));
    // Text of several lines is marked as cut even when its first line is short: "a = 1\nb = 2"
    // gives [string "a = 1..."].
    if (line.size() < source.size() || stdlib_char_count(line) > 43) {
        return fmt::format("[string \"{}...\"]", stdlib_first_chars(line, 43));
    }
    return fmt::format("[string \"{}\"]", source);
}

// lua_getstack takes an int; a larger level counts as absent here instead of turning into some
// other number.
std::optional<int> stdlib_lua_level(std::uint64_t level) {
    if (level > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(level);
}

std::uint64_t stdlib_saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum < a ? UINT64_MAX : sum;
}

// The deepest level the stack has, given that `known` exists.
std::uint64_t stdlib_last_level(lua_State* L, std::uint64_t known) {
    // Doubles the step until a probe misses, then halves the gap, so a deep stack needs few
    // probes. From known 13 with last level 30, low goes 14, 16, 20, 28, the probe at 44 misses,
    // and halving ends at 30.
    std::uint64_t low = known;
    std::uint64_t step = 1;
    while (has_stack_level(L, stdlib_saturating_add(low, step))) {
        low += step;
        step *= 2;
    }
    // low exists, low + step does not.
    std::uint64_t high = stdlib_saturating_add(low, step);
    while (high - low > 1) {
        const std::uint64_t mid = low + (high - low) / 2;
        if (has_stack_level(L, mid)) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return low;
}

}  // namespace

bool has_stack_level(lua_State* L, std::uint64_t level) {
    const std::optional<int> lua_level = stdlib_lua_level(level);
    lua_Debug ar;
    return lua_level && lua_getstack(L, *lua_level, &ar) != 0;
}

std::optional<StackLevel> stack_level(lua_State* L, std::uint64_t level) {
    const std::optional<int> lua_level = stdlib_lua_level(level);
    lua_Debug ar;
    if (!lua_level || lua_getstack(L, *lua_level, &ar) == 0) return std::nullopt;
    // S fills the source, definition line and kind, n the name, and l the current line; a line of
    // -1 means unknown and is left unset below.
    if (lua_getinfo(L, "Snl", &ar) == 0) return std::nullopt;
    StackLevel out;
    if (ar.source) out.source = ar.source;
    if (ar.short_src[0] != '\0') out.short_source = ar.short_src;
    if (ar.currentline >= 0) out.current_line = ar.currentline;
    if (ar.linedefined >= 0) out.line_defined = ar.linedefined;
    if (ar.name) out.name = ar.name;
    if (ar.what) out.kind = ar.what;
    return out;
}

std::string short_source(const StackLevel& level) { return stdlib_short_source(level); }

// A Lua function with a name gives "file.lua:12: in function `name'"; a C function without one
// gives "[C]: ?".
std::string traceback_frame(const StackLevel& level) {
    const std::string short_source = stdlib_short_source(level);
    std::string out = short_source;
    out += ':';
    if (level.current_line) fmt::format_to(std::back_inserter(out), "{}:", *level.current_line);
    const bool tail_call = short_source == "(tail call)";
    if (!level.name.empty() && !tail_call) {
        fmt::format_to(std::back_inserter(out), " in function `{}'", level.name);
    } else if (level.kind == "main") {
        out += " in main chunk";
    } else if (level.kind == "C" || tail_call) {
        out += " ?";
    } else {
        fmt::format_to(std::back_inserter(out), " in function <{}:{}>", short_source, level.line_defined.value_or(0));
    }
    return out;
}

// With start 1, top 12, bottom 10 and last level 30, it prints levels 1 to 12, "..." and 21 to 30.
// With last level 23 it prints all of them, as the cut needs level 13 + 10 + 1 to exist.
std::string traceback_frames(lua_State* L, std::uint64_t start, std::uint64_t top, std::uint64_t bottom) {
    std::string out;
    std::uint64_t level = start;
    bool cut_pending = true;
    const std::uint64_t cut_at = stdlib_saturating_add(start, top);
    while (const std::optional<StackLevel> info = stack_level(L, level)) {
        if (cut_pending && level >= cut_at) {
            cut_pending = false;
            if (has_stack_level(L, stdlib_saturating_add(stdlib_saturating_add(level, bottom), 1))) {
                out += "...\n";
                // The probe above found level + bottom + 1, so this lands past `level`.
                level = stdlib_last_level(L, level) - bottom + 1;
            }
            // Reads the stack again, as the level may have moved; with the flag cleared, this
            // level is now printed and no second cut is made.
            continue;
        }
        out += traceback_frame(*info);
        out += '\n';
        ++level;
    }
    return out;
}

}  // namespace quarnel_ui::script::stdlib
