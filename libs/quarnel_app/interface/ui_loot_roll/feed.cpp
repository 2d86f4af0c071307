/*
 * Loot rolls move between LootRolls and the script interpreter in both directions here. The feed
 * first ages the rolls, then hands pending outcomes to write_lines, pushes fresh rows and fires
 * the open and close events. The drain takes the interface's confirmations and votes, and a vote
 * puts its roll's id on the ended list, which the feed empties on its next run. Without a script
 * host only the countdowns run, so pending lines and ended ids stay queued until there is one.
 */
#include "quarnel_app/interface/ui_loot_roll/feed.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/interface/ui_loot_roll/lines.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_loot_roll {

namespace {

using quarnel_ui::script::types::ScriptValue;

// Asked only for a frame that opens without its record; Known has no text of its own here.
const char* reason_text(OpenReason reason) {
    return reason == OpenReason::ServerDoesNotKnow ? "the server does not know the entry" : "template hold expired";
}

// Step 4: the frames whose item is known, or will not be, or has been waited for long enough.
void open_frames(LootRolls& rolls, const items::Items& items, quarnel_ui::script::UiScript& ui) {
    for (ActiveRoll& roll : rolls.active) {
        if (roll.opened) continue;
        // No reason means the record may still come, so the roll is asked about again on the next
        // run.
        const auto reason = open_reason(roll, items);
        if (!reason) continue;
        if (*reason != OpenReason::Known)
            engine::log::debug("ui_loot_roll: roll {} opening unresolved ({})", roll.id, reason_text(*reason));
        // Set once and never cleared here, so a roll starts one frame only; it also stops held_ms
        // from growing in LootRolls::advance.
        roll.opened = true;
        engine::log::debug("ui_loot_roll: roll {} opened ({} ms, held {} ms)", roll.id, roll.total_ms, roll.held_ms);
        // The event carries the full countdown, while the row carries what is left: a 60000 ms
        // roll held for 500 ms announces 60000 with 59500 in its row.
        ui.fire_event("START_LOOT_ROLL", {ScriptValue(roll.id), ScriptValue(roll.total_ms)});
    }
}

// Step 5: the frames of settled rolls and of the player's own votes.
void close_frames(LootRolls& rolls, quarnel_ui::script::UiScript& ui) {
    // The list is emptied before the first event fires, so each id is cancelled once.
    for (const uint32_t id : std::exchange(rolls.ended, {})) {
        engine::log::debug("ui_loot_roll: roll {} cancelled", id);
        ui.fire_event("CANCEL_LOOT_ROLL", {ScriptValue(id)});
    }
}

}  // namespace

uint32_t whole_ms(engine::Duration delta) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(delta).count();
    // Parts of a millisecond are cut off, so 16.9 ms counts as 16; zero and negative times give 0.
    if (ms <= 0) return 0;
    return ms >= std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(ms);
}

RollRows roll_rows(const LootRolls& rolls, const RowSources& from) {
    RollRows out;
    out.rolls.reserve(rolls.active.size());
    for (const ActiveRoll& roll : rolls.active) {
        RollRow row{.roll_id = roll.id,
                    .count = 1,
                    .time_left_ms = roll.remaining_ms,
                    .item_id = roll.item,
                    .random_property = roll.random_property};
        // The row is added even without a record, so the roll's id and time left are readable from
        // the start. It fills in on a later run, because rows are rebuilt each time.
        if (const items::ItemInfo* info = from.items.template_of(roll.item, 0, from.commands)) {
            // The property id is kept unsigned but looked up signed: 4294967295 is looked up as
            // -1.
            const std::string name = from.catalogs.name(info->name, int32_t(roll.random_property));
            row.link = roll_link(roll.item, roll.random_property, name, info->quality);
            row.name = name;
            row.quality = info->quality;
            row.bind_on_pickup = info->bonding == 1;
            if (from.displays)
                if (const auto* display = from.displays->get(info->display_info_id)) row.texture = display->icon;
        }
        out.rolls.push_back(std::move(row));
    }
    return out;
}

std::optional<OpenReason> open_reason(const ActiveRoll& roll, const items::Items& items) {
    // The cache is asked first, so a record that arrives just as the hold runs out still counts as
    // Known.
    if (items.template_cached(roll.item)) return OpenReason::Known;
    if (items.template_answered_unknown(roll.item)) return OpenReason::ServerDoesNotKnow;
    if (roll.held_ms >= kTemplateHoldMs) return OpenReason::HoldExpired;
    return std::nullopt;
}

void feed_loot_rolls(ScriptHost host, engine::ResMut<LootRolls> rolls, RollFeedSources sources, Commands commands,
                     engine::ResMut<ui_chat::feed::ChatLog> chat, engine::Local<ui_script::VmMemo<RollRows>> memo) {
    const uint32_t delta_ms = sources.time ? whole_ms((*sources.time)->delta()) : 0;
    // The emptiness check comes before edit(), so a frame without rolls does not write the
    // resource. Without a clock the delta is 0, and neither countdowns nor holds move.
    if (!rolls.get().active.empty()) rolls.edit().advance(delta_ms);
    if (!host) return;
    quarnel_ui::script::UiScript& ui = (*host).bypass_change_detection();
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    const items::RollCatalogs catalogs{sources.properties ? &(*sources.properties)->catalog : nullptr};

    if (!rolls.get().pending.empty()) {
        const LineSources lines{*sources.items,
                                *sources.names,
                                out,
                                sources.self ? (*sources.self)->guid : std::nullopt,
                                catalogs,
                                sources.config->show_loot_spam};
        write_lines(rolls.edit(), lines, chat.edit());
    }

    // The memo is tied to the interpreter, so the comparison is with what this one was last given.
    RollRows& last = memo->get(ui);
    RollRows now = roll_rows(
        rolls.get(), RowSources{*sources.items, out, sources.displays ? &(*sources.displays)->catalog : nullptr, catalogs});
    // The time left is part of the row, so a running countdown makes the rows differ in nearly
    // every frame; at 0 they settle.
    if (now != last) {
        ui.set_loot_rolls(now);
        last = std::move(now);
    }

    const LootRolls& state = rolls.get();
    const bool to_open = std::ranges::any_of(state.active, [](const ActiveRoll& r) { return !r.opened; });
    // Opening comes after the rows are pushed, so a script handling START_LOOT_ROLL can already
    // read the roll it names.
    if (to_open) open_frames(rolls.edit(), *sources.items, ui);
    if (!rolls.get().ended.empty()) close_frames(rolls.edit(), ui);
}

void drain_loot_rolls(ScriptHost host, engine::ResMut<LootRolls> rolls, Commands commands) {
    if (!host) return;
    quarnel_ui::script::UiScript& ui = (*host).bypass_change_detection();
    // A confirmation only raises the question; it neither closes the roll nor sends anything. The
    // vote comes through the second queue.
    for (const auto& [id, type] : ui.take_loot_roll_confirms()) {
        engine::log::debug("ui_loot_roll: BoP confirm for {} on roll {}", type, id);
        ui.fire_event("CONFIRM_LOOT_ROLL", {ScriptValue(id), ScriptValue(type)});
    }
    for (const auto& [id, type] : ui.take_loot_roll_votes()) {
        const ActiveRoll* roll = rolls.get().find(id);
        // The first vote closes the roll, so a second vote for the same id ends here and is not
        // sent.
        if (!roll) {
            engine::log::debug("ui_loot_roll: RollOnLoot({}) — no such roll, ignored", id);
            continue;
        }
        // Both values are copied before close(), which erases the roll that the pointer refers to.
        // The server is told the loot and slot, since the id is counted only on this side.
        const uint64_t loot = roll->loot_guid;
        const uint32_t slot = roll->slot;
        rolls.edit().close(id);
        engine::log::debug("ui_loot_roll: vote {} on roll {}", type, id);
        // A closed channel means no session; the vote goes with it.
        if (commands)
            (void)(*commands).bypass_change_detection().send(
                ::quarnel_app::net::ClientCommand::make<::quarnel_app::net::ClientCommandKind::LootRoll>(loot, slot,
                                                                                                          type));
    }
}

}  // namespace quarnel_app::ui_loot_roll
