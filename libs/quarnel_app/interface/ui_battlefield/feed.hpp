// The battlemaster window's per-frame systems: the world-entry reset, the feed that pushes the list,
// the three queue slots and the instance's closing time, shows and closes the window and tells the
// player about group joins and team-mates, and the drain that sends the interface's join and list
// requests. Every system but the reset does nothing while the interface script host does not exist.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_battlefield/state.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/battlefield_queue/state.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_formats::maps {
class MapCatalog;
}
namespace quarnel_app::player {
struct Player;
}

namespace quarnel_app::ui_battlefield {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using Maps = engine::Option<engine::Res<quarnel_world::terrain::MapCatalogRes>>;
using Names = engine::Option<engine::Res<names::NameCache>>;
using Queue = engine::Res<ui_dialog_verbs::BattlefieldQueue>;
using Instant = ui_dialog_verbs::Instant;
// One queue slot as the queue holds it: the last status and the instant it came.
using QueueEntry = std::optional<std::pair<quarnel_protocol::messages::pvp::BattlefieldStatus, Instant>>;

inline constexpr std::string_view kTag = "ui_battlefield";
// The verdict that the group holds a deserter.
inline constexpr uint32_t kDeserterVerdict = 0xFFFF'FFFE;
// Squared yards: an opened-at place this close to the origin was never a real place; moving this far
// from where the window opened (about 5.56 yards) closes it.
inline constexpr float kNoPlaceSq = 2.3841858e-7f;
inline constexpr float kWalkAwaySq = 30.864195f;

// The interface's view of one queue slot at `now`; an empty slot is all zeros (it still carries the
// catalogue's name of map 0, if any).
quarnel_ui::script::battlefield_queue::BattlefieldQueueSlot slot_view(const QueueEntry& entry,
                                                                       const quarnel_formats::maps::MapCatalog* catalog,
                                                                       Instant now);
// The interface's view of the battlemaster's list, the map described for the player's `faction`.
quarnel_ui::script::battlefield_queue::BattlefieldListView list_view(const std::optional<BattlemasterList>& list,
                                                                     const quarnel_formats::maps::MapCatalog* catalog,
                                                                     const std::optional<std::string>& faction);

// UiFeed, before feed_battlefield. Entering the world forgets the list, the open window and what
// waited to be shown, clears the interface's selection and asks the server for the queue status.
void reset_on_world_enter(engine::MessageReader<::quarnel_app::net::EnteredWorldMessage> entered,
                          engine::ResMut<Battlefield> battlefield, ScriptHost vm, Commands commands);
// UiFeed. The list when it changed or the interpreter is new; the three slots and the instance's closing time every frame;
// "BATTLEFIELDS_SHOW" for a new list and "BATTLEFIELDS_CLOSED" once the player walked away; the
// verdict and team-mate lines, a team-mate waiting until his name is known.
void feed_battlefield(ScriptHost vm, engine::ResMut<Battlefield> battlefield, Queue queue, Maps maps,
                      engine::Option<engine::Res<player::Player>> player, Names names, Commands commands,
                      ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<bool>> seen);
// After UiInput. Joins go to the list's battlemaster (or the battleground itself without one); a join
// as a group that holds more players than the battleground takes is refused here. Every list request
// asks the server for that map's list.
void drain_battlefield(ScriptHost vm, engine::Res<Battlefield> battlefield, Maps maps,
                       engine::Option<engine::Res<ui_party::GroupState>> group, Commands commands,
                       ui_action::MessageSink sink);

}  // namespace quarnel_app::ui_battlefield
