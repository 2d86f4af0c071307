// The score board's per-frame systems: the feed that hands the interface the battleground's running
// time and the board, and the drain that sends the interface's score and leave requests.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_battlefield_score/board.hpp"
#include "quarnel_app/interface/ui_battlefield_score/state.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace quarnel_app::world_state_ui {
struct WorldStateUiRes;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_battlefield_score {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using EngineTime = engine::Option<engine::Res<engine::FrameTime>>;

inline constexpr std::string_view kTag = "ui_battlefield_score";

// UiFeed, before feed_dialog_verbs. The running time every frame; the board when it is complete and
// differs from what this interpreter holds, announced with "UPDATE_BATTLEFIELD_SCORE", which an
// in-progress status fires as well.
void feed_battlefield_score(ScriptHost vm, engine::Res<BattlefieldScoreboard> board,
                            engine::ResMut<ui_dialog_verbs::BattlefieldQueue> queue,
                            engine::Option<engine::Res<world_state_ui::WorldStateUiRes>> world_states,
                            engine::Option<engine::Res<names::NameCache>> names, Commands commands,
                            engine::Local<ui_script::VmMemo<std::optional<BattlefieldScores>>> memo);
// After UiInput. One score request at most every five seconds; one leave request for the active
// battleground's map (0 outside one) however many the interface made this frame.
void drain_battlefield_score(ScriptHost vm, engine::ResMut<BattlefieldScoreboard> board,
                             engine::Res<ui_dialog_verbs::BattlefieldQueue> queue, Commands commands,
                             EngineTime time);

}  // namespace quarnel_app::ui_battlefield_score
