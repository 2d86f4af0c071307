/*
 * Compares the auction house as it stands this frame with what an interpreter was last told, and
 * pushes the differences. The game side is AuctionOpen: its raw lists become a snapshot through
 * rows_for and the sources of AuctionRowWorld, and the memos keep the last pushed values per
 * interpreter. The one-shot flags in AuctionOpen are taken with std::exchange, so a flag acts in a
 * single run. State is set before the event that announces it, so a script handler that reads the
 * lists during the event finds the new ones.
 */
#include "quarnel_app/interface/ui_auction/feed.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_auction/auction_houses.hpp"
#include "quarnel_app/interface/ui_auction/categories.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_auction {

namespace {

constexpr std::string_view kTag = "ui_auction";
// Indexed by list number, the same index as AuctionOpen::lists and list_changed, so the order here
// must follow the order of the lists.
constexpr std::array<std::string_view, 3> kListEvents{"AUCTION_ITEM_LIST_UPDATE", "AUCTION_BIDDER_LIST_UPDATE",
                                                      "AUCTION_OWNED_LIST_UPDATE"};

// The queued lines that can be shown now, in order; the lines whose item template has not arrived
// stay queued in their order. A line whose item the server does not know can never be filled and
// goes; so does one whose global string the interface lacks.
std::vector<ui_action::Shown> take_lines(const quarnel_ui::script::UiScript& ui, AuctionOpen& open,
                                         const items::Items& items, ::quarnel_app::net::NetCommands* commands) {
    std::vector<ui_action::Shown> shown;
    std::vector<AuctionMessage> kept;
    // The queue is moved out before the walk and replaced by the kept lines afterwards. With lines
    // A, B and C where only B waits for its template, A and C are shown now and B alone stays
    // queued, so a waiting line does not hold up later ones.
    for (auto& line : std::exchange(open.lines, {})) {
        std::optional<ui_action::Shown> text;
        if (!line.item) {
            text = ui_action::keyed_line(ui, line.key);
        } else if (const auto* info = items.template_of(*line.item, 0, commands)) {
            text = ui_action::keyed_line_s(ui, line.key, {info->name});
        } else if (!items.template_answered_unknown(*line.item)) {
            kept.push_back(line);
            continue;
        }
        if (text) shown.push_back(std::move(*text));
    }
    open.lines = std::move(kept);
    return shown;
}

// A closed house has no snapshot and gives null. The index is not checked, so callers stay within
// the three lists.
const AuctionListState* list_of(const std::optional<AuctionSnapshot>& s, size_t list) {
    return s ? &s->lists[list] : nullptr;
}

bool same_list(const AuctionListState* a, const AuctionListState* b) {
    // With at least one side null the pointers themselves are compared: two absent lists are
    // equal, an absent and a present one differ.
    if (!a || !b) return a == b;
    return *a == *b;
}

}  // namespace

// The result holds raw pointers into the resources borrowed here, so it must not outlive this
// parameter. Items are required; the other sources are null when their resource does not exist.
RowSources AuctionRowWorld::sources() {
    RowSources s;
    s.items = &items.get();
    s.displays = displays ? &(*displays).get() : nullptr;
    s.names = names ? &(*names).get() : nullptr;
    s.commands = channel();
    s.rolls.properties = properties ? &(*properties)->catalog : nullptr;
    return s;
}

std::optional<uint64_t> AuctionRowWorld::own() {
    for (auto [guid] : self) return guid.value;
    return std::nullopt;
}

::quarnel_app::net::NetCommands* AuctionRowWorld::channel() { return commands ? &(*commands).edit() : nullptr; }

double engine_seconds(const EngineTime& time) { return time ? (*time)->elapsed_secs_f64() : 0.0; }

bool may_query(const AuctionOpen& open, double now) noexcept {
    return !open.next_query_at || now >= *open.next_query_at;
}

std::optional<AuctionSnapshot> snapshot(const AuctionOpen& open, std::optional<uint64_t> own,
                                        const RowSources& sources, const AuctionHouses* houses) {
    if (!open.npc) return std::nullopt;
    AuctionSnapshot snap;
    for (size_t i = 0; i < open.lists.size(); ++i) {
        auto& out = snap.lists[i];
        for (const auto& row : rows_for(i, open.lists[i], own, sources)) out.rows.push_back(to_script_row(row));
        out.sorts = open.lists[i].sort.pairs();
        // Counted in 64 bits and clamped before narrowing. A stored total of 0 with 3 rows gives
        // 3, a total of 120 with 50 rows stays 120.
        const uint64_t rows = out.rows.size();
        out.total = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(open.lists[i].total, rows), UINT32_MAX));
    }
    if (houses) snap.deposit_percent = houses->catalog.deposit_percent(open.house_id).value_or(0);
    return snap;
}

void feed_auction(ScriptHost host, engine::ResMut<AuctionOpen> open, AuctionRowWorld rows, EngineTime time,
                  AuctionTables tables, ui_action::MessageSink sink, engine::Local<AuctionMemos> memos) {
    if (!host) return;
    auto& ui = (*host).edit();
    auto& m = *memos;
    // These are references into the memos, so assigning to one records what the interpreter now
    // knows. Each must be compared with the new value before it is overwritten.
    auto& pushed = m.state.get(ui);
    auto& auctioneer = m.auctioneer.get(ui);
    auto& can_query = m.can_query.get(ui);
    auto& sell_slot = m.sell_slot.get(ui);
    auto& classes = m.categories.get(ui);

    auto offered = categories(tables.classes ? &(*tables.classes).get() : nullptr,
                              tables.subclasses ? &(*tables.subclasses).get() : nullptr);
    if (offered != classes) {
        classes = offered;
        ui.set_auction_item_classes(std::move(offered));
    }

    if (!open->lines.empty()) {
        const auto shown = take_lines(ui, open.edit(), rows.items.get(), rows.channel());
        ui_action::show_messages(ui, sink, kTag, shown);
    }

    const auto own = rows.own();
    auto snap = snapshot(open.get(), own, rows.sources(), tables.houses ? &(*tables.houses).get() : nullptr);

    auto& house = open.edit();
    // Taken even while the house is closed, so a flag raised then does not fire an event in a
    // later frame.
    const bool shown = std::exchange(house.shown, false);
    std::array<bool, 3> changed{};
    for (size_t i = 0; i < changed.size(); ++i) changed[i] = std::exchange(house.list_changed[i], false);

    // The interface hears whether a query may go before the events it may answer by asking.
    const bool allowed = may_query(house, engine_seconds(time));
    if (can_query != allowed) {
        can_query = allowed;
        ui.set_auction_can_query(allowed);
    }

    if (snap != pushed) ui.set_auction(snap);
    // The flag reports a list even when its content is equal to the last one; the comparison
    // catches differences without a flag, such as new sort keys after a header click. It needs the
    // old snapshot, so it runs before `pushed` is replaced.
    for (size_t i = 0; i < changed.size(); ++i) changed[i] = changed[i] || !same_list(list_of(snap, i), list_of(pushed, i));

    const bool is_open = house.npc.has_value();
    // `auctioneer` is still last run's value here. On the opening frame only the show event fires,
    // without list events. A direct change from one auctioneer to another counts as open in both
    // runs, so no closed event fires.
    if (!auctioneer && is_open) {
        ui.fire_event("AUCTION_HOUSE_SHOW", {});
    } else if (auctioneer && is_open) {
        if (shown) ui.fire_event("AUCTION_HOUSE_SHOW", {});
        for (size_t i = 0; i < changed.size(); ++i)
            if (changed[i]) ui.fire_event(std::string(kListEvents[i]), {});
    } else if (auctioneer && !is_open) {
        ui.fire_event("AUCTION_HOUSE_CLOSED", {});
        ui.clear_auction_sell_item();
    }
    pushed = std::move(snap);
    auctioneer = house.npc;

    // Cleared before the sell slot is read below, so a successful posting empties the slot and
    // fires NEW_AUCTION_UPDATE in the same run.
    if (std::exchange(house.posted, false)) ui.clear_auction_sell_item();

    const auto slot = ui.auction_sell_item();
    if (slot != sell_slot) {
        sell_slot = slot;
        ui.fire_event("NEW_AUCTION_UPDATE", {});
    }
}

}  // namespace quarnel_app::ui_auction
