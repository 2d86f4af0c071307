// The world map's selection and the readers of the map it shows. A stale selection (the catalogue
// shrank under it) is kept as it is; every reader checks the range.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/decimal_text.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/worldmap/worldmap.hpp"

namespace quarnel_ui::script::worldmap {

namespace {

// The continent of the 1-based index, or none.
const WorldMapContinentView* continent_at(const WorldMapState& state, uint64_t continent) {
    // Zero is refused before the subtraction, where it would wrap to a huge index.
    if (continent < 1 || continent > state.continents.size()) return nullptr;
    return &state.continents[size_t(continent - 1)];
}

// One explored bit is enough, and an overlay without bits is never revealed. Bit 70 is looked up
// as bit 6 of word 2; a word past the end of the explored list counts as unexplored.
bool revealed(const WorldMapOverlayView& overlay, const std::vector<uint32_t>& explored) {
    return std::ranges::any_of(overlay.explore_bits, [&](uint32_t bit) {
        const size_t word = bit / 32;
        return word < explored.size() && ((explored[word] >> (bit % 32)) & 1u) != 0;
    });
}

// The entry of "<base><n>" in the list, with n an unsigned decimal in [1, list length].
std::optional<MapPoint> numbered_position(const std::vector<std::optional<MapPoint>>& positions,
                                          std::string_view number) {
    const std::optional<uint64_t> n = unsigned_decimal(number);
    // The number is 1-based, so "2" reads entry 1. An entry in range may still be empty and then
    // answers none as well.
    if (!n || *n < 1 || *n > positions.size()) return std::nullopt;
    return positions[size_t(*n - 1)];
}

}  // namespace

// Both select functions end here, which keeps the stored selection and its event together. The
// event carries no arguments.
void store_selection(model::Model& model, WorldMapSelection selection) {
    model.world_map->selection = selection;
    model.queued_events.emplace_back("WORLD_MAP_UPDATE", std::vector<types::ScriptValue>{});
}

void select(model::Model& model, int64_t continent, int64_t zone) {
    const WorldMapState& state = model.world_map;
    // Clamped in 64 bits before narrowing; cast first, 4294967297 would become continent 1. An
    // empty catalogue leaves only 0.
    const auto picked = uint32_t(std::clamp<int64_t>(continent, 0, int64_t(state.continents.size())));
    uint32_t zone_picked = 0;
    // The zone limit depends on the continent, so that is settled first. With two continents, the
    // second holding 12 zones, (9, 40) becomes (2, 12). Continent 0 finds no entry and the zone
    // stays 0.
    if (const WorldMapContinentView* shown = continent_at(state, picked))
        zone_picked = uint32_t(std::clamp<int64_t>(zone, 0, int64_t(shown->zones.size())));
    // The empty direct key leaves any direct map shown before.
    store_selection(model, WorldMapSelection{picked, zone_picked, std::nullopt});
}

void select_resolved(model::Model& model, uint32_t continent, uint32_t zone, std::optional<uint32_t> direct) {
    // The key is stored without looking it up; a key with no map shows up later as a null from
    // direct_row.
    if (direct) {
        store_selection(model, WorldMapSelection{0, 0, direct});
        return;
    }
    const WorldMapState& state = model.world_map;
    // These inputs are unsigned, so only the upper limit needs a cap.
    const auto picked = uint32_t(std::min<uint64_t>(continent, state.continents.size()));
    uint32_t zone_picked = 0;
    if (const WorldMapContinentView* shown = continent_at(state, picked))
        zone_picked = uint32_t(std::min<uint64_t>(zone, shown->zones.size()));
    store_selection(model, WorldMapSelection{picked, zone_picked, std::nullopt});
}

const WorldMapZoneView* direct_row(const WorldMapState& state) {
    if (!state.selection.direct) return nullptr;
    // Compares the key of each pair in stored order and stops at the first match.
    const auto found = std::ranges::find(state.direct_areas, *state.selection.direct,
                                         &std::pair<uint32_t, WorldMapZoneView>::first);
    // The pointer leads into the state and is good only while direct_areas is unchanged.
    return found == state.direct_areas.end() ? nullptr : &found->second;
}

const WorldMapZoneView* selected_zone(const WorldMapState& state) {
    const WorldMapContinentView* continent = continent_at(state, state.selection.continent);
    const uint32_t zone = state.selection.zone;
    // Zone 0, meaning the whole continent, gives null just as a zone past the end does, so callers
    // must handle both.
    if (continent == nullptr || zone < 1 || zone > continent->zones.size()) return nullptr;
    return &continent->zones[zone - 1];
}

std::vector<const WorldMapOverlayView*> revealed_overlays(const WorldMapState& state) {
    // The world view and a whole continent have no shown zone, so their list is empty.
    const WorldMapZoneView* shown = state.selection.direct ? direct_row(state) : selected_zone(state);
    std::vector<const WorldMapOverlayView*> out;
    if (shown == nullptr) return out;
    // The loop variable must stay a reference: its address goes into the result and has to point
    // at the stored overlay.
    for (const WorldMapOverlayView& overlay : shown->overlays)
        if (revealed(overlay, state.explored)) out.push_back(&overlay);
    return out;
}

std::optional<MapPoint> unit_position(const WorldMapState& state, std::string_view unit) {
    if (unit == "player") return state.player_position;
    // The prefix is cut off and the rest must be the number: "party3" reads party_positions[2],
    // and "raid3" reads raid_positions[2].
    if (unit.starts_with("party")) return numbered_position(state.party_positions, unit.substr(5));
    if (unit.starts_with("raid")) return numbered_position(state.raid_positions, unit.substr(4));
    return std::nullopt;
}

}  // namespace quarnel_ui::script::worldmap
