/*
 * Brings the interpreter's view of the vendor window up to date by comparing a freshly built
 * snapshot with the memo of what that interpreter was last given. Refusals and money are handled
 * first and do not depend on an open vendor. The snapshot, the vendor's name and its id then
 * decide together which events fire, and the memo is written only after the push, so an unchanged
 * frame ends early without touching the interpreter's merchant state.
 */
#include "quarnel_app/interface/ui_merchant/feed.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_merchant {

namespace {

constexpr std::string_view kTag = "ui_merchant";

void show_refusals(quarnel_ui::script::UiScript& vm, MerchantErrors& errors, ui_action::MessageSink& sink) {
    // Empties the queue before anything is shown, so each refusal is handled once. One without a
    // key or without a line for its key is dropped silently.
    const std::vector<MerchantRefusal> refusals = std::exchange(errors.refusals, {});
    std::vector<ui_action::Shown> lines;
    for (const MerchantRefusal& refusal : refusals)
        if (const auto key = refusal_key(refusal))
            if (auto line = ui_action::keyed_line(vm, *key)) lines.push_back(std::move(*line));
    if (!lines.empty()) ui_action::show_messages(vm, sink, kTag, lines);
}

}  // namespace

std::optional<MerchantState> snapshot(const MerchantOpen& merchant, const SnapshotSources& from) {
    if (!merchant.vendor) return std::nullopt;
    // An empty table stands in for a missing one, so the row helpers can take a reference in
    // either case.
    static const items::Items kNoTemplates;
    const items::Items& templates = from.items ? *from.items : kNoTemplates;
    MerchantState out;
    if (from.player && from.objects)
        for (const uint8_t slot : buyback_order(*from.player))
            out.buyback.push_back(
                resolve_buyback(slot, *from.player, *from.objects, templates, from.displays, from.commands));
    out.items.reserve(merchant.items.size());
    for (const VendorItem& row : merchant.items)
        out.items.push_back(resolve_item(row, templates, from.displays, from.commands));
    out.can_repair = from.vendor && (from.vendor->unit_npc_flags() & kRepairerFlag) != 0;
    return out;
}

std::optional<MerchantEvents> merchant_events(const FedMerchant& last, const std::optional<MerchantState>& now,
                                              const std::optional<std::string>& name, std::optional<uint64_t> vendor) {
    // Needs a vendor on both sides, so a first opening or a closing is not a switch. Going from
    // vendor 7 to vendor 9 gives closed, then show, even if both snapshots are equal.
    const bool switched = last.vendor && vendor && *last.vendor != *vendor;
    if (!switched && last.state == now && last.name == name) return std::nullopt;
    MerchantEvents out;
    if (switched) {
        out.events = {"MERCHANT_CLOSED", "MERCHANT_SHOW"};
        out.drop_close = true;
    } else if (!last.state && now) {
        out.events = {"MERCHANT_SHOW"};
    } else if (last.state && !now) {
        out.events = {"MERCHANT_CLOSED"};
    } else if (last.state && now) {
        // Also reached when only the name changed, for example when it arrives after the window
        // was shown without it.
        out.events = {"MERCHANT_UPDATE"};
    }
    return out;
}

void feed_merchant(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                   engine::Res<MerchantOpen> merchant, engine::ResMut<MerchantErrors> errors, MerchantObjects objects,
                   MerchantTables tables, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                   ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<FedMerchant>> memo) {
    if (!host) return;
    auto& vm = (*host).bypass_change_detection();
    FedMerchant& last = memo->get(vm);

    if (!errors.get().refusals.empty()) show_refusals(vm, errors.edit(), sink);

    const ObjectFields* player = nullptr;
    for (auto [store] : objects.player) {
        player = &store.fields;
        break;
    }
    // The memo starts without a value, so the first known amount is pushed even if it is 0. While
    // the player's fields are missing, the last amount stands. The value is set before the event
    // so that handlers read the new one.
    if (const auto money = player ? player->player_money() : std::nullopt; money && last.money != *money) {
        vm.set_money(*money);
        vm.fire_event("PLAYER_MONEY", {});
        last.money = *money;
    }

    const MerchantOpen& open = *merchant;
    // Static, so a reference the lookup may hold to it stays valid.
    static const ::quarnel_app::net::GuidIndex kNoIndex;
    const ::quarnel_app::net::Objects lookup(objects.index ? **objects.index : kNoIndex, objects.stores, objects.self);
    SnapshotSources from;
    from.items = tables.items ? &**tables.items : nullptr;
    from.displays = tables.displays ? &**tables.displays : nullptr;
    from.objects = &lookup;
    from.player = player;
    from.vendor = vendor_store(open.vendor, objects.others);
    from.commands = commands ? &(*commands).bypass_change_detection() : nullptr;
    std::optional<MerchantState> now = snapshot(open, from);
    std::optional<std::string> name;
    // Resolved only while a vendor is open, so closing also clears the name in the memo.
    if (open.vendor && tables.names) name = (*tables.names)->resolve_unit(*open.vendor, from.vendor, from.commands);

    const auto events = merchant_events(last, now, name, open.vendor);
    if (!events) return;
    // Pushed before the events, so handlers read the new state. On a switch, the closed handler
    // therefore already sees the new vendor's snapshot.
    vm.set_merchant(now);
    for (const std::string_view event : events->events) {
        if (event == "MERCHANT_CLOSED")
            vm.fire_event(std::string(event), {});
        else
            vm.fire_event(std::string(event), {name.value_or(std::string())});
    }
    // Has to follow the loop: the closed handler queues its request while the events fire, and
    // taking it earlier would leave that request to close the new vendor.
    if (events->drop_close) (void)vm.take_merchant_close();
    // `now` and `name` are moved from only here, after their last use above.
    last.state = std::move(now);
    last.name = std::move(name);
    last.vendor = open.vendor;
}

}  // namespace quarnel_app::ui_merchant
