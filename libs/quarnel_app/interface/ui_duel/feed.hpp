// The duel's per-frame systems: the countdown that owes one number a second, the feed that shows the
// owed chat lines and fires the duel events, and the drain that turns the interface's duel verbs
// into client messages; and the duel challenge, a cast of the player's duel spell on the target.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_duel/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_duel {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using Names = engine::Option<engine::Res<names::NameCache>>;
using Index = engine::Option<engine::Res<::quarnel_app::net::GuidIndex>>;
using OwnGuid = engine::Query<const ::quarnel_app::net::Guid&, engine::With<::quarnel_app::net::SelfPlayer>>;

inline constexpr std::string_view kTag = "ui_duel";
// The first effect of the duel spell.
inline constexpr uint32_t kDuelEffect = 83;

// What the feed last told one interpreter.
struct FedDuel {
    bool duel_known = false;
    bool out_of_bounds = false;
};

// Before feed_duel. The first frame of a countdown owes its first number at once, every completed
// second after that the next one; the countdown ends after 1.
void tick_countdown(engine::Option<engine::Res<engine::FrameTime>> time, engine::ResMut<DuelState> duel,
                    engine::Local<bool> started);
// UiFeed. The owed lines as chat lines, "DUEL_REQUESTED" once the requester's name is known,
// "DUEL_FINISHED" when the duel is gone, "DUEL_OUTOFBOUNDS" / "DUEL_INBOUNDS" when the player's place
// changed since the last frame.
void feed_duel(ScriptHost vm, engine::ResMut<DuelState> duel, Names names, Commands commands,
               ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<FedDuel>> memo);
// After UiInput. Accept and cancel answer the stored duel flag; a challenge by name or by unit token
// ("target" or "player", exactly) casts the duel spell on that player.
void drain_duel(ScriptHost vm, engine::Res<DuelState> duel,
                engine::Option<engine::Res<ui_action::Spells>> spells,
                engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                engine::Option<engine::Res<target::Selection>> selection, Index index, OwnGuid own, Names names,
                Commands commands);

// Casts the first known spell whose first effect is the duel on `target`; nothing without a target,
// at the player himself, at a target that is no player or not in view, or without a duel spell.
void challenge(bool found, uint64_t target, bool own_known, uint64_t own,
               const ::quarnel_app::net::GuidIndex* index, const ui_action::Spells* spells,
               const ui_action::PlayerActions* actions, ::quarnel_app::net::NetCommands* commands);

}  // namespace quarnel_app::ui_duel
