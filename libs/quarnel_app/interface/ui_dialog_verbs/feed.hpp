// The dialogs' pushes into the interface and the interface's answers to them. Every system does
// nothing while the interface script host does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_dialog_verbs {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using Tutorials = engine::Option<engine::MessageWriter<tutorial::TutorialEvent>>;
using SelfFields = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;

inline constexpr std::string_view kTag = "ui_dialog_verbs";

// Raises the one-shot flags of every dialog still open, for an interpreter that has not seen them.
void reopen_for_new_interface(engine::ResMut<PetUnlearnState>& pet, engine::ResMut<InstanceBoot>& boot,
                              engine::ResMut<AreaSpiritHealer>& healer, engine::ResMut<BattlefieldQueue>& queue);

namespace detail {
inline quarnel_ui::script::UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }
inline ::quarnel_app::net::NetCommands* sender(Commands& commands) {
    return commands ? &(*commands).bypass_change_detection() : nullptr;
}
// The writer thread gone, or no channel: the command is dropped, as a closed connection drops everything.
inline void send(::quarnel_app::net::NetCommands* out, ::quarnel_app::net::ClientCommand command) {
    if (!out) return;
    [[maybe_unused]] const bool sent = out->send(std::move(command));
}
}  // namespace detail

// The shown messages of the keys, in order; a key whose interface string is missing is left out.
std::vector<ui_action::Shown> keyed_lines(const quarnel_ui::script::UiScript& vm, const std::vector<std::string_view>& keys);

// The pet-unlearn offer, the instance countdown, the spirit healer's timer and the battleground
// queue status, with their one-shot events; a new interpreter gets the events of every open dialog
// again.
void feed_dialog_verbs(ScriptHost vm, engine::ResMut<PetUnlearnState> pet, engine::ResMut<InstanceBoot> boot,
                       engine::ResMut<AreaSpiritHealer> healer, engine::ResMut<BattlefieldQueue> queue,
                       ui_action::MessageSink sink, Tutorials tutorials,
                       engine::Local<ui_script::VmMemo<bool>> seen);
// ConfirmPetUnlearn (refused without the money) and AcceptAreaSpiritHeal.
void drain_latch_verbs(ScriptHost vm, engine::Res<PetUnlearnState> pet, engine::Res<AreaSpiritHealer> healer,
                       SelfFields self, Commands commands, ui_action::MessageSink sink);
// AcceptBattlefieldPort and CancelMeetingStoneRequest (the latter only for the group's leader).
void drain_queue_verbs(ScriptHost vm, engine::Res<BattlefieldQueue> queue,
                       engine::Option<engine::Res<ui_party::GroupState>> group,
                       engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self, Commands commands,
                       ui_action::MessageSink sink);

// Once per interpreter: the status text is unknown until the server, asked here, reports the queue.
void meeting_stone_enter_world(ScriptHost vm, engine::ResMut<MeetingStone> stone, Commands commands,
                               engine::Local<ui_script::VmMemo<bool>> done);
// Leaving the world: no status text (transitions, notices and the area are kept).
void meeting_stone_leave_world(engine::ResMut<MeetingStone> stone);
// Leaving the world: no guide and no time.
void area_spirit_healer_leave_world(engine::ResMut<AreaSpiritHealer> healer);

}  // namespace quarnel_app::ui_dialog_verbs
