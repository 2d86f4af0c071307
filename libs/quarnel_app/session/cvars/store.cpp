/*
 * Each setting is kept as text in a row, and a numeric row takes a written or loaded value only if
 * it parses as a number. Names are looked up through an index of lowercased names that holds
 * positions in `rows`, which works because this code only appends rows. Changes feed two queues:
 * `pending` holds the announcements for the program, `to_vm` the values the script side has yet to
 * hear. Which queue a method fills, and whether it marks the store dirty, is the main difference
 * between the ways a value can arrive.
 */
#include "quarnel_app/session/cvars/store.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::cvars {

std::string_view trim(std::string_view s) { return quarnel_formats::chain::trim_white_space(s); }

bool plain_decimal(std::string_view s) {
    size_t i = 0, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "2." and ".5" pass while "."
    // alone fails.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    // Anything left over refuses the text: "1.2.3" stops at the second point.
    return i == s.size();
}

namespace {

// The power of ten of a plain decimal's leading digit ("120" 2, "0.05" -2, "1.5e-3" -3), the
// exponent saturated far beyond any float's range; 0 for a value of zeros only. A value out of a
// float's range is too large when this is at least 0 and too small otherwise.
int64_t decimal_exponent(std::string_view s) {
    const size_t e = std::min(s.find_first_of("eE"), s.size());
    const std::string_view mantissa = s.substr(0, e);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t lead = mantissa.find_first_of("123456789");
    if (lead == std::string_view::npos) return 0;
    // For "120" the point counts as position 3 and the lead is 0, giving 2; for "0.05" the point
    // is 1 and the lead 3, giving -2.
    int64_t power = lead < point ? int64_t(point - lead) - 1 : -int64_t(lead - point);
    int64_t exponent = 0;
    bool negative = false;
    // The start is capped at the length because substr throws past the end, which e + 1 would be
    // when there is no exponent.
    for (char c : s.substr(std::min(e + 1, s.size()))) {
        if (c == '-') negative = true;
        else if (c >= '0' && c <= '9') exponent = std::min<int64_t>(exponent * 10 + (c - '0'), int64_t(1) << 40);
    }
    return power + (negative ? -exponent : exponent);
}

}  // namespace

std::optional<float> parse_float(std::string_view value) {
    std::string_view s = trim(value);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no leading plus. A second sign, as
    // in "+-5", then fails the grammar check.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    float v = 0;
    if (ascii_iequals(s, "inf") || ascii_iequals(s, "infinity")) {
        v = std::numeric_limits<float>::infinity();
    } else if (ascii_iequals(s, "nan")) {
        v = std::numeric_limits<float>::quiet_NaN();
    } else {
        // The grammar is checked here: from_chars would also read "nan(…)" and the prefixes of words.
        if (!plain_decimal(s)) return std::nullopt;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
        // from_chars leaves v untouched when out of range and does not say in which direction, so
        // the decimal exponent decides: "1e50" gives 50 and reads as infinity, "1e-60" gives -60
        // and reads as zero.
        if (ec == std::errc::result_out_of_range) {
            v = decimal_exponent(s) < 0 ? 0.0f : std::numeric_limits<float>::infinity();
        } else if (ec != std::errc() || end != s.data() + s.size()) {
            return std::nullopt;
        }
    }
    return negative ? -v : v;
}

std::optional<float> parse_number(std::string_view value) {
    const std::optional<float> v = parse_float(value);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

bool Row::takes(std::string_view value) const {
    // The default alone decides whether a row is numeric, so the value in force never changes what
    // the row accepts.
    if (!numeric()) return true;
    return takes_non_finite(name) ? parse_float(value).has_value() : parse_number(value).has_value();
}

std::string decimal_text(float v) {
    // The shortest digits in scientific form, then laid out without the exponent.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (ec != std::errc()) return fmt::format("{}", v);
    std::string_view sci(buf, size_t(end - buf));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const size_t e = sci.find('e');
    if (e == std::string_view::npos) return out.append(sci);  // inf / nan
    std::string digits;
    // Dropping the point leaves bare digits: 12.5 is written "1.25e+01" and becomes "125" with
    // exponent 1.
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exp = 0;
    // to_chars always writes an exponent sign. The plus is skipped because from_chars rejects it,
    // while a minus is left for it to read.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exp);
    // digits = d0 d1 d2 ..., value = d0.d1d2... × 10^exp
    const int point = exp + 1;  // digits before the decimal point
    // 0.05 has digits "5" and point -1, so one zero follows "0."; 120 has "12" and point 3, so one
    // zero is appended; 12.5 has "125" and point 2, so it is split after "12".
    if (point <= 0) {
        out += "0.";
        out.append(size_t(-point), '0');
        out += digits;
    } else if (size_t(point) >= digits.size()) {
        out += digits;
        out.append(size_t(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(point));
        out += '.';
        out += digits.substr(size_t(point));
    }
    return out;
}

Cvars::Cvars() {
    rows.reserve(registered().size());
    for (const auto& r : registered()) {
        Row row;
        row.name = std::string(r.name);
        row.default_value = std::string(r.default_value);
        row.value = row.default_value;
        row.flags = r.flags;
        insert_row(std::move(row));
    }
}

std::optional<size_t> Cvars::slot(std::string_view name) const {
    auto it = index.find(ascii_lower(name));
    if (it == index.end()) return std::nullopt;
    return it->second;
}

// The pointer goes into the `rows` vector, so do not keep it across insert_row, which may move
// every row.
const Row* Cvars::row(std::string_view name) const {
    auto s = slot(name);
    return s ? &rows[*s] : nullptr;
}

std::optional<std::string> Cvars::get(std::string_view name) const {
    const Row* r = row(name);
    if (!r) return std::nullopt;
    return r->value;
}

std::optional<std::string> Cvars::default_of(std::string_view name) const {
    const Row* r = row(name);
    if (!r) return std::nullopt;
    return r->default_value;
}

// Empty for an unknown name and also for a value that is no finite number, so a caller can tell
// "off" from "not a switch".
std::optional<bool> Cvars::flag(std::string_view name) const {
    const Row* r = row(name);
    if (!r) return std::nullopt;
    auto v = parse_number(r->value);
    if (!v) return std::nullopt;
    return *v != 0.0f;
}

bool Cvars::is_session_owned(std::string_view name) const { return session_owned.contains(ascii_lower(name)); }

// Every call restarts the clock, so `dirty_since` tells the time of the latest change, not of the
// first unsaved one.
void Cvars::mark_dirty() {
    dirty = true;
    dirty_since = Clock::now();
}

namespace {
std::string quote_escaped(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}
}  // namespace

WriteOutcome Cvars::write(std::string_view name, std::string_view value, bool from_script) {
    auto s = slot(name);
    if (!s) {
        engine::log::warn("cvar {}: not registered — write ignored", name);
        return WriteOutcome::NotRegistered;
    }
    Row& r = rows[*s];
    if (!r.takes(value)) {
        engine::log::warn("cvar {}: unparseable value '{}' refused (still {})", r.name, value, quote_escaped(r.value));
        // The script is sent the value in force, since its own write did not take hold.
        if (from_script) to_vm.emplace_back(r.name, r.value);
        return WriteOutcome::Refused;
    }
    if (r.is_latched()) {
        // A staged value is never saved, so staging one marks nothing dirty.
        if (value == r.value) {
            // Writing the value in force cancels a staged one: with "0" in force, "1" is staged,
            // and a following "0" drops it again.
            r.latched.reset();
            return WriteOutcome::Unchanged;
        }
        if (r.latched && *r.latched == value) return WriteOutcome::Unchanged;
        r.latched = std::string(value);
        return WriteOutcome::Latched;
    }
    // The comparison is by text, not by number: "1.0" over "1" counts as a change and is
    // announced.
    if (value == r.value) return WriteOutcome::Unchanged;
    // The event copies the old value, so it must be built before the row is overwritten.
    CvarChanged ev{r.name, r.value, std::string(value)};
    r.value = std::string(value);
    pending.push_back(std::move(ev));
    // A script's own write is not echoed back to it; any other writer's is passed on.
    if (!from_script) to_vm.emplace_back(r.name, r.value);
    mark_dirty();
    return WriteOutcome::Changed;
}

// Sets the value at once even on a latched row, dropping what was staged. The script side is told
// and a save becomes due, but no CvarChanged is queued.
bool Cvars::mirror(std::string_view name, std::string_view value) {
    auto s = slot(name);
    if (!s) {
        engine::log::warn("cvar {}: not registered — mirror ignored", name);
        return false;
    }
    Row& r = rows[*s];
    if (r.value == value) return false;
    r.value = std::string(value);
    r.latched.reset();
    to_vm.emplace_back(r.name, r.value);
    mark_dirty();
    return true;
}

void Cvars::own_for_session(std::string_view name, std::optional<std::string_view> value) {
    // Ownership is recorded before any check, so it holds without a value or a registered row.
    // load_file skips owned names, so this has to run first for the session's value to stand.
    session_owned.insert(ascii_lower(name));
    if (!value) return;
    auto s = slot(name);
    if (!s) {
        engine::log::warn("cvar {}: not registered — session value ignored", name);
        return;
    }
    Row& r = rows[*s];
    if (r.value != *value) {
        // The store is not marked dirty here, so a session value by itself makes no save due.
        r.value = std::string(*value);
        r.latched.reset();
        to_vm.emplace_back(r.name, r.value);
    }
}

void Cvars::insert_row(Row row) {
    // The size before the push is the new row's position. A repeated name would redirect the index
    // to the newer row, which is why learn_addon_row looks the name up first.
    index[ascii_lower(row.name)] = rows.size();
    rows.push_back(std::move(row));
}

namespace {
template <class Map>
auto first_entry_ignoring_case(Map& entries, std::string_view name) {
    // The map is ordered by exact spelling, so ignoring case takes a scan; of keys that differ
    // only in case, the first in map order is used.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (ascii_iequals(it->first, name)) return it;
    return entries.end();
}
}  // namespace

void Cvars::learn_addon_row(std::string_view name, std::string_view default_value) {
    if (slot(name)) return;
    Row r;
    r.name = std::string(name);
    r.default_value = std::string(default_value);
    auto it = first_entry_ignoring_case(file_entries, name);
    r.value = it != file_entries.end() ? it->second : r.default_value;
    r.addon = true;
    insert_row(std::move(r));
}

size_t Cvars::commit_latched() {
    size_t count = 0;
    for (Row& r : rows) {
        // Only rows whose stored name starts with a lowercase "gx" are committed; other rows keep
        // their staged value.
        if (!(r.name.size() >= 2 && r.name[0] == 'g' && r.name[1] == 'x')) continue;
        // The staged value is cleared even when it equals the one in force, in which case nothing
        // is announced or counted.
        auto staged = std::exchange(r.latched, std::nullopt);
        if (!staged || *staged == r.value) continue;
        CvarChanged ev{r.name, r.value, *staged};
        r.value = *staged;
        pending.push_back(std::move(ev));
        to_vm.emplace_back(r.name, r.value);
        ++count;
    }
    if (count > 0) mark_dirty();
    return count;
}

std::optional<std::string> Cvars::retire_file_entry(std::string_view name) {
    if (slot(name)) return std::nullopt;
    auto it = first_entry_ignoring_case(file_entries, name);
    if (it == file_entries.end()) return std::nullopt;
    // The value is moved out before the erase destroys the entry that holds it.
    std::string value = std::move(it->second);
    file_entries.erase(it);
    mark_dirty();
    return value;
}

std::vector<std::pair<std::string, std::string>> Cvars::orphans() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, value] : file_entries)
        if (!slot(key)) out.emplace_back(key, value);
    return out;
}

std::vector<quarnel_ui::script::cvars::SeededCvar> Cvars::vm_seed() const {
    std::vector<quarnel_ui::script::cvars::SeededCvar> out;
    out.reserve(rows.size());
    // The last field is the row's latched flag, not a staged value; only the value in force is
    // handed over.
    for (const Row& r : rows) out.push_back({r.name, r.value, r.default_value, r.is_latched()});
    return out;
}

// Values that differ are announced through `pending`, but the store stays clean because they
// already come from the file.
void Cvars::load_file(const std::map<std::string, std::string>& cvars) {
    for (const auto& [key, value] : cvars) {
        auto s = slot(key);
        if (!s) {
            engine::log::warn("config: unknown cvar '{}' — preserved, not applied", key);
            continue;
        }
        if (is_session_owned(key)) {
            engine::log::info("config: {} is owned by this session, not the file (file value kept)", key);
            continue;
        }
        Row& r = rows[*s];
        if (!r.takes(value)) {
            engine::log::warn("config: {}: unparseable value '{}' ignored", key, value);
            continue;
        }
        if (r.value != value) {
            pending.push_back({r.name, r.value, value});
            r.value = value;
        }
    }
    // The whole map is kept, including unknown, session-owned and refused entries, so that
    // learn_addon_row and orphans can find them later.
    file_entries = cvars;
}

}  // namespace quarnel_app::cvars
