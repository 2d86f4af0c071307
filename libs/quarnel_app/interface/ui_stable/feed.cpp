/*
 * Carries the stable window's state into the script interpreter and the interface's requests back
 * out. feed_stable takes a snapshot of StableOpen, compares it with the last one pushed, and sets
 * the new state before firing its events. drain_stable turns queued intents into commands for the
 * open stable master, then handles a local close. feed_stable_booth follows the interface's
 * selection to pick the model shown. All three work from the same StableOpen, whose master says
 * whether there is anyone to send requests to.
 */
#include "quarnel_app/interface/ui_stable/feed.hpp"

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_stable {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::UiScript;
using Kind = qnet::ClientCommandKind;

constexpr engine::log::Target kLog{"quarnel_app::ui_stable"};

void show_refusals(UiScript& ui, StableErrors& errors, ui_action::MessageSink& sink) {
    // The exchange empties the list as it hands it over, so each refusal is shown once.
    ui_action::show_messages_of(ui, sink, kTag, std::exchange(errors.keys, {}),
                                [&](std::string_view key) { return ui_action::keyed_line(ui, key); });
}

// The family lookup keeps a reference to records, so the returned sources must not outlive that
// parameter. A creature without a record gives no family rather than family 0.
SnapshotSources sources_of(ui_pet_stats::PetTables& tables, ui_pet_stats::CreatureRecords& records) {
    SnapshotSources sources;
    sources.families = tables.family_tables();
    sources.stats = tables.stat_tables();
    sources.family_of = [&records](uint32_t entry) -> std::optional<uint32_t> {
        const names::CreatureRecord* record = records.record(entry, 0);
        return record ? std::optional(record->family) : std::nullopt;
    };
    return sources;
}

// The events of a push, in order, all without arguments.
void fire_push_events(UiScript& ui, bool switched, bool listed, bool now_open, bool was_pushed) {
    // The branch order matters. A change of master also arrives with the window open, and would
    // otherwise pass as an ordinary show or update without the old window being closed first.
    if (switched) {
        ui.fire_event("PET_STABLE_CLOSED", {});
        ui.fire_event("PET_STABLE_SHOW", {});
        // A close the interface queued for the old master must not close the new one.
        (void)ui.take_stable_close();
    } else if (now_open && listed) {
        // A fresh listing fires the show event even when the window was already open, as happens
        // when the list is asked for again after a successful action.
        ui.fire_event("PET_STABLE_SHOW", {});
    } else if (!was_pushed) {
        // A new interpreter takes the window as it is, silently.
    } else if (!now_open) {
        ui.fire_event("PET_STABLE_CLOSED", {});
    } else {
        // Reached when an open window changes without a new listing, for instance when the cost of
        // the next slot differs.
        ui.fire_event("PET_STABLE_UPDATE", {});
        ui.fire_event("PET_STABLE_UPDATE_PAPERDOLL", {});
    }
}

}  // namespace feed_detail

std::string intent_text(const StableIntent& intent) {
    // The last branch takes every alternative not named above it, so a new kind of intent needs
    // its own branch here and in intent_command, or it will be treated as a slot purchase.
    return std::visit(
        [](const auto& i) -> std::string {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, StableIntent::Stable>) return "Stable";
            else if constexpr (std::is_same_v<T, StableIntent::Unstable>) return fmt::format("Unstable(pet {})", i.pet_number);
            else if constexpr (std::is_same_v<T, StableIntent::Swap>) return fmt::format("Swap(pet {})", i.pet_number);
            else return "BuySlot";
        },
        intent.intent);
}

::quarnel_app::net::ClientCommand intent_command(const StableIntent& intent, uint64_t npc) {
    using feed_detail::Kind;
    using Command = ::quarnel_app::net::ClientCommand;
    // Each command names the stable master, and only taking out and swapping add a pet number:
    // Swap with pet 7 becomes StableSwapPet(npc, 7).
    return std::visit(
        [npc](const auto& i) -> Command {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, StableIntent::Stable>) return Command::make<Kind::StablePet>(npc);
            else if constexpr (std::is_same_v<T, StableIntent::Unstable>)
                return Command::make<Kind::UnstablePet>(npc, i.pet_number);
            else if constexpr (std::is_same_v<T, StableIntent::Swap>)
                return Command::make<Kind::StableSwapPet>(npc, i.pet_number);
            else return Command::make<Kind::BuyStableSlot>(npc);
        },
        intent.intent);
}

void feed_stable(ScriptHost vm, engine::ResMut<StableOpen> open, engine::ResMut<StableErrors> errors,
                 engine::Res<ui_pet::PetBar> bar, Prices prices, ui_pet_stats::PetTables tables,
                 ui_pet_stats::CreatureRecords records, ui_action::MessageSink sink,
                 engine::Local<StableMemos> memos) {
    if (!vm) return;
    // The host is borrowed on every frame; bypassing change detection keeps that from marking it
    // as changed each time.
    feed_detail::UiScript& ui = (*vm).bypass_change_detection();
    std::optional<StableState>& pushed = memos->state.get(ui);
    std::optional<uint64_t>& pushed_master = memos->master.get(ui);

    // Refusals are shown before the early return below, so they appear even when the window itself
    // has not changed.
    if (!errors.get().keys.empty()) feed_detail::show_refusals(ui, errors.edit(), sink);

    const StableOpen& window = open.get();
    const uint32_t cost = next_slot_cost(prices ? &**prices : nullptr, window.purchased_slots);
    std::optional<StableState> now = snapshot(window, cost, bar->pet_guid != 0, feed_detail::sources_of(tables, records));

    // Both masters must be known, so a first opening or a close is no switch. A last push for 0x10
    // and a window now on 0x20 is one.
    const bool switched = pushed_master && window.master && *window.master != *pushed_master;
    // Copied before the flag is cleared, because window refers to the resource being edited and
    // would read false afterwards.
    const bool listed = window.listed;
    if (listed) open.edit().listed = false;
    // Two empty states compare equal, so a window that stays closed costs no push. A switch or a
    // new listing goes through even with equal content, because its events are still due.
    if (!switched && !listed && pushed == now) return;

    const bool now_open = now.has_value();
    // Taken before the memo is replaced. An empty memo can mean a new interpreter or a window last
    // pushed as closed; both count as not pushed.
    const bool was_pushed = pushed.has_value();
    // The state is in place before the events fire, so their handlers read the new window.
    ui.set_stable(now);
    feed_detail::fire_push_events(ui, switched, listed, now_open, was_pushed);
    pushed = std::move(now);
    // Stored for a closed window too, as an empty master, so opening at another master later is a
    // plain show and not a switch.
    pushed_master = open.get().master;
}

void drain_stable(ScriptHost vm, engine::ResMut<StableOpen> open, Commands commands) {
    if (!vm) return;
    feed_detail::UiScript& ui = (*vm).bypass_change_detection();
    // Read once before the loop, so all intents of this run go to the same master.
    const std::optional<uint64_t> master = open.get().master;
    // No local check of money, slots or pet numbers: the server answers every request.
    for (const StableIntent& intent : ui.take_stable_intents()) {
        // The intents have already been taken from the interpreter, so without a master they are
        // dropped and not kept for the next window.
        if (!master) {
            engine::log::debug(feed_detail::kLog, "ui_stable: {} with no open stable — ignored", intent_text(intent));
            continue;
        }
        engine::log::debug(feed_detail::kLog, "ui_stable: {} (stable master {:#x})", intent_text(intent), *master);
        if (commands) (void)(*commands).bypass_change_detection().send(intent_command(intent, *master));
    }
    // Handled after the intents, so a request made in the same frame as the close still reaches
    // the master.
    if (ui.take_stable_close()) {
        engine::log::debug(feed_detail::kLog, "ui_stable: client-side close (no packet)");
        open.edit().clear();
    }
}

bool stable_booth_wanted(engine::Res<StableOpen> open, engine::Res<portrait::StableBooth> booth) {
    // The facing is left out: a turned but empty booth does not keep the feed running.
    return open->master.has_value() || booth->pet.has_value() || booth->display.has_value();
}

void feed_stable_booth(ScriptHost vm, engine::Res<StableOpen> open, engine::Res<ui_pet::PetBar> bar,
                       ui_pet::PetUnit unit, engine::Option<engine::Res<names::NameCache>> names,
                       engine::ResMut<portrait::StableBooth> booth) {
    if (!vm) return;
    feed_detail::UiScript& ui = (*vm).bypass_change_detection();
    // Works on a copy, so fields not set below keep their values and the resource stays untouched
    // until the comparison at the end.
    portrait::StableBooth next = booth.get();
    next.facing = ui.model_pane_facing(kModelFrame);
    const int32_t selection = ui.stable_selection();
    const std::optional<engine::Entity> current = bar->pet_guid != 0 ? unit.entity(bar->pet_guid) : std::nullopt;

    uint32_t display = 0;
    bool found = false;
    // A selection outside 0 to 255, such as -1, matches no pet and leaves the display empty.
    if (selection >= 0 && selection <= 255)
        for (const StabledPet& pet : open->pets) {
            if (pet.slot != selection) continue;
            // Only an answered record: the booth never asks, the window's feed already has.
            if (const names::CreatureRecord* record = names ? (*names)->creature_record(pet.entry) : nullptr) {
                display = record->display_id;
                found = true;
            }
            break;
        }
    // A record whose display is 0 counts as having no model, just like a missing record.
    next.display = found && display != 0 ? std::optional(display) : std::nullopt;
    // Selection 0 is the player's current pet, shown through its entity. That entity may be absent
    // even with a pet on the bar, and the booth then gets no pet.
    next.pet = selection == 0 ? current : std::nullopt;
    const portrait::StableBooth& was = booth.get();
    // The booth is opened for editing only when one of the three values differs.
    if (was.display != next.display || was.pet != next.pet || was.facing != next.facing) booth.edit() = next;
}

}  // namespace quarnel_app::ui_stable
