/*
 * Carries the mailbox from MailOpen to the interpreter and keeps a memo of what was last pushed,
 * so rows, stationeries and the new-mail flag are set again just when they differ. feed_mail first
 * empties the queues in MailOpen (refusals, removed positions, send answers), then resolves the
 * rows and stationeries and pushes them. After that it compares the mailbox of the last run with
 * the present one to choose between open, update and close events. Data goes in before these
 * events, so their script handlers find the new rows. The countdown is ticked last, after a close
 * may have reset it.
 */
#include "quarnel_app/interface/ui_mail/feed.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/interface/ui_action/fail_lines.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/packages.hpp"
#include "quarnel_formats/stationery.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_mail {

namespace {

using quarnel_ui::script::types::ScriptValue;
using ::quarnel_app::net::ClientCommand;
using Kind = ::quarnel_app::net::ClientCommandKind;

constexpr std::string_view kTag = "ui_mail";
constexpr std::string_view kPackageIcons = "Interface\\Icons\\";

// The queued refusals of inbox actions, each through the interface's global of its key.
void show_action_errors(quarnel_ui::script::UiScript& vm, MailOpen& state, ui_action::MessageSink& sink) {
    std::vector<ui_action::Shown> lines;
    // The exchange leaves the queue empty before any line is shown, so each refusal is shown once.
    // A key for which keyed_line gives nothing is passed over.
    for (const auto& key : std::exchange(state.action_errors, {}))
        if (auto line = ui_action::keyed_line(vm, key)) lines.push_back(std::move(*line));
    if (!lines.empty()) ui_action::show_messages(vm, sink, kTag, lines);
}

// Each answer to a sent letter: its line, the compose panel emptied after a success, and
// "MAIL_FAILED", which the interface's compose panel waits for after every answer.
void show_send_results(quarnel_ui::script::UiScript& vm, MailOpen& state, ui_action::MessageSink& sink) {
    for (const SendOutcome& result : std::exchange(state.send_results, {})) {
        std::optional<ui_action::Shown> line;
        // A failure without a key has no line and still gets its event below. send_letter in the
        // requests code queues exactly that for a letter it could not send.
        if (result.success)
            line = ui_action::keyed_line(vm, "ERR_MAIL_SENT");
        else if (result.key)
            line = ui_action::keyed_line(vm, *result.key);
        ui_action::show_messages(vm, sink, kTag, line);
        if (result.success) vm.reset_compose_tab();
        vm.fire_event("MAIL_FAILED", {});
    }
}

// Runs when the memo still has a mailbox and the state has none. The next mail time is asked again
// only if a letter was opened or a mail arrived meanwhile.
void closed(quarnel_ui::script::UiScript& vm, pending::MailPending& pending, ::quarnel_app::net::NetCommands* out) {
    vm.reset_compose_tab_silently();
    vm.fire_event("MAIL_CLOSED", {});
    if (!std::exchange(pending.requery_on_close, false)) return;
    // The old countdown no longer counts once the question is out. feed_mail compares the new-mail
    // flag after this call, so an indicator that was on goes off in the same run.
    pending.next_mail_in = pending::kUnknown;
    if (out) (void)out->send(ClientCommand::make<Kind::QueryNextMailTime>());
}

void opened(quarnel_ui::script::UiScript& vm) {
    vm.reset_compose_tab();
    vm.fire_event("MAIL_SHOW", {});
}

}  // namespace

PackageView package_view(const quarnel_formats::packages::PackageRow& row) {
    return PackageView{row.name, std::string(kPackageIcons) + row.icon, row.id, row.cost};
}

std::vector<StationeryView> stationery_views(const quarnel_formats::stationery::StationeryCatalog& catalog,
                                             const StationerySources& from) {
    struct Offered {
        // Kept beside the view because view.cost is filled only for stationery the player does not
        // carry, while the sort needs the buy price of both kinds.
        uint32_t price;
        StationeryView view;
    };
    std::vector<Offered> offered;
    for (const auto& row : catalog.rows()) {
        // The name, icon and price all come from the item template, so a row without one is left
        // out this time and tried again on the next call.
        const auto* info = from.items ? from.items->template_of(row.item, 0, from.commands) : nullptr;
        if (!info) continue;
        const bool everyone = (row.flags & kStationeryAlwaysOffered) != 0;
        // Without a player or his objects the count is 0, which leaves just the rows offered to
        // everyone, each with its price.
        const uint32_t carried = from.player && from.objects
                                     ? ui_items::count_of(*from.player, *from.objects, row.item, ui_items::Scope::carried())
                                     : 0;
        if (carried == 0 && !everyone) continue;
        StationeryView view;
        view.name = info->name;
        if (from.displays)
            if (const auto* display = from.displays->get(info->display_info_id); display && display->icon)
                view.icon = *display->icon;
        view.texture = row.texture;
        // The interface's choice carries no separate not-owned flag: a price shown means the player
        // holds none and pays for it; one the player carries costs nothing to use.
        if (carried == 0) view.cost = info->buy_price;
        view.id = row.id;
        offered.push_back({info->buy_price, std::move(view)});
    }
    // Rows with price 10 and id 5, price 10 and id 2, price 0 and id 9 come out as ids 9, 2, 5. A
    // carried one sorts by its item's price too, although it shows no cost.
    std::ranges::stable_sort(offered, [](const Offered& a, const Offered& b) {
        return std::pair{a.price, a.view.id} < std::pair{b.price, b.view.id};
    });
    std::vector<StationeryView> out;
    out.reserve(offered.size());
    for (Offered& o : offered) out.push_back(std::move(o.view));
    return out;
}

void feed_mail(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<MailOpen> mailbox,
               MailFeedSources sources, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
               engine::ResMut<pending::MailPending> pending, MailFeedExtras extras) {
    if (!host) return;
    quarnel_ui::script::UiScript& vm = (*host).bypass_change_detection();
    MailFeedMemo& memo = extras.memo->get(vm);
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;

    // Waits for the package table to exist, then pushes it once; the memo's flag stops later runs
    // from building the views again.
    if (extras.packages && !memo.packages) {
        std::vector<PackageView> views;
        views.reserve((*extras.packages)->rows.size());
        for (const auto& row : (*extras.packages)->rows) views.push_back(package_view(row));
        vm.set_mail_packages(std::move(views));
        memo.packages = true;
    }

    // The three queues are looked at through get() first, and edit() is called only when there is
    // something to take, so an idle frame does not touch the mailbox mutably.
    if (!mailbox.get().action_errors.empty()) show_action_errors(vm, mailbox.edit(), extras.sink);
    // These events fire while the interpreter still holds the rows of the last push; the shortened
    // list follows further down in the same run. The drain of requests uses this queue to
    // translate old positions, so it must not be emptied without that push.
    if (!mailbox.get().removed.empty())
        for (const uint32_t position : std::exchange(mailbox.edit().removed, {}))
            vm.fire_event("CLOSE_INBOX_ITEM", {ScriptValue(int64_t{position})});
    if (!mailbox.get().send_results.empty()) show_send_results(vm, mailbox.edit(), extras.sink);

    const names::NameCache* names = sources.names ? &**sources.names : nullptr;
    // Must outlive the row loop, since the row sources point into it.
    const std::optional<npc_text::TextSubject> identity =
        names ? npc_text::player_identity(sources.self, *names, out) : std::nullopt;
    const auto* displays = sources.displays ? &(*sources.displays)->catalog : nullptr;
    const items::Items* templates = sources.items ? &**sources.items : nullptr;

    const MailOpen& state = mailbox.get();
    const std::optional<uint64_t> open = state.npc;
    // Stays empty while no mailbox is open. Closing therefore counts as a difference from the last
    // snapshot, and set_mail receives the empty state.
    std::optional<MailSnapshot> now;
    if (open) {
        RowSources from;
        from.texts = &state.texts.cache;
        from.items = templates;
        from.displays = displays;
        from.stationery = sources.stationery ? &(*sources.stationery)->catalog : nullptr;
        from.names = names;
        from.commands = out;
        from.rolls = items::RollCatalogs{extras.properties ? &(*extras.properties)->catalog : nullptr};
        from.player = identity ? &*identity : nullptr;
        from.world_states = sources.states ? &**sources.states : nullptr;
        from.globals = ui_action::globals_of(vm);
        now.emplace();
        now->inbox.reserve(state.mails.size());
        // Rows are resolved anew on each run, because item templates, names and letter texts can
        // arrive at any time. The comparison below keeps an unchanged result from reaching the
        // interpreter.
        for (const MailListEntry& entry : state.mails) now->inbox.push_back(resolve_row(entry, from));
    }
    // Read before it is cleared, as `state` refers to the same object. It is used up even when the
    // mailbox has just opened, where opened() fires MAIL_SHOW by itself, so the event does not
    // come twice.
    const bool shown = state.shown;
    if (shown) mailbox.edit().shown = false;

    const bool changed = now != memo.state;
    if (changed) vm.set_mail(now);

    std::vector<StationeryView> stationeries;
    if (sources.stationery) {
        StationerySources from{templates, displays, out, nullptr, nullptr};
        // Declared outside the block that fills it, because from.objects points into it until
        // stationery_views returns.
        std::optional<::quarnel_app::net::Objects> objects;
        for (auto [store, guid] : sources.self) {
            (void)guid;
            from.player = &store.fields;
            break;
        }
        if (from.player && sources.index) {
            objects.emplace(**sources.index, sources.stores, sources.self_entity);
            from.objects = &*objects;
        }
        stationeries = stationery_views((*sources.stationery)->catalog, from);
    }
    if (stationeries != memo.stationeries) {
        // The memo takes its copy before the list is moved away; the other way round it would
        // store a moved-from list and the next comparison would go wrong.
        memo.stationeries = stationeries;
        vm.set_mail_stationeries(std::move(stationeries));
    }

    // The countdown changes on nearly every frame while it runs, so it is reached without marking
    // the resource as changed.
    pending::MailPending& countdown = pending.bypass_change_detection();
    // A change from one mailbox straight to another between two runs lands in the second branch:
    // no close event, and MAIL_SHOW only if `shown` was set.
    if (!memo.mailbox && open) {
        opened(vm);
    } else if (memo.mailbox && open) {
        if (shown) vm.fire_event("MAIL_SHOW", {});
        if (changed) vm.fire_event("MAIL_INBOX_UPDATE", {});
    } else if (memo.mailbox && !open) {
        closed(vm, countdown, out);
    }
    // Moved only now, after set_mail has used it.
    memo.state = std::move(now);
    memo.mailbox = open;

    const float elapsed = sources.time ? (*sources.time)->delta_secs() : 0.0f;
    countdown.tick(elapsed);
    const bool waiting = countdown.has_new_mail();
    // The flag is set before UPDATE_PENDING_MAIL fires, so a handler that asks for it gets the new
    // value. With 0.01 s left and a frame of 0.016 s, tick stops at 0 and marks the change, the
    // flag turns true, then the event fires.
    if (waiting != memo.new_mail) {
        memo.new_mail = waiting;
        vm.set_has_new_mail(waiting);
    }
    if (std::exchange(countdown.changed, false)) vm.fire_event("UPDATE_PENDING_MAIL", {});
}

}  // namespace quarnel_app::ui_mail
