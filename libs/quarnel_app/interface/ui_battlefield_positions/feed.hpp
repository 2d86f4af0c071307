// The battleground map's markers: the drain that asks the server for positions when the interface
// wants them, the feed that places the team-mates and the enemy flag's carrier on the zone the world
// map shows, and the reset on world entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/state.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_world_map/projection.hpp"

namespace quarnel_formats::maps {
class MapCatalog;
}
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_world::terrain {
struct MapCatalogRes;
}

namespace quarnel_app::ui_battlefield_positions {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using EngineTime = engine::Option<engine::Res<engine::FrameTime>>;
using Transforms = engine::Query<const engine::GlobalTransform&, engine::With<::quarnel_app::net::Guid>>;

inline constexpr std::string_view kTag = "ui_battlefield_positions";

// Where the team-mates stand: the streamed-in units by GUID, with their transforms.
struct TeamPlaces {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    Transforms transforms;
    using bundle = engine::Bundle<decltype(index), decltype(transforms)>;
};

// What the markers are placed with: the world map's catalogue and the map table.
struct MarkerMaps {
    engine::Option<engine::Res<ui_world_map::WorldMapUiData>> world_map;
    engine::Option<engine::Res<quarnel_world::terrain::MapCatalogRes>> maps;
    using bundle = engine::Bundle<decltype(world_map), decltype(maps)>;
};

// The feed's memo for one interpreter: whether positions were pushed (else the empty set), and the
// icon scale pushed with them.
using PushedMarkers = std::optional<std::pair<bool, float>>;

// The map icon scale of a battleground map (1 without the table or without the map's row).
[[nodiscard]] float icon_scale(const quarnel_formats::maps::MapCatalog* maps, uint32_t map_id);
// The flag a player of `faction` sees carried: the enemy's.
[[nodiscard]] std::optional<std::string> carried_flag_texture(const std::optional<std::string>& faction);
// A position in the served game's axes: the unit's own while it is streamed in, else the answer's.
[[nodiscard]] std::pair<float, float> live_or_packet(const PositionEntry& entry,
                                                     const ::quarnel_app::net::GuidIndex* index,
                                                     const Transforms& transforms);

// UiFeed. Inside a battleground with an answer: every frame, the team-mates outside the player's
// group (names as they become known, "WORLD_MAP_NAME_UPDATE" in the frame a missing one arrives)
// and the flag carrier. Otherwise the empty set, once per icon scale and interpreter.
void feed_battlefield_positions(ScriptHost vm, engine::ResMut<BattlefieldPositions> positions,
                                engine::Res<ui_dialog_verbs::BattlefieldQueue> queue, MarkerMaps maps,
                                engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self,
                                engine::Option<engine::Res<ui_party::GroupState>> group, TeamPlaces places,
                                engine::Option<engine::Res<names::NameCache>> names, Commands commands,
                                engine::Local<ui_script::VmMemo<PushedMarkers>> memo);
// After UiInput. The interface's requests: inside a battleground one positions request at most every
// five seconds; outside one, they drop the last answer.
void drain_battlefield_positions(ScriptHost vm, engine::ResMut<BattlefieldPositions> positions,
                                 engine::Res<ui_dialog_verbs::BattlefieldQueue> queue, Commands commands,
                                 EngineTime time);
// Before the feed. Entering the world forgets the answer, the awaited names and the last request.
void reset_on_world_enter(engine::MessageReader<::quarnel_app::net::EnteredWorldMessage> entered,
                          engine::ResMut<BattlefieldPositions> positions);

}  // namespace quarnel_app::ui_battlefield_positions
