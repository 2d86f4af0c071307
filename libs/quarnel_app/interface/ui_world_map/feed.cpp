/*
 * Feeds the world map of one interface from the game state: explored areas, the opening page,
 * landmarks, and where the player, corpse and group stand on the selected page. A run of
 * feed_world_map first settles the explored words, the opening page and the projector, then reads
 * the interface's selection and projects positions against it. The memos are kept per interface;
 * they hold back explored words and landmarks that have not changed and make the page sync happen
 * once. Positions are pushed on each run that gets past the opening checks.
 */
#include "quarnel_app/interface/ui_world_map/feed.hpp"

#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "quarnel_app/interface/minimap/blips.hpp"
#include "quarnel_formats/world_state.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_world_map {

namespace {

using quarnel_formats::area_poi::AreaPoi;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::worldmap::CatalogPlace;

// 64 words of 32 bits hold explore bits 0 to 2047.
constexpr size_t kExploredWords = 64;
// The icon a zone page shows for a point of interest that is not a town of its own.
constexpr uint32_t kZoneDotIcon = 15;
// AreaPOI flags: shown on a zone page, on a continent page, on the world page (with the continent
// flag), and a town of its own on a zone page.
constexpr uint32_t kOnZone = 0x4, kOnContinent = 0x8, kOnWorld = 0x10, kOwnIcon = 0x80;
// Coordinates this close to (0, 0) read as "not on the page".
constexpr float kOffPage = 2.384e-7f;
// The map id no map has; a corpse on a negative map id gets it.
constexpr uint32_t kNoMap = 0xFFFFFFFFu;

// Access goes past change detection, so feeding values does not mark the script host as changed.
// The caller must have checked that the host is there.
UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }

bool lands_on_page(const std::optional<MapPoint>& at) {
    // Both coordinates have to be near zero: a point on the left edge at (0, 0.5) still counts as
    // on the page.
    return at && !(std::fabs(at->u) < kOffPage && std::fabs(at->v) < kOffPage);
}

bool shown_on(const AreaPoi& row, LandmarkView view) {
    switch (view) {
        case LandmarkView::Zone: return (row.flags & kOnZone) != 0;
        case LandmarkView::Continent: return (row.flags & kOnContinent) != 0;
        // Flags 0x10 alone show nowhere on the world page; 0x18 shows on both the world and the
        // continent page.
        case LandmarkView::World: return (row.flags & kOnWorld) != 0 && (row.flags & kOnContinent) != 0;
    }
    return false;
}

// A row tied to an explorable area shows once that area is explored.
bool explored_enough(const AreaPoi& row, const LandmarkSources& s) {
    if (row.area_id == 0 || !s.area_table) return true;
    const auto* area = s.area_table->get(row.area_id);
    // An area the table does not know, or one with a negative level, places no condition on the
    // row.
    if (!area || area->area_level < 0) return true;
    // While the explored words are unknown, a row tied to such an area stays hidden.
    return s.explored && explored_bit(*s.explored, area->explore_bit);
}

bool world_state_allows(const AreaPoi& row, const world_state::WorldStates* states) {
    // State id 0 means the row has no condition. For any other id, a missing state counts the same
    // as a state of value 0 and hides the row.
    if (row.world_state_id == 0) return true;
    if (!states) return false;
    const auto it = states->values.find(row.world_state_id);
    return it != states->values.end() && it->second != 0;
}

WorldMapLandmarkView landmark(const AreaPoi& row, MapPoint at, uint32_t icon) {
    return {.name = row.name, .description = row.description, .texture_index = icon, .x = at.u, .y = at.v};
}

// Where a group member stands on the shown page: empty without a position or off the page.
std::optional<MapPoint> member_on_page(uint64_t guid, const WorldMapUiData& data, const WorldMapSelection& selection,
                                       uint32_t current_map, const ui_party::GroupState& group,
                                       const net::GuidIndex* index, const minimap::blips::EntityTranslation& translation) {
    // Without the index no member is streamed in; the group updates' positions still count.
    static const net::GuidIndex kNoUnits;
    const auto at = minimap::blips::party_member_pos(guid, index ? *index : kNoUnits, translation, group);
    if (!at) return std::nullopt;
    // The member is taken to be on the player's map unless the reported zone belongs to a listed
    // continent. With the player on map 1 and a member whose zone is listed under the continent of
    // map 0, the position is projected as map 0. The first continent listing the zone wins.
    uint32_t map_id = current_map;
    if (const auto stats = group.member_stats.find(guid); stats != group.member_stats.end() && stats->second.zone) {
        const uint32_t zone = *stats->second.zone;
        for (const ContinentEntry& continent : data.continents)
            if (std::ranges::any_of(continent.zones, [zone](const ZoneEntry& z) { return z.area_id == zone; })) {
                map_id = continent.map_id;
                break;
            }
    }
    const auto point = project_on_displayed(data, selection, map_id, at->x, at->y);
    if (!point || (point->u == 0 && point->v == 0)) return std::nullopt;
    return point;
}

// Members who are off the page keep an empty entry, so an entry's index still tells which member
// it belongs to.
struct GroupPlaces {
    std::vector<std::optional<MapPoint>> party;
    std::vector<std::optional<MapPoint>> raid;
};

GroupPlaces group_places(const FeedGroup& in, const WorldMapUiData& data, const WorldMapSelection& selection,
                         uint32_t current_map, std::optional<MapPoint> player_at) {
    GroupPlaces out;
    if (!in.group) return out;
    const ui_party::GroupState& group = **in.group;
    const net::GuidIndex* index = in.index ? &(*in.index).get() : nullptr;
    // The lambda refers to the feed's parameters and is used within this call; an entity without a
    // transform gives no position.
    const minimap::blips::EntityTranslation translation = [&in](engine::Entity e) -> std::optional<glm::vec3> {
        const auto t = in.transforms.get(e);
        if (!t) return std::nullopt;
        return std::get<0>(*t).translation();
    };
    // The party list is filled for a raid group as well; the raid list is filled for group type 1
    // alone.
    for (const auto* member : group.party_slots())
        out.party.push_back(member_on_page(member->guid, data, selection, current_map, group, index, translation));
    if (group.group_type == 1) {
        // The player's own place goes first, so roster member i stands at entry i + 1.
        out.raid.push_back(player_at);
        for (const auto& member : group.roster)
            out.raid.push_back(member_on_page(member.guid, data, selection, current_map, group, index, translation));
    }
    return out;
}

const quarnel_protocol::messages::update_object::fields::ObjectFields* own_fields(const FeedPlayer& in) {
    const quarnel_protocol::messages::update_object::fields::ObjectFields* fields = nullptr;
    size_t count = 0;
    for (auto [store] : in.own_fields) {
        fields = &store.fields;
        ++count;
    }
    // The fields count only when exactly one store matches; with none or several, the explored
    // words are treated as unknown.
    return count == 1 ? fields : nullptr;
}

// The explored words, pushed when they differ from the ones this interface was given last.
void push_explored(UiScript& ui, FeedMemos& memos, const std::optional<std::vector<uint32_t>>& explored) {
    // Unknown words push nothing, so the interface keeps the ones it was given last.
    if (!explored || memos.explored == explored) return;
    memos.explored = explored;
    ui.set_world_map_explored(*explored);
}

// The corpse on the shown page; none without a corpse.
std::optional<MapPoint> corpse_on_page(const death::DeathNet& death, const WorldMapUiData& data,
                                       const WorldMapSelection& selection) {
    if (!death.corpse_found) return std::nullopt;
    // The id is tested as a signed number, so 0x80000000 and above become kNoMap.
    const uint32_t corpse_map = int32_t(death.corpse_map) < 0 ? kNoMap : death.corpse_map;
    return project_on_displayed(data, selection, corpse_map, death.corpse_position.x, death.corpse_position.y);
}

// The landmark list of the shown page, rebuilt and pushed only when one of its inputs changed.
void refresh_landmarks(UiScript& ui, FeedMemos& memos, const FeedMaps& maps, const FeedPlayer& player,
                       const WorldMapSelection& selection, const std::optional<std::vector<uint32_t>>& explored) {
    const uint32_t map_id = (*maps.current_map)->id;
    // A point set by gossip counts only if it lies on the player's current map.
    const AreaPoi* gossip = player.poi ? (*player.poi)->on_map(map_id) : nullptr;
    // These inputs are the key for the rebuild: a changing value that build_landmarks depends on
    // has to be in here, or its change goes unnoticed. World states are represented by their
    // revision, which spares comparing the whole set.
    LandmarkInputs inputs{.explored = explored, .selection = selection, .map_id = map_id};
    if (maps.world_states) inputs.world_states = (*maps.world_states)->revision;
    if (gossip) inputs.gossip = GossipPoint{gossip->x, gossip->y, gossip->icon, gossip->importance};
    if (memos.landmarks == inputs) return;
    const LandmarkSources sources{
        .data = &(*maps.world_map).get(),
        .selection = selection,
        .map_id = map_id,
        .explored = explored ? &*explored : nullptr,
        .area_table = &(*maps.area_table)->catalog,
        .pois = maps.pois ? &(*maps.pois)->catalog : nullptr,
        .world_states = maps.world_states ? &(*maps.world_states).get() : nullptr,
        .gossip = gossip,
    };
    // The sources point at the function's arguments and not at inputs, so inputs can be moved into
    // the memo before the list is built.
    memos.landmarks = std::move(inputs);
    ui.set_world_map_landmarks(build_landmarks(sources));
}

}  // namespace

std::vector<uint32_t> explored_words(const quarnel_protocol::messages::update_object::fields::ObjectFields& fields) {
    std::vector<uint32_t> words;
    words.reserve(kExploredWords);
    for (uint16_t w = 0; w < kExploredWords; ++w) words.push_back(fields.player_explored_zone_slot(w));
    return words;
}

bool explored_bit(std::span<const uint32_t> words, uint32_t bit) {
    // Bit 70 is bit 6 of word 2. A bit beyond the given words reads as unexplored.
    const size_t word = bit / 32;
    return word < words.size() && ((words[word] >> (bit % 32)) & 1u) != 0;
}

PlayerPlace player_place(const WorldMapUiData& data, uint32_t map_id, std::optional<uint32_t> area_id,
                         const quarnel_formats::area_table::AreaTableCatalog& area_table) {
    // Continent and zone are 1-based, with 0 for none: the third zone of the second continent
    // gives continent 2, zone 3. A map that has a continent never yields a direct area, and its
    // zone stays 0 when the area is unknown or its top zone is not listed.
    PlayerPlace place;
    // The top zone is set even when no continent lists it, since the feed takes it as the sign
    // that the player's area is known.
    if (area_id) place.top_zone = area_table.top_zone(*area_id);
    for (size_t c = 0; c < data.continents.size(); ++c) {
        const ContinentEntry& continent = data.continents[c];
        if (continent.map_id != map_id) continue;
        place.continent = uint32_t(c + 1);
        if (place.top_zone)
            for (size_t z = 0; z < continent.zones.size(); ++z)
                if (continent.zones[z].area_id == *place.top_zone) {
                    place.zone = uint32_t(z + 1);
                    break;
                }
        return place;
    }
    for (const DirectAreaEntry& area : data.direct_areas)
        if (area.map_id == map_id) {
            place.direct = area.row_id;
            break;
        }
    return place;
}

LandmarkView landmark_view(const WorldMapSelection& selection) {
    // A direct area is tested along with the zone and before the continent, so its page uses the
    // zone flags whatever the continent number says.
    if (selection.direct || selection.zone != 0) return LandmarkView::Zone;
    return selection.continent != 0 ? LandmarkView::Continent : LandmarkView::World;
}

std::vector<WorldMapLandmarkView> build_landmarks(const LandmarkSources& s) {
    std::vector<WorldMapLandmarkView> out;
    if (!s.data) return out;
    const LandmarkView view = landmark_view(s.selection);
    if (s.pois)
        for (const auto& [id, row] : s.pois->rows()) {
            if (!shown_on(row, view) || !explored_enough(row, s) || !world_state_allows(row, s.world_states)) continue;
            // The row's continent id is passed as the map id, so a row is projected from its own
            // map and not from the player's.
            const auto at = project_on_displayed(*s.data, s.selection, row.continent_id, row.x, row.y);
            if (!lands_on_page(at)) continue;
            // On a zone page, flags 0x04 give the dot and 0x84 the row's own icon; on a continent
            // page a row with 0x08 keeps its own icon.
            const bool dot = view == LandmarkView::Zone && (row.flags & kOwnIcon) == 0;
            out.push_back(landmark(row, *at, dot ? kZoneDotIcon : row.icon));
        }
    // The gossip point skips the flag, exploration and world-state tests, keeps its own icon on
    // every page and comes last in the list.
    if (s.gossip) {
        const auto at = project_on_displayed(*s.data, s.selection, s.map_id, s.gossip->x, s.gossip->y);
        if (lands_on_page(at)) out.push_back(landmark(*s.gossip, *at, s.gossip->icon));
    }
    return out;
}

void install_world_loc_projector(UiScript& vm, const WorldMapUiData& data) {
    // The projector outlives this call, so it holds its own shared copy of the geometry instead of
    // a reference to the resource. That copy does not follow later changes, which is why the feed
    // installs a new projector when the resource changes.
    auto held = std::make_shared<const WorldMapUiData>(data);
    vm.set_world_loc_projector([held](const WorldMapSelection& selection, uint32_t map_id, float x, float y) {
        return project_on_displayed(*held, selection, map_id, x, y);
    });
}

void feed_world_map(ScriptHost vm, FeedMaps maps, FeedPlayer player, FeedGroup group,
                    engine::Local<ui_script::VmMemo<FeedMemos>> memo) {
    if (!vm || !maps.world_map || !maps.current_map || !maps.area_table) return;
    UiScript& ui = host(vm);
    // The memo is looked up by interface, so a new one starts empty and receives everything again.
    FeedMemos& memos = memo->get(ui);
    const WorldMapUiData& data = **maps.world_map;
    const uint32_t map_id = (*maps.current_map)->id;

    std::optional<std::vector<uint32_t>> explored;
    if (const auto* fields = own_fields(player)) explored = explored_words(*fields);
    push_explored(ui, memos, explored);

    // The page the map opens on, once per interface.
    const std::optional<uint32_t> area_id = maps.current_area ? (*maps.current_area)->id : std::nullopt;
    const PlayerPlace place = player_place(data, map_id, area_id, (*maps.area_table)->catalog);
    // The sync waits until the top zone is known; marking it done sooner would use up the one
    // chance before there is a page to open.
    if (place.top_zone && !memos.synced_to_player_zone) {
        memos.synced_to_player_zone = true;
        ui.sync_world_map_to_player_zone(place.continent, place.zone, place.direct);
    }

    if (!memos.projector_installed || (*maps.world_map).is_changed()) {
        memos.projector_installed = true;
        install_world_loc_projector(ui, data);
    }

    // The selection is read after the sync, so the positions below are projected onto the page the
    // interface holds now.
    const WorldMapSelection selection = ui.world_map_selection();
    std::optional<MapPoint> player_at;
    float facing = 0;
    if (player.player) {
        const glm::vec3 at = (*player.player)->position;
        // The map's axes are the negated engine z and x, and the height is left out: an engine
        // position (10, 5, -200) is projected as x = 200, y = -10.
        player_at = project_on_displayed(data, selection, map_id, -at.z, -at.x);
        facing = (*player.player)->facing;
    }
    const std::optional<MapPoint> corpse_at =
        player.death ? corpse_on_page(**player.death, data, selection) : std::nullopt;

    refresh_landmarks(ui, memos, maps, player, selection, explored);

    GroupPlaces places = group_places(group, data, selection, map_id, player_at);
    std::optional<CatalogPlace> player_zone;
    // A player outside the continents has no catalogue place; on a continent, zone 0 means that no
    // listed zone matched.
    if (place.continent != 0) player_zone = CatalogPlace{place.continent, place.zone};
    ui.set_world_map_feed(player_zone, player_at, facing, corpse_at, std::move(places.party), std::move(places.raid));
    // Pushed even when empty, so a direct area left behind does not stay set.
    ui.set_world_map_player_direct_area(place.direct);
}

}  // namespace quarnel_app::ui_world_map
