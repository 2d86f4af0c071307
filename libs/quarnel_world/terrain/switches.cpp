/*
 * Turns the text of environment settings into values, falling back to defaults or limits instead
 * of failing, except for the map id, where bad text gives no value. The parsers keep no state; the
 * two on/off switches are cached after their first read, and the start map is held in an atomic.
 */
#include "quarnel_world/terrain/switches.hpp"

#include <atomic>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_bytes/decimal.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::terrain {

namespace {

std::string_view trim(std::string_view s) {
    const auto ws = " \t\n\r\f\v";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

template <class T>
std::optional<T> unsigned_decimal(std::string_view s) {
    // from_chars does not take a leading '+', so one is removed here. The digit test then turns
    // down a second sign, as in "+-5".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that is no digit, so "12x" is refused by the end
    // test and a number too large for T by the error code.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Wider than a map id and starting at a marker for "unset", so that map 0 remains a real choice.
constinit std::atomic<uint64_t> start_map_value{0xFFFFFFFFull};

bool read_no_drop() { return quarnel_world::switches::no_tile_drop.present(); }
bool read_no_cells() { return quarnel_world::switches::no_tile_cells.present(); }
constinit engine::env::Once<bool> no_drop_once(&read_no_drop);
constinit engine::env::Once<bool> no_cells_once(&read_no_cells);

}  // namespace

std::optional<uint32_t> parse_map_id(std::string_view text) { return unsigned_decimal<uint32_t>(trim(text)); }

std::string bad_map_message(std::string_view raw) {
    return fmt::format("QUARNEL_MAP={} is not a Map.dbc id — it takes a NUMBER (0 = Azeroth, 1 = Kalimdor), not a name",
                       engine::log::quoted(raw));
}

// The text is not trimmed, so " 4" falls back to 1. A 0 is passed through as it is.
uint64_t parse_tile_unload(std::optional<std::string_view> text) {
    if (!text) return 1;
    return unsigned_decimal<uint64_t>(*text).value_or(1);
}

// For example 3000 is used as given, 1000 is raised to 2560.3726 with 1000 kept as requested, 0 or
// -5 turns the radius off, and unreadable text gives the default.
ArtRadius parse_art_radius(std::optional<std::string_view> text) {
    if (!text) return {kArtRadiusDefault};
    const auto v = quarnel_bytes::decimal_float<float>(*text);
    if (!v) return {kArtRadiusDefault};
    if (std::isnan(*v) || *v <= 0) return {0, ArtRadius::Note::Off};
    if (*v < kArtRadiusFloor) return {kArtRadiusFloor, ArtRadius::Note::Raised, *v};
    return {*v};
}

float parse_clutter_density(std::optional<std::string_view> text) {
    const auto v = text ? quarnel_bytes::decimal_float<float>(*text) : std::nullopt;
    if (!v || std::isnan(*v)) return 2.0f;
    return std::fmax(*v, 0.0f);
}

float parse_clutter_alpha(std::optional<std::string_view> text) {
    const auto v = text ? quarnel_bytes::decimal_float<float>(*text) : std::nullopt;
    if (!v || std::isnan(*v)) return 128.0f / 255.0f;
    // Out-of-range values are clamped, not refused: 1.5 becomes 1 and -1 becomes 0.
    return std::fmin(std::fmax(*v, 0.0f), 1.0f);
}

float parse_clutter_fade(std::optional<std::string_view> text) {
    const auto v = text ? quarnel_bytes::decimal_float<float>(*text) : std::nullopt;
    if (!v || std::isnan(*v)) return 70.0f;
    return std::fmax(*v, 1.0f);
}

bool tile_drop_disabled() { return no_drop_once.get(); }
bool tile_cells_disabled() { return no_cells_once.get(); }

void set_start_map(uint32_t id) { start_map_value.store(id); }
std::optional<uint32_t> start_map() {
    const uint64_t v = start_map_value.load();
    if (v == 0xFFFFFFFFull) return std::nullopt;
    return uint32_t(v);
}

}  // namespace quarnel_world::terrain
