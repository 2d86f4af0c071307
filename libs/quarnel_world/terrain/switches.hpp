// The environment's say in terrain streaming: the start map, the drop budget, the art radius, the
// clutter settings and the switches that turn drops and cells off. Parsers are pure; the switches
// are read once per process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_world::terrain {

// A decimal map id in 0..4294967295 with an optional leading '+', white space around it removed.
std::optional<uint32_t> parse_map_id(std::string_view text);
// The text the start-up stops with for a QUARNEL_MAP that is no map id.
std::string bad_map_message(std::string_view raw);
// A decimal unsigned 64-bit budget with an optional '+'; anything else gives 1.
uint64_t parse_tile_unload(std::optional<std::string_view> text);

struct ArtRadius {
    float radius = 0;
    enum class Note : uint8_t { None, Off, Raised } note = Note::None;
    float requested = 0;  // the parsed value, for the raised warning
};
inline constexpr float kArtRadiusDefault = 2666.6665f;
inline constexpr float kArtRadiusFloor = 2560.3726f;
ArtRadius parse_art_radius(std::optional<std::string_view> text);

// QUARNEL_CLUTTER_DENSITY (>= 0, default 2), QUARNEL_CLUTTER_ALPHA (0..1, default 128/255),
// QUARNEL_CLUTTER_FADE (>= 1, default 70).
float parse_clutter_density(std::optional<std::string_view> text);
float parse_clutter_alpha(std::optional<std::string_view> text);
float parse_clutter_fade(std::optional<std::string_view> text);

// QUARNEL_NO_TILE_DROP and QUARNEL_NO_TILE_CELLS: present (any value) means on.
bool tile_drop_disabled();
bool tile_cells_disabled();

// The start map chosen before start-up (set_start_map); none while unset.
void set_start_map(uint32_t id);
std::optional<uint32_t> start_map();

}  // namespace quarnel_world::terrain
