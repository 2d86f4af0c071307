// The unit plug-in's small feeds and drains: the leaving-world event of a world port, the player's
// loss and regain of control, the far-sight focus, the unit-frame feedback of melee swings and its
// "UNIT_COMBAT" events, the floating combat text events, the rest-state table of Exhaustion.dbc,
// and the three toggle drains (PvP flag, helm and cloak display, extra action bars), each request
// one client command. Every one of them waits for a script host, except the melee feedback, which
// needs none, and the world-port step, which disarms the leaving-world event even without one.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/game/ui_unit/combat_text.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::player {
struct Player;
}
namespace quarnel_app::target {
struct Selection;
}
namespace quarnel_app::ui_script {
struct LeavingWorldArmed;
}

namespace quarnel_app::ui_unit {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;

// The feedback a melee swing gives the victim's unit frames: the avoidance of victim states 2, 3,
// 5-8; else a "WOUND" described by the critical, glancing and crushing flags when damage got
// through, or by what stopped it (absorbed, blocked, resisted) when none did, and a "MISS" when
// nothing did. Melee damage has school 0.
[[nodiscard]] UnitCombatFeedback melee_feedback(engine::Entity victim, uint32_t victim_state, uint32_t hit_info,
                                                uint32_t damage);

// "PLAYER_LEAVING_WORLD" once for the world ports of the frame (the login world check is none),
// when the lifecycle armed it.
void fire_leaving_world_on_worldport(ScriptHost vm, engine::ResMut<ui_script::LeavingWorldArmed> armed,
                                     engine::MessageReader<net::WorldportMessage> worldports);
// "PLAYER_CONTROL_LOST" / "PLAYER_CONTROL_GAINED" as the server takes and gives back the control of
// the character, with the interface's full-control flag.
void feed_player_control(ScriptHost vm, engine::Option<engine::Res<player::Player>> player,
                         engine::Local<ui_script::VmMemo<bool>> lost);
// "PLAYER_FARSIGHT_FOCUS_CHANGED" when the player's far-sight object changes.
void feed_farsight_focus(ScriptHost vm,
                         engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> self,
                         engine::Local<ui_script::VmMemo<std::optional<uint64_t>>> focus);
// One feedback for every swing impact that names its victim.
void melee_unit_combat(engine::MessageReader<creature_anim::SwingImpact> impacts,
                       engine::MessageWriter<UnitCombatFeedback> feedback);
// "UNIT_COMBAT" for "player" when the feedback is about the player, then for "target" when it is
// about the selected unit (both for a player who selected himself).
void fire_unit_combat(ScriptHost vm, engine::MessageReader<UnitCombatFeedback> feedback,
                      engine::Query<engine::Entity, engine::With<net::SelfPlayer>> self,
                      engine::Option<engine::Res<target::Selection>> selection);
// "COMBAT_TEXT_UPDATE" with the kind and its two optional arguments (nil when absent).
void fire_combat_text(ScriptHost vm, engine::MessageReader<CombatTextEvent> events);
// Once per interpreter: Exhaustion.dbc's rest states into the interface; without the table the
// interface keeps its built-in one.
void load_exhaustion_rows(ScriptHost vm, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                          engine::Local<ui_script::VmMemo<bool>> done);
// The interface's queued toggles, one command each in queue order: TogglePVP, ShowHelm/ShowCloak,
// SetActionBarToggles. They wait while there is no world connection to send them on.
void drain_pvp_toggles(ScriptHost vm, engine::Option<engine::ResMut<net::NetCommands>> commands);
void drain_worn_display_toggles(ScriptHost vm, engine::Option<engine::ResMut<net::NetCommands>> commands);
void drain_action_bar_toggles(ScriptHost vm, engine::Option<engine::ResMut<net::NetCommands>> commands);

}  // namespace quarnel_app::ui_unit
