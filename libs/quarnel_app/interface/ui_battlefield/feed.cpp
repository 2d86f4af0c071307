/*
 * Keeps the battlemaster window in step with the Battlefield resource and sends the interface's
 * requests. Flags and queues set there, by the packet handler or the world-entry reset, are turned
 * by feed_battlefield into pushed views, window events and message lines, and cleared as they are
 * handled. The queue slots are rebuilt on each run, as their times move with the clock.
 * drain_battlefield turns join and list requests into commands, taking a join's map and
 * battlemaster from the list held.
 */
#include "quarnel_app/interface/ui_battlefield/feed.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include <glm/geometric.hpp>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/interface/ui_script/faction_group.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_battlefield {

namespace bq = quarnel_ui::script::battlefield_queue;

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_formats::maps::MapBattlegroundColumns;
using quarnel_formats::maps::MapCatalog;
using quarnel_ui::script::UiScript;
using ui_action::Shown;
using ui_dialog_verbs::after_ms;
using ui_dialog_verbs::ms_until;

UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }
// Null when the resource is absent; send accepts that and does nothing.
qnet::NetCommands* sender(Commands& commands) { return commands ? &(*commands).bypass_change_detection() : nullptr; }
const MapCatalog* catalog_of(const Maps& maps) { return maps ? (*maps)->catalog.get() : nullptr; }

// A failed send is dropped, as a closed connection drops everything.
void send(qnet::NetCommands* out, qnet::ClientCommand command) {
    if (out) (void)out->send(std::move(command));
}

const MapBattlegroundColumns* battleground_of(const MapCatalog* catalog, uint32_t map_id) {
    return catalog ? catalog->battleground(map_id) : nullptr;
}

std::optional<std::string> map_name(const MapCatalog* catalog, uint32_t map_id) {
    if (!catalog) return std::nullopt;
    const auto name = catalog->name(map_id);
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

// The deserter value is tested first, before the verdict is read as a map id. A verdict whose map
// has a name gives the joined line with that name; one without a name, or with no catalogue at
// hand, gives the fail line.
std::optional<Shown> verdict_line(const UiScript& ui, const MapCatalog* catalog, uint32_t verdict) {
    if (verdict == kDeserterVerdict) return ui_action::keyed_line(ui, "ERR_GROUP_JOIN_BATTLEGROUND_DESERTERS");
    if (auto name = map_name(catalog, verdict)) return ui_action::keyed_line_s(ui, "ERR_GROUP_JOIN_BATTLEGROUND_S", {*name});
    return ui_action::keyed_line(ui, "ERR_GROUP_JOIN_BATTLEGROUND_FAIL");
}

// The team-mates whose names are known become lines; the others wait for the next frame.
std::vector<Shown> arrival_lines(const UiScript& ui, Battlefield& s, const Names& names, qnet::NetCommands* out) {
    std::vector<Shown> lines;
    std::vector<std::pair<uint64_t, bool>> waiting;
    // The exchange takes the whole queue, and those without a name are put back below in their old
    // order. With no name cache all of them wait.
    for (const auto& [guid, joined] : std::exchange(s.pending_arrivals, {})) {
        const std::optional<std::string> name = names ? (*names)->resolve_unit(guid, nullptr, out) : std::nullopt;
        if (!name) {
            waiting.emplace_back(guid, joined);
            continue;
        }
        auto line = joined ? ui_action::keyed_line_s(ui, "ERR_BG_PLAYER_JOINED_SS", {*name, *name})
                           : ui_action::keyed_line_s(ui, "ERR_BG_PLAYER_LEFT_S", {*name});
        // A named team-mate leaves the queue even when no line comes back for the key.
        if (line) lines.push_back(std::move(*line));
    }
    s.pending_arrivals = std::move(waiting);
    return lines;
}

}  // namespace feed_detail

bq::BattlefieldQueueSlot slot_view(const QueueEntry& entry, const quarnel_formats::maps::MapCatalog* catalog,
                                   Instant now) {
    using namespace feed_detail;
    bq::BattlefieldQueueSlot slot;
    slot.map_id = entry ? entry->first.map : 0;
    slot.map_name = map_name(catalog, slot.map_id);
    if (!entry) return slot;
    const auto& [status, received] = *entry;
    slot.status = status.status;
    slot.instance_id = status.instance;
    if (const MapBattlegroundColumns* bg = battleground_of(catalog, slot.map_id))
        std::tie(slot.min_level, slot.max_level) = bg->bracket_levels(status.bracket);
    // Counted from the status's arrival: a join_time of 60000 received 15 seconds ago leaves
    // 45000. Zero is taken as no deadline.
    if (status.join_time && *status.join_time != 0) slot.port_expiration_ms = ms_until(now, after_ms(received, *status.join_time));
    if (status.queued_times) {
        // An in_queue of 5000 with a status 2 seconds old gives 7000 waited; the max keeps the end
        // from falling before the arrival, so the result is not below in_queue.
        const auto [average_wait, in_queue] = *status.queued_times;
        slot.estimated_wait = average_wait;
        // From when the player joined the queue (the time he had waited when the status came) to now.
        slot.time_waited_ms = ms_until(received - std::chrono::milliseconds(in_queue), std::max(now, received));
    }
    return slot;
}

bq::BattlefieldListView list_view(const std::optional<BattlemasterList>& list,
                                  const quarnel_formats::maps::MapCatalog* catalog,
                                  const std::optional<std::string>& faction) {
    using namespace feed_detail;
    bq::BattlefieldListView view;
    const uint32_t map_id = list ? list->map_id : 0;
    const MapBattlegroundColumns* bg = battleground_of(catalog, map_id);
    // Instances are passed on even when the battleground or its name is unknown; the map block is
    // then left out.
    if (list) view.instances = list->instances;
    view.can_join_as_group = bg && bg->column40 != 0;
    if (!bg) return view;
    auto name = map_name(catalog, map_id);
    if (!name) return view;
    bq::BattlefieldMapInfo& map = view.map.emplace();
    map.name = std::move(*name);
    // An unknown faction matches neither name and leaves the description at its default.
    if (faction == "Alliance") map.description = bg->alliance_intro;
    else if (faction == "Horde") map.description = bg->horde_intro;
    map.min_level = bg->min_level;
    map.column_14 = bg->column14;
    map.column_16 = int32_t(bg->column16);
    map.column_17 = bg->column17;
    map.column_18 = bg->column18;
    // The level above comes from the battleground's row alone; the bracket's range also needs the
    // list, which holds the bracket.
    if (list) std::tie(map.bracket_min_level, map.bracket_max_level) = bg->bracket_levels(list->bracket);
    return view;
}

void reset_on_world_enter(engine::MessageReader<::quarnel_app::net::EnteredWorldMessage> entered,
                          engine::ResMut<Battlefield> battlefield, ScriptHost vm, Commands commands) {
    using namespace feed_detail;
    if (entered.is_empty()) return;
    // Marked read so that one entry resets once; several waiting messages also make one reset.
    entered.mark_all_read();
    Battlefield& s = battlefield.edit();
    s.list.reset();
    s.show_pending = false;
    s.window_open = false;
    s.close_owed = false;
    // Set although the list is gone, so the feed pushes the empty view over the old one.
    s.list_changed = true;
    s.pending_verdicts.clear();
    s.pending_arrivals.clear();
    if (vm) host(vm).reset_battlefield_selection();
    send(sender(commands), qnet::ClientCommand::make<qnet::ClientCommandKind::BattlefieldStatusRequest>());
}

void feed_battlefield(ScriptHost vm, engine::ResMut<Battlefield> battlefield, Queue queue, Maps maps,
                      engine::Option<engine::Res<player::Player>> player, Names names, Commands commands,
                      ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<bool>> seen) {
    using namespace feed_detail;
    // Returning here leaves the flags and queues untouched, so they are handled once an
    // interpreter exists.
    if (!vm) return;
    UiScript& ui = host(vm);
    const Instant now = ui_dialog_verbs::Clock::now();
    const MapCatalog* catalog = catalog_of(maps);
    // A new interpreter starts with an empty list: it is given the one held, silently.
    const bool new_interpreter = seen->get_reset(ui).reset;
    if (battlefield.get().list_changed || new_interpreter) {
        if (battlefield.get().list_changed) battlefield.edit().list_changed = false;
        // Pushed before BATTLEFIELDS_SHOW below, so the window opens on the new list.
        ui.set_battlefield_list(list_view(battlefield.get().list, catalog, ui_script::player_faction_group(ui)));
    }
    const ui_dialog_verbs::BattlefieldQueue& q = queue.get();
    bq::BattlefieldQueueSlots slots;
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = slot_view(q.slots[i], catalog, now);
    ui.set_battlefield_queue(std::move(slots), q.instance_expiration_ms(now));

    // Without a player the place is the origin, which the distance test below treats as no place.
    const glm::vec3 here = player ? (*player)->position : glm::vec3(0.0f);
    if (battlefield.get().show_pending) {
        Battlefield& s = battlefield.edit();
        s.show_pending = false;
        // An older close still owed must not shut the window being shown.
        s.close_owed = false;
        s.window_open = true;
        s.opened_at = here;
        ui.fire_event("BATTLEFIELDS_SHOW", {});
    }
    if (battlefield.get().window_open) {
        const glm::vec3 at = battlefield.get().opened_at;
        const glm::vec3 moved = here - at;
        // Both sides are squared. A move of (4, 4, 0) gives 32 and closes the window; (4, 3, 0)
        // gives 25 and leaves it open. A window opened at the origin is not closed by distance.
        if (glm::dot(at, at) > kNoPlaceSq && glm::dot(moved, moved) > kWalkAwaySq) battlefield.edit().close();
    }
    if (battlefield.get().close_owed) {
        // Tested after the distance check, so a close left owed there is told in the same frame;
        // clearing the flag makes it one event.
        battlefield.edit().close_owed = false;
        ui.fire_event("BATTLEFIELDS_CLOSED", {});
    }

    // Avoids edit() when nothing waits. A team-mate still without a name keeps the part below
    // running each frame.
    if (battlefield.get().pending_verdicts.empty() && battlefield.get().pending_arrivals.empty()) return;
    Battlefield& s = battlefield.edit();
    std::vector<Shown> lines;
    for (const uint32_t verdict : std::exchange(s.pending_verdicts, {}))
        if (auto line = verdict_line(ui, catalog, verdict)) lines.push_back(std::move(*line));
    for (Shown& line : arrival_lines(ui, s, names, sender(commands))) lines.push_back(std::move(line));
    if (!lines.empty()) ui_action::show_messages(ui, sink, kTag, lines);
}

void drain_battlefield(ScriptHost vm, engine::Res<Battlefield> battlefield, Maps maps,
                       engine::Option<engine::Res<ui_party::GroupState>> group, Commands commands,
                       ui_action::MessageSink sink) {
    using namespace feed_detail;
    using Kind = qnet::ClientCommandKind;
    if (!vm) return;
    UiScript& ui = host(vm);
    // Both queues are taken before the early return, so neither keeps requests for a later frame.
    const std::vector<bq::BattlefieldJoinRequest> joins = ui.take_battlefield_join_requests();
    const std::vector<uint32_t> lists = ui.take_battlefield_list_requests();
    if (joins.empty() && lists.empty()) return;
    qnet::NetCommands* out = sender(commands);
    const std::optional<BattlemasterList>& list = battlefield.get().list;
    // A join is sent with the map of the list held, or 0 without a list.
    const uint32_t map_id = list ? list->map_id : 0;
    for (const bq::BattlefieldJoinRequest& join : joins) {
        if (join.as_group && group) {
            const ui_party::GroupState& g = (*group).get();
            const MapBattlegroundColumns* bg = map_id != 0 ? battleground_of(catalog_of(maps), map_id) : nullptr;
            const uint32_t limit = bg ? bg->column15 : 0;
            const size_t in_subgroup = g.party_slots().size();
            // With a limit of 10, four party slots pass the first test, but a roster of 15 with
            // group_type 1 is refused by the second. For other group types the roster is not
            // looked at.
            if (in_subgroup > limit || (g.group_type == 1 && g.roster.size() > limit)) {
                ui_action::show_messages(ui, sink, kTag, ui_action::keyed_line(ui, "ERR_GROUP_JOIN_BATTLEGROUND_TOO_MANY"));
                // Skips just this join; the remaining joins and the list requests are still
                // handled.
                continue;
            }
        }
        if (list && list->battlemaster != 0)
            send(out, qnet::ClientCommand::make<Kind::BattlemasterJoin>(list->battlemaster, map_id, join.instance_id,
                                                                       join.as_group));
        else
            send(out, qnet::ClientCommand::make<Kind::BattlefieldJoin>(map_id, join.instance_id, join.as_group));
    }
    for (const uint32_t map : lists) send(out, qnet::ClientCommand::make<Kind::BattlefieldList>(map));
}

}  // namespace quarnel_app::ui_battlefield
