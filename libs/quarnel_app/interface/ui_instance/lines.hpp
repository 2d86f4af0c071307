// The instance notices' texts and the per-frame systems: the record of the dungeon left last (seen
// by the client or reported by the server), the feed that writes the notices into the chat frame and
// tells the interface the instance type and whether it may offer a reset, and the drain of the
// interface's reset requests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_instance/state.hpp"
#include "quarnel_protocol/messages/progression.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
struct LoggedOutMessage;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_formats::maps {
class MapCatalog;
}
namespace quarnel_world::terrain {
struct CurrentMap;
struct MapCatalogRes;
}  // namespace quarnel_world::terrain

namespace quarnel_app::ui_instance {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using MapCatalogs = engine::Option<engine::Res<quarnel_world::terrain::MapCatalogRes>>;
using Map = engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>>;

// The longest the reset stays on offer after leaving a dungeon: 25 hours of real time.
inline constexpr uint64_t kResetOfferSecs = 90000;

// The line of a raid-instance reset warning (types 1 to 3) or welcome (type 4); none for another
// type.
[[nodiscard]] std::optional<LockoutLine> raid_instance_line(const quarnel_protocol::messages::progression::RaidInstanceMessage& m);

// The finished text of a line, its template and map name read through `global` and `catalog`; none
// when the key has no template or the text is empty.
using GlobalLookup = std::function<std::optional<std::string>(std::string_view key)>;
[[nodiscard]] std::optional<std::string> lockout_text(const LockoutLine& line, const GlobalLookup& global,
                                                      const quarnel_formats::maps::MapCatalog* catalog);

// Whether the interface may offer to reset instances at `now_secs` on `current` (none: no map).
[[nodiscard]] bool can_reset_instances(const InstanceState& state, std::optional<uint32_t> current,
                                       const quarnel_formats::maps::MapCatalog* catalog, uint64_t now_secs);

// Before track_instance_state: a logout confirmation forgets the dungeon leave the client saw.
void clear_witness_on_logout(engine::MessageReader<::quarnel_app::net::LoggedOutMessage> logged_out,
                             engine::ResMut<InstanceState> state);
// Before feed_instance: a party dungeon left (seen from the map change) or reported by the server.
void track_instance_state(engine::ResMut<InstanceState> state, MapCatalogs catalog, Map map,
                          engine::Res<engine::RealTime> clock, engine::Local<std::optional<uint32_t>> previous);
// UiFeed. The notices into the chat frame, the instance type and the reset offer.
void feed_instance(ScriptHost vm, engine::ResMut<InstanceState> state, engine::ResMut<ui_chat::feed::ChatLog> chat,
                   MapCatalogs catalog, Map map, engine::Res<engine::RealTime> clock);
// After UiInput. One ResetInstances per call of the interface.
void drain_instance(ScriptHost vm, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands);

}  // namespace quarnel_app::ui_instance
