/*
 * Mirrors the open loot into the interface and takes it automatically when asked. feed_loot builds
 * a snapshot through build_snapshot, loot_rows and the two row builders, compares it with the one
 * last announced to this interpreter, and turns the difference into events. Row numbers are the
 * shared contract: loot_rows, row_item, is_coin_row and cleared_rows must count alike, so taken
 * entries stay as empty places. A new window is held until templates_settled agrees; then it is
 * announced and auto_loot acts on the plan from plan_auto_loot.
 */
#include "quarnel_app/interface/ui_loot/feed.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/platform/input_state.hpp"
#include "quarnel_app/interface/cursor/display.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/ui.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_loot/receipts.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_loot {

namespace {

using quarnel_protocol::messages::items::ItemInfo;
using ::quarnel_app::net::ClientCommand;
using Kind = ::quarnel_app::net::ClientCommandKind;

constexpr uint32_t kBindsOnPickup = 1;
// Rows with another slot type are skipped by the auto-loot plan.
constexpr uint8_t kFreeSlot = 0;

// The first announcement of a window: the loot is taken at once when the player asked for it.
void auto_loot(quarnel_ui::script::UiScript& ui, engine::ResMut<LootState>& state, const LootFeedSources& sources,
               ::quarnel_app::net::NetCommands* out, PickupSounds& sounds) {
    if (!loots_automatically(sources.config->auto_loot_default, sources.input ? &**sources.input : nullptr)) return;
    // The plan points into the state's item list, so it must be used up before that list changes.
    const AutoLootPlan plan = plan_auto_loot(state.get(), *sources.items, out);
    if (plan.money) send_request(out, ClientCommand::make<Kind::LootMoney>());
    for (const LootItem* item : plan.takes) autostore(out, sounds, *item);
    if (plan.bind_confirm) {
        // Stored before the event fires, so the row awaiting confirmation is already known when
        // the interface reacts.
        state.edit().pending_bind_confirm = plan.bind_confirm;
        ui.fire_event("LOOT_BIND_CONFIRM", {*plan.bind_confirm});
    }
}

}  // namespace

bool slot_taken(const LootState& state, uint8_t slot) {
    return std::ranges::find(state.removed, slot) != state.removed.end();
}

// Tests had_money rather than money: the coins' amount falls to 0 when taken, but row 1 stays
// theirs and the items keep their numbers.
bool is_coin_row(const LootState& state, uint32_t row) { return state.had_money && row == 1; }

// With coins at opening, row 2 is item 0 and row 3 item 1; without them, row 1 is item 0. The
// result points into the state's items and lasts only as long as they are unchanged.
const LootItem* row_item(const LootState& state, uint32_t row) {
    const uint32_t first = state.had_money ? 2 : 1;
    if (row < first) return nullptr;
    const uint64_t index = uint64_t{row} - first;
    if (index >= state.items.size()) return nullptr;
    const LootItem& item = state.items[index];
    // Taken slots are matched by the item's server slot, which need not equal its position in the
    // list.
    return slot_taken(state, item.slot) ? nullptr : &item;
}

// A bind-on-pickup item of quality 2 asks; one of quality 1 is taken without a question.
bool asks_bind_confirm(const ItemInfo& info) { return info.bonding == kBindsOnPickup && info.quality > 1; }

void send_request(::quarnel_app::net::NetCommands* commands, ClientCommand command) {
    if (commands) (void)commands->send(std::move(command));
}

// The server is addressed by the item's slot, not the interface row. The sound goes out with the
// request and does not wait for an answer.
void autostore(::quarnel_app::net::NetCommands* commands, PickupSounds& sounds, const LootItem& item) {
    send_request(commands, ClientCommand::make<Kind::AutostoreLootItem>(item.slot));
    if (sounds) (*sounds).write(sound::ui::LootPickupSound{item.display_id});
}

std::string coin_text(uint32_t copper) {
    // 10005 copper gives gold 1, silver 0 and rest 5, hence "1 Gold 5 Copper"; 0 copper gives an
    // empty text.
    const uint32_t gold = copper / 10000, silver = copper % 10000 / 100, rest = copper % 100;
    std::vector<std::string> parts;
    if (copper >= 10000) parts.push_back(fmt::format("{} Gold", gold));
    if (silver > 0) parts.push_back(fmt::format("{} Silver", silver));
    if (rest > 0) parts.push_back(fmt::format("{} Copper", rest));
    return fmt::format("{}", fmt::join(parts, " "));
}

LootRowView coin_row(uint32_t copper) {
    LootRowView row;
    row.name = coin_text(copper);
    row.texture = std::string(cursor::coin_icon(copper));
    row.quality = 0;
    // Marks the row as needing no item template, which templates_settled relies on.
    row.coin = true;
    return row;
}

LootRowView item_row(const LootItem& item, const RowSources& sources) {
    LootRowView row;
    row.quantity = item.count;
    row.item_id = item.entry;
    row.random_property = item.random_property;
    // The icon comes from the loot entry's own display id, so it can show before the template
    // arrives.
    if (sources.displays)
        if (const auto* display = sources.displays->get(item.display_id); display && display->icon)
            row.texture = display->icon;
    const ItemInfo* info = sources.items ? sources.items->template_of(item.entry, 0, sources.commands) : nullptr;
    // The name left unset here is the sign by which templates_settled recognises a row still
    // waiting.
    if (!info) return row;
    // The rolled property takes part in the name, and the link is built from the same result so
    // the two agree.
    const std::string name = sources.names.name(info->name, static_cast<int32_t>(item.random_property));
    row.link = ui_items::item_link_full(item.entry, 0, item.random_property, 0, name, info->quality);
    row.name = name;
    row.quality = info->quality;
    return row;
}

std::vector<std::optional<LootRowView>> loot_rows(const LootState& state, const RowSources& sources) {
    std::vector<std::optional<LootRowView>> rows;
    rows.reserve(state.items.size() + 1);
    // Spent coins leave an empty place instead of no row; dropping it would shift the items up by
    // one against row_item.
    if (state.had_money) rows.push_back(state.money != 0 ? std::optional(coin_row(state.money)) : std::nullopt);
    for (const LootItem& item : state.items) {
        rows.push_back(slot_taken(state, item.slot) ? std::nullopt : std::optional(item_row(item, sources)));
    }
    return rows;
}

std::optional<LootSnapshot> build_snapshot(const LootState& state, const RowSources& sources,
                                           std::vector<std::optional<std::string>> candidate_names,
                                           bool source_is_unit) {
    if (!state.looted) return std::nullopt;
    LootSnapshot snap;
    snap.rows = loot_rows(state, sources);
    snap.candidates = std::move(candidate_names);
    snap.fishing = state.fishing;
    snap.source_is_unit = source_is_unit;
    return snap;
}

// An item answered as unknown counts as settled although it has no name; otherwise such an item
// would hold the window back for good. Empty rows, coin rows and item id 0 have nothing to wait
// for.
bool templates_settled(const LootSnapshot& snapshot, const items::Items& items) {
    return std::ranges::all_of(snapshot.rows, [&](const std::optional<LootRowView>& row) {
        return !row || row->coin || row->name || row->item_id == 0 || items.template_answered_unknown(row->item_id);
    });
}

// From {coins, A, B} to {empty, A, empty} the result is 1 and 3. A row missing from a shorter list
// counts as cleared, and a row already empty before is not reported again.
std::vector<uint32_t> cleared_rows(const LootSnapshot& before, const LootSnapshot& now) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < before.rows.size(); ++i)
        if (before.rows[i] && (i >= now.rows.size() || !now.rows[i])) out.push_back(static_cast<uint32_t>(i + 1));
    return out;
}

AutoLootPlan plan_auto_loot(const LootState& state, const items::Items& items,
                            ::quarnel_app::net::NetCommands* commands) {
    AutoLootPlan plan;
    // Counts the coin row even when its coins are gone, as row_item does; without it the last item
    // would be missed.
    const uint64_t rows = state.items.size() + (state.had_money ? 1 : 0);
    for (uint32_t r = 1; r <= rows; ++r) {
        if (is_coin_row(state, r)) {
            plan.money = state.money != 0;
            continue;
        }
        const LootItem* item = row_item(state, r);
        if (!item || item->slot_type != kFreeSlot) continue;
        // Bonding and quality come from the template, which is why feed_loot plans only after the
        // templates are settled. Without a template the item joins the takes.
        if (const ItemInfo* info = items.template_of(item->entry, 0, commands); info && asks_bind_confirm(*info)) {
            // Keeps the first such row, since one pending confirmation is all the state is given.
            if (!plan.bind_confirm) plan.bind_confirm = r;
            continue;
        }
        plan.takes.push_back(item);
    }
    return plan;
}

bool loots_automatically(bool auto_loot_default, const engine::platform::InputState* input) {
    using engine::platform::KeyCode;
    const bool shift = input && (input->keys.pressed(KeyCode::ShiftLeft) || input->keys.pressed(KeyCode::ShiftRight));
    // Works as an exclusive or: setting on with Shift held gives false, setting off with Shift
    // held gives true. Without keyboard input Shift counts as released.
    return shift != auto_loot_default;
}

void feed_loot(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<LootState> state,
               LootFeedSources sources, Candidates candidates, LootSourceObjects objects,
               engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
               engine::ResMut<ui_chat::feed::ChatLog> chat, PickupSounds sounds,
               engine::Local<ui_script::VmMemo<LootFeedMemo>> memo) {
    if (!host) return;
    quarnel_ui::script::UiScript& ui = (*host).bypass_change_detection();
    // last stays empty while a window is held, which is what makes a held window differ from it
    // and be pushed again.
    auto& [last, held] = memo->get(ui);
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    const auto* displays = sources.displays ? &**sources.displays : nullptr;
    const items::RollCatalogs names{sources.properties ? &(*sources.properties)->catalog : nullptr};

    // The emptiness test keeps the state unedited on frames without received items.
    if (!state.get().receives.empty())
        drain_receives(state.edit(), ReceiptSources{*sources.items, out, displays, names}, chat.edit(), ui);

    const RowSources rows{&*sources.items, out, displays ? &displays->catalog : nullptr, names};
    const LootState& loot = state.get();
    std::optional<LootSnapshot> now;
    if (loot.looted)
        now = build_snapshot(loot, rows, candidates.names_for(candidates.places(loot.candidates)),
                             objects.is_unit(*loot.looted));
    if (!now && !last && held) {
        // Closed before it was announced: the interface must not keep reading the pushed rows.
        held = false;
        ui.set_loot(std::nullopt);
        return;
    }
    // Also ends the frame when no window is open and none was announced, as both sides are then
    // empty.
    if (now == last) return;
    // Pushed ahead of the events so that interface code reacting to them reads the new rows.
    ui.set_loot(now);

    if (last && !now) {
        ui.fire_event("LOOT_CLOSED", {});
    } else if (last) {
        // Reached for a window already announced: cleared rows are told one by one, and the
        // candidate list only when it changed.
        for (const uint32_t row : cleared_rows(*last, *now)) ui.fire_event("LOOT_SLOT_CLEARED", {row});
        if (last->candidates != now->candidates) ui.fire_event("UPDATE_MASTER_LOOT_LIST", {});
    } else {
        // Pushed again next frame, and announced once no item template is outstanding.
        held = !templates_settled(*now, *sources.items);
        if (held) return;
        ui.fire_event("LOOT_OPENED", {});
        auto_loot(ui, state, sources, out, sounds);
    }
    // Skipped by the return for a held window, so last records announced windows alone. The
    // snapshot predates auto-loot, so rows it empties show up as cleared in a later frame.
    last = std::move(now);
}

// Goes from guid to entity to its stored fields, and a gap at any step answers false.
bool LootSourceObjects::is_unit(uint64_t guid) const {
    if (!index) return false;
    const auto entity = (*index)->find(guid);
    const auto store = entity ? stores.get(*entity) : std::nullopt;
    if (!store) return false;
    const uint8_t type = std::get<0>(*store).fields.object_type();
    return type == 3 || type == 4;
}

}  // namespace quarnel_app::ui_loot
