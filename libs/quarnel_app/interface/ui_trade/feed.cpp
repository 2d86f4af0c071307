/*
 * Compares the running trade with what one interpreter was last told and turns the differences
 * into a pushed snapshot and events. feed_trade builds both sides through resolve_side and
 * slot_view, pushes the snapshot if it changed, and then lets the helpers fire their events.
 * FedTrade carries the last snapshot, window state, gold and acceptances from frame to frame. The
 * order matters: the snapshot goes out before the events, the window events may alter the offer
 * that the offer events then read, and the last snapshot is replaced at the very end.
 */
#include "quarnel_app/interface/ui_trade/feed.hpp"

#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_trade {

namespace {

using quarnel_ui::script::types::ScriptValue;
using SlotView = quarnel_ui::script::trade::TradeSlotItem;
using Slots = decltype(TradeSideView::slots);

// Change detection is bypassed so that fetching the host each frame does not by itself mark it as
// changed. Gives null when there is no host.
quarnel_ui::script::UiScript* ui_of(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>& host) {
    return host ? &(*host).bypass_change_detection() : nullptr;
}

// Id, count and icon come from the trade item itself, the rest from its template. When the
// template arrives later the view differs from the previous one, and that difference makes
// feed_trade push the snapshot again.
SlotView slot_view(const TradeItem& item, const SideSources& sources) {
    SlotView view;
    view.item_id = item.entry;
    view.count = item.count == 0 ? 1 : item.count;
    if (sources.displays)
        if (const auto* display = sources.displays->get(item.display_id); display && display->icon)
            view.texture = display->icon;
    const auto* info = sources.items ? sources.items->template_of(item.entry, 0, sources.commands) : nullptr;
    if (!info) return view;
    view.name = info->name;
    view.quality = info->quality;
    view.link = ui_items::item_link(info->name, item.entry, info->quality);
    return view;
}

// The 1-based slots whose item differs between the two views.
void fire_changed_slots(quarnel_ui::script::UiScript& ui, const char* event, const Slots& before, const Slots& now) {
    // Whole slot views are compared, so a name or link filled in later fires the event just as a
    // different item does.
    for (size_t n = 0; n < now.size(); ++n)
        if (before[n] != now[n]) ui.fire_event(event, {ScriptValue(int64_t(n + 1))});
}

// Each owed line whose player is named becomes an interface line; a line whose player must be in
// view and is not is dropped; the others wait for the name.
void show_owed_lines(TradeSession& trade, const TradeFeedSources& sources, ::quarnel_app::net::NetCommands* commands,
                     ui_action::UiErrorKeys& errors) {
    const auto* index = sources.index ? &**sources.index : nullptr;
    std::vector<OwedLine> waiting;
    // The list is taken out of the session before the loop, and the lines still waiting are put
    // back at the end. Anything added to trade.owed_lines in between would be overwritten.
    for (const OwedLine& line : std::exchange(trade.owed_lines, {})) {
        // This check precedes the name lookup, so a line whose player has left view is dropped
        // even if the name is known.
        if (line.needs_known_player && !streamed_player(index, sources.stores, line.guid)) continue;
        // Without a name cache no name can be found, and the remaining lines keep waiting.
        auto name = sources.names ? (*sources.names)->resolve(line.guid, commands) : std::nullopt;
        if (name) errors.push(ui_action::UiError::s(line.key, std::move(*name)));
        else waiting.push_back(line);
    }
    trade.owed_lines = std::move(waiting);
}

// At most one of the three branches runs, so a frame that opens the window fires no TRADE_UPDATE
// although its snapshot changed too.
void fire_window_events(quarnel_ui::script::UiScript& ui, engine::ResMut<TradeSession>& trade, bool just_opened,
                        bool just_closed, bool changed) {
    if (just_opened) {
        // Money held on the cursor when the window opens becomes the player's offer. The snapshot
        // for this frame was already pushed, so a changed amount reaches it on the next frame.
        if (const auto offered = ui.fold_cursor_money_into_trade()) {
            trade.edit().player.gold = *offered;
            // The acceptances are withdrawn because the offer has just been set anew.
            trade.edit().withdraw_acceptances();
            ui.fire_event("PLAYER_TRADE_MONEY", {});
            ui.fire_event("PLAYER_MONEY", {});
        }
        ui.fire_event("TRADE_SHOW", {});
    } else if (just_closed) {
        ui.fire_event("TRADE_CLOSED", {});
    } else if (changed && trade.get().window_open) {
        ui.fire_event("TRADE_UPDATE", {});
    }
}

void fire_offer_events(quarnel_ui::script::UiScript& ui, const TradeSession& trade, FedTrade& fed, bool just_closed) {
    const std::pair<bool, bool> accepted{trade.player_accepted, trade.target_accepted};
    if (!trade.window_open) {
        // With the window closed the remembered gold returns to 0, so a later trade that opens
        // with 500 offered is seen as a change. Acceptances are reset on the closing frame and
        // otherwise copied without an event.
        fed.player_gold = 0;
        fed.partner_gold = 0;
        fed.acceptances = just_closed ? std::pair{false, false} : accepted;
        return;
    }
    if (accepted != fed.acceptances) {
        // Both flags are sent as 1 or 0, the player's first, even if only one of them changed.
        ui.fire_event("TRADE_ACCEPT_UPDATE",
                      {ScriptValue(int64_t(accepted.first ? 1 : 0)), ScriptValue(int64_t(accepted.second ? 1 : 0))});
        fed.acceptances = accepted;
    }
    // Going from 0 to 500 fires once; the amount is then remembered and the next frame stays
    // silent.
    if (trade.player.gold != fed.player_gold) {
        ui.fire_event("PLAYER_TRADE_MONEY", {});
        fed.player_gold = trade.player.gold;
    }
    if (trade.target.gold != fed.partner_gold) {
        ui.fire_event("TRADE_MONEY_CHANGED", {});
        fed.partner_gold = trade.target.gold;
    }
}

}  // namespace

TradeSideView resolve_side(const TradeSide& side, const SideSources& sources) {
    TradeSideView view;
    for (size_t n = 0; n < kTradeSlots; ++n)
        if (side.slots[n]) view.slots[n] = slot_view(*side.slots[n], sources);
    view.money = side.gold;
    return view;
}

const ObjectFields* streamed_player(const ::quarnel_app::net::GuidIndex* index, const FieldStores& stores,
                                    uint64_t guid) {
    if (!index || !ui_session::is_player_guid(guid)) return nullptr;
    const auto entity = index->find(guid);
    if (!entity) return nullptr;
    const auto store = stores.get(*entity);
    // The pointer leads into the entity's own store, so use it at once and do not keep it between
    // frames.
    return store ? &std::get<0>(*store).fields : nullptr;
}

void feed_trade(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                engine::ResMut<TradeSession> state, TradeFeedSources sources,
                engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                engine::ResMut<ui_action::UiErrorKeys> errors, engine::Local<ui_script::VmMemo<FedTrade>> memo) {
    quarnel_ui::script::UiScript* ui = ui_of(host);
    if (!ui) return;
    // A memory that starts fresh has window_was_open false, so a window already open is treated as
    // just opened.
    FedTrade& fed = memo->get(*ui);
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    const SideSources side_sources{&*sources.items, out, sources.displays ? &(*sources.displays)->catalog : nullptr};

    // 1-3. The snapshot, pushed with the slots that changed while the window stays open.
    const bool open = state.get().window_open;
    std::optional<TradeSnapshot> now;
    // A closed window leaves the snapshot empty. Two empty ones compare equal, so idle frames push
    // nothing, while closing pushes the empty one once.
    if (open) now = TradeSnapshot{resolve_side(state.get().player, side_sources), resolve_side(state.get().target, side_sources)};
    const bool just_opened = open && !fed.window_was_open;
    const bool just_closed = !open && fed.window_was_open;
    const bool changed = now != fed.last;
    if (changed) {
        // Pushed before the events fire, so script handlers that query the trade see the new
        // state.
        ui->set_trade(now);
        // No slot events on the opening frame; TRADE_SHOW announces the whole window instead.
        if (open && !just_opened) {
            const TradeSnapshot before = fed.last.value_or(TradeSnapshot{});
            fire_changed_slots(*ui, "TRADE_PLAYER_ITEM_CHANGED", before.player.slots, now->player.slots);
            fire_changed_slots(*ui, "TRADE_TARGET_ITEM_CHANGED", before.target.slots, now->target.slots);
        }
    }

    // 4-5. The lines owed to the partner's name, and the owed cancel. The state is written only
    //      when one of them is there.
    if (!state.get().owed_lines.empty()) show_owed_lines(state.edit(), sources, out, errors.edit());
    if (state.get().cancel_pending) {
        // Cleared before the event fires, so each pending cancel is announced once.
        state.edit().cancel_pending = false;
        ui->fire_event("TRADE_REQUEST_CANCEL", {});
    }
    // 6-7. The window's own events, then what the offers and acceptances did since last time.
    fire_window_events(*ui, state, just_opened, just_closed, changed);
    // The state is read again here, so money folded in by the window events is already included.
    fire_offer_events(*ui, state.get(), fed, just_closed);
    // 8.
    fed.last = std::move(now);
    // Updated after the comparisons above, which need the previous frame's value.
    fed.window_was_open = open;
}

}  // namespace quarnel_app::ui_trade
