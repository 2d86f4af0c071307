// The world map's per-frame feed: what the player has explored, the page to open on, the
// projector the interface places world locations with, the points of interest of the shown page,
// and where the player, his corpse and his group stand on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/area_poi/area_poi.hpp"
#include "quarnel_app/game/death/net.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/poi_marker/poi_marker.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_world_map/projection.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script/worldmap/state.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_world_map {

using quarnel_ui::script::worldmap::WorldMapLandmarkView;

// The gossip point of interest as the landmark list was last built with it.
struct GossipPoint {
    float x = 0, y = 0;
    uint32_t icon = 0;
    uint32_t extra = 0;
    bool operator==(const GossipPoint&) const = default;
};

// What the landmark list depends on; the list is rebuilt only when one of these changed.
struct LandmarkInputs {
    std::optional<std::vector<uint32_t>> explored{};
    WorldMapSelection selection{};
    uint32_t map_id = 0;
    uint64_t world_states = 0;  // the world states' change counter
    std::optional<GossipPoint> gossip{};
    bool operator==(const LandmarkInputs&) const = default;
};

// The feed's memory of one interpreter (a reloaded interface starts with an empty one).
struct FeedMemos {
    std::optional<std::vector<uint32_t>> explored{};
    std::optional<LandmarkInputs> landmarks{};
    bool synced_to_player_zone = false;
    bool projector_installed = false;
};

// Where the player is in the catalogue: continent and zone numbers (0: none), the top-level zone
// of the area he stands in, and the direct area of his map when it is no continent's.
struct PlayerPlace {
    uint32_t continent = 0;
    uint32_t zone = 0;
    std::optional<uint32_t> top_zone{};
    std::optional<uint32_t> direct{};
};

// The page a landmark list is for.
enum class LandmarkView : uint8_t { Zone, Continent, World };

// The 64 explored-zone words of the player's update fields.
[[nodiscard]] std::vector<uint32_t> explored_words(const quarnel_protocol::messages::update_object::fields::ObjectFields& fields);
// Whether area bit `bit` is set in the words (false past their end).
[[nodiscard]] bool explored_bit(std::span<const uint32_t> words, uint32_t bit);

[[nodiscard]] PlayerPlace player_place(const WorldMapUiData& data, uint32_t map_id, std::optional<uint32_t> area_id,
                                       const quarnel_formats::area_table::AreaTableCatalog& area_table);

[[nodiscard]] LandmarkView landmark_view(const WorldMapSelection& selection);

// What a landmark list is built from; the optional sources may be missing.
struct LandmarkSources {
    const WorldMapUiData* data = nullptr;
    WorldMapSelection selection{};
    uint32_t map_id = 0;
    const std::vector<uint32_t>* explored = nullptr;
    const quarnel_formats::area_table::AreaTableCatalog* area_table = nullptr;
    const quarnel_formats::area_poi::AreaPoiCatalog* pois = nullptr;
    const world_state::WorldStates* world_states = nullptr;
    const quarnel_formats::area_poi::AreaPoi* gossip = nullptr;  // on the current map
};

// The shown page's points of interest in catalogue order, the gossip point of interest last.
[[nodiscard]] std::vector<WorldMapLandmarkView> build_landmarks(const LandmarkSources& sources);

// Hands the interface a projector owning a copy of the catalogue's placement data.
void install_world_loc_projector(quarnel_ui::script::UiScript& vm, const WorldMapUiData& data);

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using UnitTransforms = engine::Query<const engine::GlobalTransform&, engine::With<net::Guid>>;

// The map tables and world facts the feed reads.
struct FeedMaps {
    engine::Option<engine::Res<WorldMapUiData>> world_map;
    engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> current_map;
    engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> current_area;
    engine::Option<engine::Res<area::AreaTableRes>> area_table;
    engine::Option<engine::Res<area_poi::AreaPoiRes>> pois;
    engine::Option<engine::Res<world_state::WorldStates>> world_states;
    using bundle = engine::Bundle<decltype(world_map), decltype(current_map), decltype(current_area),
                                  decltype(area_table), decltype(pois), decltype(world_states)>;
};

// The player: his pose, his own update fields, his corpse and the gossip point he was shown.
struct FeedPlayer {
    engine::Option<engine::Res<player::Player>> player;
    engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> own_fields;
    engine::Option<engine::Res<death::DeathNet>> death;
    engine::Option<engine::Res<poi_marker::PoiMarker>> poi;
    using bundle = engine::Bundle<decltype(player), decltype(own_fields), decltype(death), decltype(poi)>;
};

// His group and where its streamed-in members stand.
struct FeedGroup {
    engine::Option<engine::Res<ui_party::GroupState>> group;
    engine::Option<engine::Res<net::GuidIndex>> index;
    UnitTransforms transforms;
    using bundle = engine::Bundle<decltype(group), decltype(index), decltype(transforms)>;
};

// After UiInput, every frame: see the file's comment. Needs the script host, the catalogue, the
// current map and the area table; does nothing without any of them.
void feed_world_map(ScriptHost vm, FeedMaps maps, FeedPlayer player, FeedGroup group,
                    engine::Local<ui_script::VmMemo<FeedMemos>> memo);

}  // namespace quarnel_app::ui_world_map
