/*
 * Turns what happens to the player into tutorial pop-ups and keeps the interface and the server in
 * step with the flag bank. The input and watch systems write TutorialEvents, which feed_tutorials
 * applies to the Tutorials resource before it fires whatever is due into the interface. World
 * entry blanks the banks and arms a cascade that queues its own tutorials straight into that
 * resource. Calls made in the interface come back through drain_tutorials, which also empties the
 * outbox towards the server. The watches find changes by comparing with their Local memories, and
 * WorldEnterCascade carries the state of an entry between the systems.
 */
#include "quarnel_app/interface/tutorial/triggers.hpp"

#include <chrono>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/game/nameplates/input_hooks.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::tutorial {

namespace {

namespace qnet = ::quarnel_app::net;

// The first two masks are tested against the player flags field, the third against the unit flags
// field.
constexpr uint32_t kGhostFlag = 0x10, kRestingFlag = 0x20, kPvpUnitFlag = 0x1000;
constexpr uint8_t kRestedState = 1;
constexpr uint16_t kUnitFlagsField = 46, kPlayerFlagsField = 190;
constexpr uint8_t kOwnInventory = 255;
// Both ends are included, and the range counts only in the player's own inventory, since a bag
// numbers its own slots.
constexpr uint32_t kKeyRingFirst = 81, kKeyRingLast = 112;

// Without the clock resource the time reads zero, so an entry with a delay stays scheduled.
engine::Duration now_of(const Clock& clock) { return clock ? (*clock)->elapsed() : engine::Duration{}; }

// The pointer leads into the component itself, so it must not be kept past the system run. It is
// null while the player's own unit has no store.
const qnet::ObjectFields* self_fields(const SelfStore& self) {
    for (auto [store] : self) return &store.fields;
    return nullptr;
}

// A bit newly set, seen against a known earlier value.
bool newly_set(std::optional<uint32_t> old, std::optional<uint32_t> now, uint32_t mask) {
    // With mask 0x10 a change from 0x00 to 0x10 counts, while 0x10 to 0x30 does not. An unknown
    // value on either side counts as no change, so a state already present at the first look
    // raises nothing.
    return old && now && (*old & mask) == 0 && (*now & mask) != 0;
}

void write_trigger(engine::MessageWriter<TutorialEvent>& events, uint32_t n) { events.write(TutorialEvent::trigger(n)); }

}  // namespace

std::vector<uint32_t> level_rise_tutorials(std::optional<uint32_t> old_level, std::optional<uint32_t> new_level) {
    // A first observation has no old level and so yields nothing, as does a rise from 1 to 2.
    if (!old_level || !new_level || *new_level <= *old_level || *new_level <= 2) return {};
    const uint32_t level = *new_level;
    std::vector<uint32_t> out{bit::kLevelRise};
    // The steps test only the new level: 3 to 5 gives 22, 13, 2, 38, and 8 to 9 lists all the
    // lower steps again. Repeats are harmless because Tutorials::schedule drops a tutorial whose
    // shown bit is set.
    if (level >= 4) out.insert(out.end(), {bit::kTrainer, bit::kMouseLook});
    if (level >= 5) out.push_back(bit::kLevelFive);
    if (level >= 7) out.insert(out.end(), {bit::kLevelSeven, bit::kLevelSevenToo});
    if (level >= 8) out.push_back(bit::kLevelEight);
    if (level >= 10) out.push_back(bit::kLevelTen);
    return out;
}

std::vector<uint32_t> item_tutorials(const ItemReceived& item, std::optional<uint32_t> inventory_type, bool hunter) {
    std::vector<uint32_t> out{bit::kItemReceived};
    // With an unknown template only the general item tutorial is asked for, even for the
    // hearthstone or a key. A non-hunter's ranged item of type 15 gives 7, 23, 43.
    if (inventory_type) {
        if (*inventory_type != 0) out.push_back(bit::kEquippable);
        if (*inventory_type == kRangedInventoryType && !hunter) out.push_back(bit::kRangedItem);
        if (item.item == kHearthstoneEntry) out.push_back(bit::kHearthstone);
        // An item that joined a stack has all slot bits set, far above 112, and so never counts as
        // a key ring item.
        if (item.bag_slot == kOwnInventory && item.item_slot >= kKeyRingFirst && item.item_slot <= kKeyRingLast)
            out.push_back(bit::kKeyRing);
    }
    return out;
}

void take_input_hooks(engine::Option<engine::ResMut<nameplates::InputHooks>> hooks,
                      engine::ResMut<WorldEnterCascade> cascade, engine::MessageWriter<TutorialEvent> events) {
    if (!hooks) return;
    const nameplates::InputHooks seen = (*hooks).get();
    // Leaving before edit() keeps an idle frame from marking the hooks as changed.
    if (seen.moves == 0 && seen.mouselooks == 0) return;
    (*hooks).edit() = nameplates::InputHooks{};
    if (seen.moves > 0) {
        cascade.edit().moved = true;
        // A player who moves no longer needs the stand-still tutorial, so it is marked done
        // instead of shown. These events repeat with later movement, and the bits already set turn
        // the repeats into nothing.
        events.write(TutorialEvent::seen(bit::kStandStill));
        events.write(TutorialEvent::trigger(bit::kFirstSteps, kFirstStepsDelayMs));
    }
    if (seen.mouselooks > 0) events.write(TutorialEvent::seen(bit::kMouseLook));
}

void on_world_enter(engine::MessageReader<qnet::EnteredWorldMessage> entered, engine::ResMut<Tutorials> tutorials,
                    engine::ResMut<WorldEnterCascade> cascade, Clock clock) {
    for (const qnet::EnteredWorldMessage* m : entered.read()) {
        Tutorials& t = tutorials.edit();
        // The banks are zeroed in place and keep their length, so bits can still be set if the
        // message carries no flags. An absent bank stays absent.
        if (t.shown) std::ranges::fill(*t.shown, uint8_t(0));
        if (t.flagged) std::ranges::fill(*t.flagged, uint8_t(0));
        if (m->tutorial_flags) t.apply_flags(*m->tutorial_flags);
        // The entry time is taken, the first tutorials are owed, no movement has been seen, and
        // watch_self is told to forget its memory.
        cascade.edit() = WorldEnterCascade{now_of(clock), true, false, true};
    }
}

void on_world_leave(engine::ResMut<Tutorials> tutorials, engine::ResMut<WorldEnterCascade> cascade) {
    // A delayed tutorial must not fire after the world is left. Its shown bit stays set until a
    // bank is blanked or replaced.
    tutorials.edit().scheduled.clear();
    cascade.edit().pending = false;
    cascade.edit().entered_at.reset();
}

void run_world_enter_cascade(engine::ResMut<Tutorials> tutorials, engine::ResMut<WorldEnterCascade> cascade,
                             engine::Query<engine::Entity, engine::With<qnet::SelfPlayer>> self, Clock clock) {
    // The entry message can come before the player's own unit exists, so the first tutorials stay
    // owed until it does.
    if (cascade.get().pending && !self.is_empty()) {
        cascade.edit().pending = false;
        // The order of the calls is the firing order: the interface gets 42, then 1.
        tutorials.edit().show_at_once(bit::kIntroduction);
        tutorials.edit().show_at_once(bit::kWelcome);
    }
    if (cascade.get().entered_at && !cascade.get().moved) {
        // The cast drops fractions, so 89.9 seconds count as 89 and the wait goes on.
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now_of(clock) - *cascade.get().entered_at);
        if (waited.count() >= kStandStillSeconds) {
            // Dropping the entry time ends the timer, so the check runs out once per entry.
            cascade.edit().entered_at.reset();
            tutorials.edit().show_at_once(bit::kStandStill);
        }
    }
}

void watch_self(engine::ResMut<WorldEnterCascade> cascade, SelfStore self,
                engine::Option<engine::Res<player::Player>> control, engine::MessageWriter<TutorialEvent> events,
                engine::Local<SelfWatch> seen) {
    // After an entry the old memory could belong to another character or state. Once it is
    // cleared, the next look only sets the baseline.
    if (cascade.get().fresh) {
        cascade.edit().fresh = false;
        *seen = SelfWatch{};
    }
    if (const qnet::ObjectFields* f = self_fields(self)) {
        const std::optional<uint32_t> level = f->unit_level();
        const std::optional<uint32_t> player_flags = f->get_u32(kPlayerFlagsField);
        const std::optional<uint32_t> unit_flags = f->get_u32(kUnitFlagsField);
        const std::optional<uint8_t> rest = f->player_rest_state();
        for (uint32_t n : level_rise_tutorials(seen->level, level)) write_trigger(events, n);
        if (newly_set(seen->player_flags, player_flags, kGhostFlag)) write_trigger(events, bit::kGhost);
        if (newly_set(seen->player_flags, player_flags, kRestingFlag)) write_trigger(events, bit::kResting);
        if (newly_set(seen->unit_flags, unit_flags, kPvpUnitFlag)) write_trigger(events, bit::kPvp);
        // Both values must be known, and only the step from another state into the rested one
        // counts.
        if (seen->rest_state && rest && *seen->rest_state != kRestedState && *rest == kRestedState)
            write_trigger(events, bit::kRested);
        // Stored even when unknown, so a field that goes missing starts again from a fresh
        // baseline.
        seen->level = level;
        seen->player_flags = player_flags;
        seen->unit_flags = unit_flags;
        seen->rest_state = rest;
    }
    if (control) {
        const bool swimming = (*control)->swimming;
        // An empty optional does not equal false, so a player first seen in the water raises
        // nothing.
        if (seen->swimming == false && swimming) write_trigger(events, bit::kSwimming);
        seen->swimming = swimming;
    }
}

void watch_windows(engine::Option<engine::Res<ui_trainer::TrainerOpen>> trainer,
                   engine::Option<engine::Res<ui_merchant::MerchantOpen>> vendor,
                   engine::Option<engine::Res<ui_taxi::TaxiState>> taxi,
                   engine::Option<engine::Res<ui_party::GroupState>> group,
                   engine::MessageWriter<TutorialEvent> events, engine::Local<WindowWatch> seen) {
    // A missing resource reads as a closed window, so the next opening counts as new. Going
    // straight from one NPC to another also counts, because the ids differ.
    const std::optional<uint64_t> trainer_now = trainer ? (*trainer)->trainer : std::nullopt;
    const std::optional<uint64_t> vendor_now = vendor ? (*vendor)->vendor : std::nullopt;
    const bool flight_map = taxi && (*taxi)->open;
    const bool raid = group && (*group)->in_group && (*group)->group_type == 1;
    // Opening a trainer marks that tutorial as done, whereas the windows below raise theirs.
    if (trainer_now && trainer_now != seen->trainer) events.write(TutorialEvent::seen(bit::kTrainer));
    if (vendor_now && vendor_now != seen->vendor) write_trigger(events, bit::kVendor);
    if (flight_map && !seen->flight_map) write_trigger(events, bit::kFlightMap);
    if (raid && !seen->raid) write_trigger(events, bit::kRaid);
    *seen = WindowWatch{trainer_now, vendor_now, flight_map, raid};
}

void feed_tutorials(engine::MessageReader<TutorialEvent> events, engine::ResMut<Tutorials> tutorials, SelfStore self,
                    engine::Option<engine::Res<items::Items>> items,
                    engine::Option<engine::ResMut<sound::message::MessageSounds>> sounds, ScriptHost host, Clock clock,
                    engine::Local<BankMemo> memo) {
    const engine::Duration now = now_of(clock);
    // Change detection is bypassed because this runs on idle frames too; `changed` gathers whether
    // the resource must be marked at the end.
    Tutorials& t = tutorials.bypass_change_detection();
    bool changed = false;
    for (const TutorialEvent* e : events.read()) {
        changed = true;
        // Events apply in the order written, so a Seen ahead of a trigger for the same tutorial
        // suppresses it.
        if (e->form == TutorialEvent::Form::Seen) t.flag(e->tutorial);
        else t.schedule(e->tutorial, e->delay_ms, now);
    }

    if (!t.item_received.empty()) {
        changed = true;
        const qnet::ObjectFields* f = self_fields(self);
        const std::optional<uint8_t> cls = f ? f->unit_class() : std::nullopt;
        // An unknown class compares unequal and is treated as not a hunter.
        const bool hunter = cls == kHunterClass;
        // The list is emptied here, so an item whose template is not cached yet is not looked at
        // again later.
        for (const ItemReceived& item : std::exchange(t.item_received, {})) {
            std::optional<uint32_t> inventory_type;
            if (items)
                if (const auto* info = (*items)->template_cached(item.item)) inventory_type = info->inventory_type;
            for (uint32_t n : item_tutorials(item, inventory_type, hunter)) t.show_at_once(n);
        }
    }

    // Released before the firing below, so an entry that has come due reaches the interface in the
    // same run.
    if (!t.scheduled.empty()) t.release_due(now);

    // Without an interface the due numbers stay queued, and the bank is pushed once there is one.
    if (host) {
        quarnel_ui::script::UiScript& ui = (*host).edit();
        if (!t.due.empty()) {
            changed = true;
            for (uint32_t number : std::exchange(t.due, {})) {
                if (sounds) (*sounds).edit().push_cue("TutorialPopup");
                ui.fire_event("TUTORIAL_TRIGGER", {quarnel_ui::script::types::ScriptValue(number)});
            }
        }
        // The whole bank is compared with the last one pushed to this script host, so it is handed
        // over only when it differs.
        auto& pushed = memo->pushed.get(ui);
        if (pushed != t.flagged) {
            pushed = t.flagged;
            ui.set_tutorial_bank(t.flagged);
        }
    }
    if (changed) (void)tutorials.edit();
}

void drain_tutorials(engine::ResMut<Tutorials> tutorials, ScriptHost host,
                     engine::Option<engine::ResMut<qnet::NetCommands>> commands) {
    Tutorials& t = tutorials.bypass_change_detection();
    if (host) {
        quarnel_ui::script::UiScript& ui = (*host).edit();
        // The three kinds are applied in this fixed order, whatever order the scripts called them
        // in. With a clear and a reset in one frame, the reset has the last word on both banks.
        for (uint32_t n : ui.take_tutorial_flag_requests()) t.flag(n);
        for (uint32_t k = ui.take_tutorial_clears(); k > 0; --k) t.clear_all();
        for (uint32_t k = ui.take_tutorial_resets(); k > 0; --k) t.reset_all();
    }
    // Each change made above leaves a request in the outbox, so an empty one means there is
    // nothing to mark as changed.
    if (t.outbox.empty()) return;
    using Kind = qnet::ClientCommandKind;
    // The outbox is emptied even without a session, so old requests do not pile up for a later
    // one.
    for (const ServerRequest& r : std::exchange(t.outbox, {})) {
        if (!commands) continue;  // no session: nobody to tell
        qnet::NetCommands& out = (*commands).bypass_change_detection();
        switch (r.kind) {
            case ServerRequest::Kind::Flag: (void)out.send(qnet::ClientCommand::make<Kind::TutorialFlag>(r.tutorial)); break;
            case ServerRequest::Kind::Clear: (void)out.send(qnet::ClientCommand::make<Kind::TutorialClear>()); break;
            case ServerRequest::Kind::Reset: (void)out.send(qnet::ClientCommand::make<Kind::TutorialReset>()); break;
        }
    }
    (void)tutorials.edit();
}

void on_flags(engine::In<quarnel_protocol::events::SessionEvent> event, engine::ResMut<Tutorials> tutorials) {
    // The event yields null when it holds another message, and the banks are then left as they
    // are.
    if (const auto* flags = event->get<quarnel_protocol::messages::progression::TutorialFlags>())
        tutorials.edit().apply_flags(flags->bytes);
}

void register_flag_handler(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app).net_handler(quarnel_protocol::events::SessionEventKind::TutorialFlags,
                                                                  "quarnel_app::tutorial::net::on_flags", &on_flags);
}

}  // namespace quarnel_app::tutorial
