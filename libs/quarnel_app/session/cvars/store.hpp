// The settings store: every user setting is a console variable (cvar), a name and a text value.
// Cvars holds the built-in table's rows and the rows interface addons register, announces every
// change as CvarChanged, and remembers whether a change still needs saving.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/cvars/state.hpp"

namespace quarnel_app::cvars {

// A–Z become a–z, every other byte stays.
using quarnel_bytes::ascii_iequals;
using quarnel_bytes::ascii_lower;
// The text without white space at both ends (Unicode's white space, not ASCII's alone).
std::string_view trim(std::string_view s);
// Whether `s` is digits with an optional fraction and exponent, unsigned and untrimmed ("1", "2.",
// ".5", "3e-2"); at least one digit before the exponent.
bool plain_decimal(std::string_view s);
// The value read as a 32-bit float: white space at both ends removed, an optional sign, then
// digits with an optional fraction and exponent or one of the words inf, infinity and nan in any
// case. A value too large for the type reads as infinite, one too small as zero.
std::optional<float> parse_float(std::string_view value);
// The value read as a finite 32-bit number, as parse_float reads it. The words inf, infinity and
// nan are no numbers here, nor is a value too large: a setting holding them would poison every
// computation that reads it.
std::optional<float> parse_number(std::string_view value);
// Whether the cvar's only reader takes any float, not-a-number and infinite values included, so
// that its row accepts them (the combat log's range and periodic-spell settings).
bool takes_non_finite(std::string_view name);
// The shortest text that reads back as the same number, without exponent, and without a decimal
// point when it is whole (2.0 gives "2", 0.9 gives "0.9").
std::string decimal_text(float v);

inline constexpr uint8_t kLatched = 1;

struct Row {
    std::string name;
    std::string default_value;
    std::string value;
    std::optional<std::string> latched;
    uint8_t flags = 0;
    bool addon = false;

    bool is_latched() const { return flags != 0; }
    bool numeric() const { return parse_number(default_value).has_value(); }
    // Whether the row takes `value`: any text when it is not numeric, else a number
    // (a float of any kind where the cvar takes non-finite values).
    bool takes(std::string_view value) const;
};

struct CvarChanged {
    std::string name, old, value;

    bool is(std::string_view n) const { return ascii_iequals(name, n); }
    std::string key() const { return ascii_lower(name); }
    float num() const { return parse_number(value).value_or(0.0f); }
    bool flag() const {
        auto v = parse_number(value);
        return v && *v != 0.0f;
    }
};

enum class WriteOutcome : uint8_t { NotRegistered, Refused, Unchanged, Latched, Changed };

using Clock = std::chrono::steady_clock;

struct Cvars {
    std::vector<Row> rows;
    std::vector<CvarChanged> pending;
    std::vector<std::pair<std::string, std::string>> to_vm;
    std::optional<Clock::time_point> dirty_since;
    std::unordered_map<std::string, size_t> index;
    std::set<std::string> session_owned;
    std::map<std::string, std::string> file_entries;
    bool dirty = false;
    // config.toml could not be read or parsed at start: it is moved aside before the first save
    // replaces it, so the user's entries are not lost.
    bool file_unreadable = false;

    // The 135 built-in rows in table order, at their defaults.
    Cvars();

    std::optional<size_t> slot(std::string_view name) const;
    const Row* row(std::string_view name) const;
    std::optional<std::string> get(std::string_view name) const;
    std::optional<std::string> default_of(std::string_view name) const;
    std::optional<bool> flag(std::string_view name) const;
    bool is_session_owned(std::string_view name) const;

    WriteOutcome set(std::string_view name, std::string_view value) { return write(name, value, false); }
    WriteOutcome write(std::string_view name, std::string_view value, bool from_script);
    bool mirror(std::string_view name, std::string_view value);
    void own_for_session(std::string_view name, std::optional<std::string_view> value);
    void insert_row(Row row);
    void learn_addon_row(std::string_view name, std::string_view default_value);
    size_t commit_latched();
    std::optional<std::string> retire_file_entry(std::string_view name);
    // Applies the entries of config.toml (key order); see the settings file.
    void load_file(const std::map<std::string, std::string>& cvars);
    // The settings-file entries no registered cvar claims, in key order, as stored (key spelling of
    // the file): the interface keeps them as the saved base of cvars its scripts register later.
    std::vector<std::pair<std::string, std::string>> orphans() const;
    // Every row in row order with its value in force, default and latched flag: a new interpreter's
    // whole cvar table.
    std::vector<quarnel_ui::script::cvars::SeededCvar> vm_seed() const;
    // The pending changes, taken out in order.
    std::vector<CvarChanged> take_pending() { return std::exchange(pending, {}); }

    void mark_dirty();
};

// The built-in table: name, default, flags, in table order.
struct Registered {
    std::string_view name;
    std::string_view default_value;
    uint8_t flags;
};
const std::vector<Registered>& registered();
// (name, default) of each built-in cvar, in table order, for the interface script host.
std::vector<std::pair<std::string, std::string>> registered_pairs();

}  // namespace quarnel_app::cvars
