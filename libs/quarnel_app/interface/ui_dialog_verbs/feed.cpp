/*
 * Carries dialog state between the resources and the interface script in both directions. The feed
 * pushes the standing values on every run and turns one-shot flags and lists into events, lines or
 * tutorial triggers, clearing them as it goes. The two drains take the interface's answers, check
 * them against the resources and send network commands. A new interpreter gets the flags of open
 * dialogs raised again before the feed looks at them, so a dialog survives an interface reload.
 * The remaining functions set the meeting stone and spirit healer state on entering and leaving
 * the world.
 */
#include "quarnel_app/interface/ui_dialog_verbs/feed.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_dialog_verbs {

using detail::host;
using detail::send;
using detail::sender;
using quarnel_ui::script::UiScript;
using ::quarnel_app::net::ClientCommand;
using Kind = ::quarnel_app::net::ClientCommandKind;

std::vector<ui_action::Shown> keyed_lines(const UiScript& vm, const std::vector<std::string_view>& keys) {
    std::vector<ui_action::Shown> out;
    for (const std::string_view key : keys)
        if (auto line = ui_action::keyed_line(vm, key)) out.push_back(std::move(*line));
    return out;
}

// Each flag is raised only when its dialog is open and nothing is waiting yet, so a pending event
// is not doubled and a closed dialog's resource is not edited.
void reopen_for_new_interface(engine::ResMut<PetUnlearnState>& pet, engine::ResMut<InstanceBoot>& boot,
                              engine::ResMut<AreaSpiritHealer>& healer, engine::ResMut<BattlefieldQueue>& queue) {
    if (pet.get().trainer && !pet.get().fresh) pet.edit().fresh = true;
    if (boot.get().boot_at && boot.get().events.empty()) boot.edit().events.push_back("INSTANCE_BOOT_START");
    if (healer.get().resurrect_at && !healer.get().in_range_pending) healer.edit().in_range_pending = true;
    const auto& slots = queue.get().slots;
    const bool queued = std::ranges::any_of(slots, [](const auto& slot) { return slot.has_value(); });
    if (queued && !queue.get().changed) queue.edit().changed = true;
}

void feed_dialog_verbs(ScriptHost vm, engine::ResMut<PetUnlearnState> pet, engine::ResMut<InstanceBoot> boot,
                       engine::ResMut<AreaSpiritHealer> healer, engine::ResMut<BattlefieldQueue> queue,
                       ui_action::MessageSink sink, Tutorials tutorials,
                       engine::Local<ui_script::VmMemo<bool>> seen) {
    if (!vm) return;
    UiScript& ui = host(vm);
    const Instant now = Clock::now();
    // A new interpreter (the first, or one after an interface reload) hears of every open dialog.
    if (seen->claim(ui)) reopen_for_new_interface(pet, boot, healer, queue);

    // The pending state is pushed before the event below fires, so a script handler of that event
    // that asks for it finds the current value.
    ui.set_pet_untrainer_pending(pet.get().trainer.has_value());
    if (pet.get().fresh) {
        pet.edit().fresh = false;
        ui.fire_event("CONFIRM_PET_UNLEARN", {pet.get().cost});
    }

    ui.set_instance_boot_secs(secs_until(now, boot.get().boot_at));
    // The exchange empties the stored list before the first event fires, and the loop runs over
    // the taken copy.
    if (!boot.get().events.empty())
        for (const std::string_view name : std::exchange(boot.edit().events, {})) ui.fire_event(std::string(name), {});
    // The keys are consumed even when no interface string is found for them; in that case there is
    // nothing to show and the message call is skipped.
    if (!boot.get().errors.empty()) {
        const auto lines = keyed_lines(ui, std::exchange(boot.edit().errors, {}));
        if (!lines.empty()) ui_action::show_messages(ui, sink, kTag, lines);
    }

    ui.set_area_spirit_healer(healer.get().guide.has_value(), secs_until(now, healer.get().resurrect_at));
    if (healer.get().in_range_pending) {
        healer.edit().in_range_pending = false;
        ui.fire_event("AREA_SPIRIT_HEALER_IN_RANGE", {});
    }

    // The numbers are taken out whether or not a tutorial writer exists, so without one they are
    // dropped rather than kept for a later run.
    if (!queue.get().tutorials.empty()) {
        const auto numbers = std::exchange(queue.edit().tutorials, {});
        if (tutorials)
            for (const uint32_t n : numbers) (*tutorials).write(tutorial::TutorialEvent::trigger(n, 0));
    }
    // One event covers all slots that changed since the last run, because the flag does not record
    // which slot it was.
    if (queue.get().changed) {
        queue.edit().changed = false;
        ui.fire_event("UPDATE_BATTLEFIELD_STATUS", {});
    }
}

void drain_latch_verbs(ScriptHost vm, engine::Res<PetUnlearnState> pet, engine::Res<AreaSpiritHealer> healer,
                       SelfFields self, Commands commands, ui_action::MessageSink sink) {
    if (!vm) return;
    UiScript& ui = host(vm);
    ::quarnel_app::net::NetCommands* out = sender(commands);

    // The count is taken before the offer is checked, so confirms made with no trainer pending are
    // dropped. Otherwise each confirm sends its own command: two confirms give two.
    const uint32_t confirms = ui.take_pet_unlearn_confirms();
    if (confirms != 0 && pet->trainer) {
        // Without the player's own fields the purse counts as too small for any price above 0.
        const auto mine = self.single();
        const uint32_t purse = mine ? std::get<0>(*mine).fields.player_money().value_or(0) : 0;
        // A purse equal to the price is enough: at a cost of 100, 100 copper passes and 99 is
        // refused with a message and no command.
        if (purse < pet->cost) {
            ui_action::show_messages(ui, sink, kTag, ui_action::keyed_line(ui, "ERR_NOT_ENOUGH_MONEY"));
        } else {
            for (uint32_t n = confirms; n > 0; --n) send(out, ClientCommand::make<Kind::PetUnlearn>(*pet->trainer));
        }
    }

    const uint32_t accepts = ui.take_area_spirit_accepts();
    if (accepts != 0 && healer->guide)
        for (uint32_t n = accepts; n > 0; --n)
            send(out, ClientCommand::make<Kind::AreaSpiritHealerQueue>(*healer->guide));
}

void drain_queue_verbs(ScriptHost vm, engine::Res<BattlefieldQueue> queue,
                       engine::Option<engine::Res<ui_party::GroupState>> group,
                       engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self, Commands commands,
                       ui_action::MessageSink sink) {
    if (!vm) return;
    UiScript& ui = host(vm);
    ::quarnel_app::net::NetCommands* out = sender(commands);

    for (const auto& [index, accept] : ui.take_battlefield_port_requests()) {
        // The interface counts slots from 1 and the array from 0, so 3 reads slots[2]. Indices
        // such as 0 or 4 are skipped here, before the subtraction could reach outside the array.
        if (index < 1 || index > 3) continue;
        const auto& slot = queue->slots[index - 1];
        // The answer names the battleground by its map, which only an occupied slot can supply; an
        // answer for an empty slot is ignored.
        if (slot) send(out, ClientCommand::make<Kind::BattlefieldPort>(slot->first.map, accept));
    }

    const uint32_t cancels = ui.take_meeting_stone_cancels();
    if (cancels == 0) return;
    const bool me_known = self && (*self)->guid.has_value();
    const uint64_t me = me_known ? *(*self)->guid : 0;
    // Outside a group, or without a group resource, anyone may cancel. Inside one, the player's
    // own guid must be known as well as equal to the leader's, so the placeholder 0 cannot match a
    // leader stored as 0.
    const bool allowed = !group || !(*group)->in_group || (me_known && me == (*group)->leader);
    if (!allowed) {
        ui_action::show_messages(ui, sink, kTag, ui_action::keyed_line(ui, "ERR_MEETING_STONE_NOT_LEADER"));
        return;
    }
    for (uint32_t n = cancels; n > 0; --n) send(out, ClientCommand::make<Kind::MeetingStoneLeave>());
}

void meeting_stone_enter_world(ScriptHost vm, engine::ResMut<MeetingStone> stone, Commands commands,
                               engine::Local<ui_script::VmMemo<bool>> done) {
    // The host is tested first, so the once-per-interpreter claim is not used up before an
    // interpreter exists.
    if (!vm || !done->claim(host(vm))) return;
    MeetingStone& s = stone.edit();
    // Unknown and monostate differ for feed_meeting_stone: the first is shown as the interface's
    // "UNKNOWN" string, the second, set on leaving the world, as no text at all.
    s.text = MeetingStone::Unknown{};
    s.dirty = true;
    if (auto* out = sender(commands)) send(out, ClientCommand::make<Kind::MeetingStoneStatusQuery>());
}

void meeting_stone_leave_world(engine::ResMut<MeetingStone> stone) {
    MeetingStone& s = stone.edit();
    s.text = std::monostate{};
    s.dirty = true;
}

void area_spirit_healer_leave_world(engine::ResMut<AreaSpiritHealer> healer) {
    AreaSpiritHealer& h = healer.edit();
    h.guide.reset();
    h.resurrect_at.reset();
    // A waiting event is lowered too; otherwise the next feed run would announce a healer that is
    // no longer set.
    h.in_range_pending = false;
}

}  // namespace quarnel_app::ui_dialog_verbs
