/*
 * Carries the talent reset's confirmation between TalentWipeState and the script host. The feed
 * reports whether a trainer is waiting and fires the confirmation event once with the cost; the
 * drain takes the player's confirms, holds the purse against that same cost, sends the command and
 * closes the session.
 */
#include "quarnel_app/interface/ui_talent_wipe/feed.hpp"

#include <cstdint>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_talent_wipe {

namespace {

using quarnel_ui::script::UiScript;

UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }

// A missing player object or money field counts as 0, so a reset that costs anything is refused
// until the money is known.
uint32_t money_of(const SelfFields& self) {
    const auto mine = self.single();
    return mine ? std::get<0>(*mine).fields.player_money().value_or(0) : 0;
}

}  // namespace

void feed_talent_wipe(ScriptHost vm, engine::ResMut<TalentWipeState> state) {
    if (!vm) return;
    UiScript& ui = host(vm);
    // Set before the event below, so its handlers already find the trainer pending.
    ui.set_talent_master_pending(state.get().trainer.has_value());
    if (!state.get().pending) return;
    // Cleared so that the next frame does not ask again.
    state.edit().pending = false;
    ui.fire_event("CONFIRM_TALENT_WIPE", {quarnel_ui::script::types::ScriptValue(state.get().cost)});
}

void drain_talent_wipe(ScriptHost vm, engine::ResMut<TalentWipeState> state, SelfFields self, Commands commands,
                       ui_action::MessageSink sink) {
    if (!vm) return;
    UiScript& ui = host(vm);
    // Taken before the trainer is looked at, so a confirm without one is dropped and cannot apply
    // to a later trainer.
    const uint32_t confirms = ui.take_talent_wipe_confirms();
    const std::optional<uint64_t> trainer = state.get().trainer;
    if (confirms == 0 || !trainer) return;
    const uint32_t cost = state.get().cost;
    // Decided here from the purse, so the server is never asked for a reset the player cannot pay.
    if (const uint32_t money = money_of(self); money < cost) {
        engine::log::debug("ui_talent_wipe: respec costs {} copper, purse holds {} — refused client-side", cost, money);
        ui_action::show_messages(ui, sink, kTag, ui_action::keyed_line(ui, "ERR_NOT_ENOUGH_MONEY"));
        return;
    }
    for (uint32_t n = 0; n < confirms; ++n) {
        engine::log::debug("ui_talent_wipe: confirming the wipe at trainer {:#x}", *trainer);
        if (commands)
            (void)(*commands).edit().send(
                ::quarnel_app::net::ClientCommand::make<::quarnel_app::net::ClientCommandKind::TalentWipeConfirm>(
                    *trainer));
    }
    ui_session::NpcSession<TalentWipeState>::close(state.edit());
}

}  // namespace quarnel_app::ui_talent_wipe
