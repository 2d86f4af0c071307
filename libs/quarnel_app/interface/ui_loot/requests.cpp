/*
 * Carries out what the player asked of the loot window, in a fixed order: movement, clicked rows,
 * bind confirmations, hand-outs, the close request and last the emptied loot. The steps share the
 * loot state and read it afresh, since an earlier step may have shut the window or marked a row.
 * Commands go out through one pointer that is null when there is no command resource.
 * resolve_loot_kneel stands apart and derives the kneel from the latch alone.
 */
#include "quarnel_app/interface/ui_loot/requests.hpp"

#include <algorithm>
#include <optional>

#include "engine/core/log.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_loot/places.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_loot {

namespace {

using ::quarnel_app::net::EntityKind;
using quarnel_protocol::messages::items::ItemInfo;
using quarnel_ui::script::UiScript;
using ::quarnel_app::net::ClientCommand;
using ::quarnel_app::net::NetCommands;
using Kind = ::quarnel_app::net::ClientCommandKind;

constexpr engine::log::Target kDrainLog{"quarnel_app::ui_loot"};
constexpr uint8_t kLootTypeKeptOpen = 4;
constexpr uint8_t kMasterLootSlot = 2;
constexpr uint64_t kItemGuidHigh = 0x4000;
constexpr uint32_t kFishingBobber = 17;

// Shuts the open window the way every closing step does; the GUID it closed, or none.
std::optional<uint64_t> release(LootRequestState& loot, NetCommands* out) {
    if (!loot.state.get().looted) return std::nullopt;
    return close_interaction(loot.state.edit(), loot.latch.edit(), out);
}

// After each closing step: a dead unit whose loot was closed loses the selection.
void after(DeadUnitDeselect& deselect, std::optional<uint64_t> closed) {
    deselect.after_close(closed.has_value(), closed.value_or(0));
}

// 1. The player started to move.
void close_on_move_start(LootRequestState& loot, NetCommands* out, DeadUnitDeselect& deselect) {
    const bool moved = loot.move_start.get().raised;
    // The flag is used up even when no window is open or the window stays; otherwise an old start
    // would shut a window opened later.
    if (moved) loot.move_start.edit().raised = false;
    const auto& looted = loot.state.get().looted;
    if (!moved || !looted || stays_open_on_move(loot.state.get())) return after(deselect, std::nullopt);
    // `looted` refers into the state, so it is logged before release() changes that state.
    engine::log::debug(kDrainLog, "ui_loot: movement started with {:#x} open — release", *looted);
    after(deselect, release(loot, out));
}

// 3. One clicked row.
void click_row(UiScript& ui, LootRequestState& loot, uint32_t row, NetCommands* out, PickupSounds& sounds) {
    const LootState& state = loot.state.get();
    // A coin row counts only while money is left; at zero the click goes on to the item lookup.
    if (is_coin_row(state, row) && state.money != 0) {
        engine::log::debug(kDrainLog, "ui_loot: loot coin (row {})", row);
        send_request(out, ClientCommand::make<Kind::LootMoney>());
        return;
    }
    const LootItem* item = row_item(state, row);
    if (!item) {
        engine::log::debug(kDrainLog, "ui_loot: row {} clicked out of range — ignored", row);
        return;
    }
    if (item->slot_type == kMasterLootSlot) {
        engine::log::debug(kDrainLog, "ui_loot: row {} is master-loot — opening the candidate list", row);
        // Nothing is sent to the server yet: the interface shows the list, and the choice comes
        // back as a hand-out for give_row.
        ui.fire_event("OPEN_MASTER_LOOT_LIST", {});
        return;
    }
    // The question is put only for a known template that asks for it; any other row goes straight
    // to autostore.
    if (const ItemInfo* info = loot.items->template_of(item->entry, 0, out); info && asks_bind_confirm(*info)) {
        engine::log::debug(kDrainLog, "ui_loot: row {} (wire {}) binds on pickup — confirming", row, item->slot);
        // Set before the event fires, so a confirmation given in answer finds its row pending.
        // There is room for one row: after clicks on rows 2 and 3 that both bind, only 3 can be
        // confirmed.
        loot.state.edit().pending_bind_confirm = row;
        ui.fire_event("LOOT_BIND_CONFIRM", {row});
        return;
    }
    engine::log::debug(kDrainLog, "ui_loot: autostore row {} (wire slot {})", row, item->slot);
    autostore(out, sounds, *item);
}

// 4. One confirmation of a bind-on-pickup row.
void confirm_row(LootRequestState& loot, uint32_t row, NetCommands* out, PickupSounds& sounds) {
    const LootState& state = loot.state.get();
    // Also refuses when nothing is pending, as an empty optional equals no row. This keeps a
    // script from confirming a row that was never asked about.
    if (state.pending_bind_confirm != row) {
        engine::log::debug(kDrainLog, "ui_loot: LootSlot({}) is not the pending bind confirm — ignored", row);
        return;
    }
    const LootItem* item = row_item(state, row);
    if (!item) {
        engine::log::debug(kDrainLog, "ui_loot: bind confirm for row {} — the row is gone, nothing sent", row);
        return;
    }
    // Copied because `item` points into the state, which is edited before the row is stored.
    const LootItem taken = *item;
    loot.state.edit().pending_bind_confirm.reset();
    engine::log::debug(kDrainLog, "ui_loot: bind-confirmed row {} (wire slot {})", row, taken.slot);
    autostore(out, sounds, taken);
}

// 5. One master-loot hand-out of row `row` to candidate `candidate` (1-based), placed afresh.
void give_row(LootRequestState& loot, uint32_t row, uint32_t candidate, NetCommands* out) {
    const LootState& state = loot.state.get();
    const LootItem* item = row_item(state, row);
    const std::vector<CandidatePlace> places = loot.candidates.places(state.candidates);
    // Candidate 11 reads index 10. Zero, a number past the end and a hole in the raid grid all
    // give an empty place and are refused below.
    const CandidatePlace place =
        candidate >= 1 && candidate <= places.size() ? places[candidate - 1] : std::nullopt;
    if (!item || !place) {
        engine::log::debug(kDrainLog, "ui_loot: GiveMasterLoot({}, {}) unresolvable — ignored", row, candidate);
        return;
    }
    if (item->slot_type != kMasterLootSlot) {
        engine::log::debug(kDrainLog, "ui_loot: GiveMasterLoot({}) is not a master row — ignored", row);
        return;
    }
    engine::log::debug(kDrainLog, "ui_loot: master-give row {} (wire slot {}) to {:#x}", row, item->slot, *place);
    // Dereferences `looted` without a test of its own: the caller must make sure that a window is
    // open, as drain_loot does.
    send_request(out, ClientCommand::make<Kind::LootMasterGive>(*state.looted, item->slot, *place));
}

}  // namespace

// Two cases survive a move: loot whose GUID has 0x4000 as its top 16 bits, so 0x4000000000000005
// stays, whatever is left in it; and loot of type 4, as long as it still holds money or an item.
bool stays_open_on_move(const LootState& state) {
    if (state.looted && *state.looted >> 48 == kItemGuidHigh) return true;
    if (state.loot_type != kLootTypeKeptOpen) return false;
    // The list can still name slots that were taken, so its size does not tell whether anything is
    // left.
    const bool item_left =
        std::ranges::any_of(state.items, [&](const LootItem& item) { return !slot_taken(state, item.slot); });
    return state.money != 0 || item_left;
}

// A game object is knelt over unless it is a fishing bobber; for every other kind reads_dead_unit
// decides.
bool kneels_over(const ::quarnel_app::net::NetEntity& entity, const ::quarnel_app::net::ObjectStore& store) {
    if (entity.kind == EntityKind::GameObject) return store.fields.gameobject_type_id() != kFishingBobber;
    return reads_dead_unit(entity, store);
}

void drain_loot(engine::Option<engine::NonSendMut<UiScript>> host, LootRequestState loot,
                engine::Option<engine::ResMut<NetCommands>> commands, PickupSounds sounds, DeadUnitDeselect deselect) {
    NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    // Runs before the script host is checked, so moving shuts the window even when there is no
    // interface.
    close_on_move_start(loot, out, deselect);
    if (!host) return;
    UiScript& ui = (*host).bypass_change_detection();

    for (const uint32_t row : ui.take_loot_picks()) click_row(ui, loot, row, out, sounds);
    // Asked for only after the clicks are done, so a confirmation raised by a click's own event
    // can count in the same pass.
    for (const uint32_t row : ui.take_loot_confirms()) confirm_row(loot, row, out, sounds);
    // Hand-outs need the open window; without one they are dropped.
    const auto gives = ui.take_loot_master_gives();
    if (loot.state.get().looted)
        for (const auto& [row, candidate] : gives) give_row(loot, row, candidate, out);

    // 6. The interface asked to close.
    std::optional<uint64_t> closed = ui.take_loot_close() ? release(loot, out) : std::nullopt;
    if (closed) engine::log::debug(kDrainLog, "ui_loot: release loot {:#x}", *closed);
    after(deselect, closed);

    // 7. The loot has become empty.
    if (loot.state.get().emptied) {
        // Cleared even when the close request above has already shut the window; release() then
        // finds nothing open and no second release goes out.
        loot.state.edit().emptied = false;
        closed = release(loot, out);
        if (closed) engine::log::debug(kDrainLog, "ui_loot: loot emptied — auto-release {:#x}", *closed);
        after(deselect, closed);
    }
}

// Works the answer out anew on each run. A missing link anywhere, be it no latched GUID, no index,
// an unknown entity or one without the queried components, leaves it at false, so the kneel ends
// by itself once the object is gone.
void resolve_loot_kneel(engine::Res<LootLatch> latch, engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index,
                        engine::Query<const ::quarnel_app::net::NetEntity&, const ::quarnel_app::net::ObjectStore&> objects,
                        engine::ResMut<LootKneel> kneel) {
    bool now = false;
    if (latch->guid && index)
        if (const auto entity = (*index)->find(*latch->guid))
            if (const auto object = objects.get(*entity))
                now = kneels_over(std::get<0>(*object), std::get<1>(*object));
    // Written only on a real change, so readers that watch the resource are not woken on every
    // run.
    if (kneel.get().kneel != now) kneel.edit().kneel = now;
}

}  // namespace quarnel_app::ui_loot
