/*
 * Rebuilds the quest log from the player's object fields on each run and hands it to the interface
 * scripts only when it differs from what they last got. feed_quest_log drives the rest: it
 * compares slot lists to announce accepted quests, has build_snapshot group and order the rows,
 * carries the selection over, then publishes the state and fires the progress events. The previous
 * state and slot list are remembered per interpreter, and the comparisons must run before those
 * are overwritten. feed_server_clock separately passes the server's time to the same interpreter.
 */
#include "quarnel_app/interface/ui_quest_log/feed.hpp"

#include <algorithm>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/interface/ui_quest/lines.hpp"
#include "quarnel_app/interface/ui_quest_log/order.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_quest_log {

namespace {

namespace qs = quarnel_ui::script::quest;
using quarnel_protocol::messages::quest::QuestTemplate;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using ::quarnel_app::net::NetCommands;

constexpr uint8_t kSlots = 20;

}  // namespace

// Empty slots stay in the list as (0, 0), so a position is a slot number; accepted_quests relies
// on that when it compares two lists.
SlotList slot_list(const ObjectFields& player) {
    SlotList out;
    out.reserve(kSlots);
    for (uint8_t q = 0; q < kSlots; ++q) {
        const auto slot = player.player_quest_log(q);
        out.emplace_back(slot ? slot->quest_id : 0u, slot ? slot->state : uint8_t{0});
    }
    return out;
}

// Empty slots are dropped here, so the row has to carry its slot number q: with only slots 0 and 3
// filled, the second row has slot 3.
std::vector<Row> rows_of(const ObjectFields& player) {
    std::vector<Row> out;
    for (uint8_t q = 0; q < kSlots; ++q)
        if (const auto slot = player.player_quest_log(q); slot && slot->quest_id != 0)
            out.push_back(Row{slot->quest_id, slot->counters, slot->timer, slot->state, q});
    return out;
}

// Compares the same slot in both lists. (0, 0) becoming (12, 0) reports quest 12; (12, 2) becoming
// (12, 0) reports it again, as a failed quest taken anew. A mere change from 0 to complete reports
// nothing.
std::vector<uint32_t> accepted_quests(const SlotList& now, const SlotList& before) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < std::min(now.size(), before.size()); ++i) {
        const auto [id, state] = now[i];
        const auto [old_id, old_state] = before[i];
        if (id == 0) continue;
        const bool retaken = id == old_id && (state & 2) == 0 && (old_state & 2) != 0;
        if (old_id == 0 || retaken) out.push_back(id);
    }
    return out;
}

Snapshot build_snapshot(const std::vector<Row>& rows, const QuestLog& log, NetCommands* commands,
                        const ui_quest::QuestHeaderNamesRes* headers,
                        const quarnel_formats::quest_info::QuestTagNames* tags, const ObjectiveSources& sources,
                        const DetailOf& detail) {
    Snapshot out;
    // Holds pointers into rows and into the log's templates, so neither may change while the
    // snapshot is built. A quest without a template is left out altogether, from the count too.
    std::vector<std::pair<const Row*, const QuestTemplate*>> kept;
    for (const Row& row : rows)
        if (const QuestTemplate* t = log.template_of(row.quest_id, commands)) kept.emplace_back(&row, t);

    std::vector<GroupRow> group_rows;
    group_rows.reserve(kept.size());
    for (const auto& [row, t] : kept) {
        const auto key = static_cast<int32_t>(t->zone_or_sort);
        // group_rows runs parallel to kept, because the member numbers from order_groups are used
        // below as indices into kept.
        group_rows.push_back({header_name(key, headers), t->title, key, t->level, row->slot});
        out.shown_slots.emplace_back(row->quest_id, row->slot);
    }
    out.state.quest_count = static_cast<uint32_t>(kept.size());
    for (const QuestGroup& g : order_groups(group_rows)) {
        const bool collapsed = log.collapsed.contains(g.header);
        out.state.entries.push_back(header_entry(g.header, collapsed));
        // entry_headers has one element per entry: the group's name for a header, none for a
        // quest. Both lists must be extended together.
        out.entry_headers.emplace_back(g.header);
        for (const size_t m : g.members) {
            const auto& [row, t] = kept[m];
            // Quests of a collapsed group get no entry, only their id in a separate list, yet they
            // still count in quest_count and shown_slots.
            if (collapsed) {
                out.state.collapsed_quest_ids.push_back(row->quest_id);
                continue;
            }
            qs::QuestLogEntryView e = quest_entry(*row, *t, sources, tags);
            if (detail) e.detail = detail(*t);
            out.state.entries.push_back(std::move(e));
            out.entry_headers.emplace_back(std::nullopt);
        }
    }
    return out;
}

// Positions count from 1 and 0 means no selection. If quest 12 was entry 2 and a new group puts it
// at 4, the result is 4. A header, a position past the old list, or a quest no longer listed gives
// 0.
uint32_t moved_selection(uint32_t selected, const std::vector<qs::QuestLogEntryView>& before,
                         const std::vector<qs::QuestLogEntryView>& now) {
    if (selected == 0 || selected > before.size()) return 0;
    const qs::QuestLogEntryView& was = before[selected - 1];
    if (was.is_header) return 0;
    for (size_t i = 0; i < now.size(); ++i)
        if (!now[i].is_header && now[i].quest_id == was.quest_id) return static_cast<uint32_t>(i + 1);
    return 0;
}

std::vector<QuestProgress> quests_with_progressed_objectives(const std::vector<qs::QuestLogEntryView>& now,
                                                             const std::vector<qs::QuestLogEntryView>& before) {
    std::vector<QuestProgress> out;
    // With nothing to compare against, a first fill of the log would otherwise be open to being
    // read as progress.
    if (before.empty()) return out;
    for (size_t p = 0; p < now.size(); ++p) {
        const qs::QuestLogEntryView& e = now[p];
        if (e.is_header) continue;
        const auto old = std::ranges::find_if(
            before, [&](const qs::QuestLogEntryView& b) { return !b.is_header && b.quest_id == e.quest_id; });
        // A quest that was not listed before, such as one just accepted or in a group just
        // expanded, has no baseline and is not reported.
        if (old == before.end()) continue;
        // The report copies the title and takes the position from 1; completed is set only on the
        // step into state 1, so it is not repeated while the quest stays complete.
        QuestProgress report{e.title, {}, p + 1, e.state == 1 && old->state != 1};
        // Objectives are paired by position, and only a rise counts: 3 to 4 is reported, 4 to 3 is
        // not. Counts are already capped, so going past the requirement adds no line.
        for (size_t i = 0; i < std::min(e.objectives.size(), old->objectives.size()); ++i)
            if (e.objectives[i].count > old->objectives[i].count) report.lines.push_back(e.objectives[i].text);
        if (!report.lines.empty() || report.completed) out.push_back(std::move(report));
    }
    return out;
}

void feed_quest_log(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                    engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::Guid&,
                                  engine::With<::quarnel_app::net::SelfPlayer>>
                        self,
                    engine::ResMut<QuestLog> log, QuestLogSources sources,
                    engine::Option<engine::ResMut<NetCommands>> commands, ui_action::MessageSink sink,
                    engine::ResMut<ui_quest::lines::QuestLines> lines,
                    engine::Local<ui_script::VmMemo<qs::QuestLogState>> memo,
                    engine::Local<ui_script::VmMemo<std::optional<SlotList>>> slot_memo) {
    if (!host) return;
    auto& vm = (*host).bypass_change_detection();
    qs::QuestLogState& last = memo->get(vm);
    std::optional<SlotList>& last_slots = slot_memo->get(vm);
    const auto* store = [&]() -> const ::quarnel_app::net::ObjectStore* {
        for (const auto& [s, guid] : self) return &s;
        return nullptr;
    }();
    if (!store) return;
    NetCommands* sender = commands ? &(*commands).bypass_change_detection() : nullptr;
    const ObjectFields& player = store->fields;

    // Newly accepted quests; nothing is announced on the first frame of an interpreter.
    SlotList slots = slot_list(player);
    // Runs on the raw slots, before any template is needed, so a quest is announced even while the
    // snapshot still has to leave it out.
    if (last_slots)
        for (const uint32_t quest : accepted_quests(slots, *last_slots))
            lines.edit().push(ui_quest::lines::Accepted, quest);
    last_slots = std::move(slots);

    const names::NameCache* names = sources.names ? &**sources.names : nullptr;
    const items::Items* items = sources.items ? &**sources.items : nullptr;
    std::optional<::quarnel_app::net::Objects> carried;
    if (sources.index) carried.emplace(**sources.index, sources.stores, sources.me);
    const ::quarnel_app::net::Objects* objects = carried ? &*carried : nullptr;
    const entities::ItemDisplays* displays = sources.displays ? &**sources.displays : nullptr;
    const ui_action::Spells* spells = sources.spells ? &**sources.spells : nullptr;
    ObjectiveSources objective;
    // These lookups capture locals by reference and are only valid during this call;
    // build_snapshot uses them and does not keep them.
    objective.global = [&vm](std::string_view key) { return quarnel_ui::strings::global(vm.lua(), key); };
    objective.creature_name = [&](uint32_t entry) -> std::optional<std::string> {
        if (!names) return std::nullopt;
        const auto* record = names->resolve_creature(entry, 0, sender);
        return record ? std::optional<std::string>(record->name) : std::nullopt;
    };
    objective.item_name = [&](uint32_t entry) -> std::optional<std::string> {
        const auto* info = items ? items->template_of(entry, 0, sender) : nullptr;
        return info ? std::optional<std::string>(info->name) : std::nullopt;
    };
    objective.carried = [&](uint32_t entry) -> uint32_t {
        return objects ? ui_items::count_of(player, *objects, entry, ui_items::Scope::everywhere()) : 0;
    };
    const std::optional<npc_text::TextSubject> identity =
        names ? npc_text::player_identity(self, *names, sender) : std::nullopt;
    const world_state::WorldStates no_states{};
    const world_state::WorldStates& states = sources.states ? **sources.states : no_states;
    DetailOf detail;
    // Without the item store detail stays an empty function, which build_snapshot tests for, and
    // entries go out without their detail.
    if (items)
        detail = [&](const QuestTemplate& t) {
            return build_detail(t, states, identity ? &*identity : nullptr, *items, displays, spells, sender);
        };

    Snapshot snap = build_snapshot(rows_of(player), *log, sender, sources.headers ? &**sources.headers : nullptr,
                                   sources.tags ? &sources.tags->names : nullptr, objective, detail);

    // The selection is a position in the entries last published, so it must be translated while
    // last still holds them.
    const uint32_t selected = vm.quest_log_selection();
    if (const uint32_t moved = moved_selection(selected, last.entries, snap.state.entries); moved != selected)
        vm.set_quest_log_selection(moved);

    auto& edit = log.edit();
    // Stored before the early return below: the entries carry no slot number, so a quest can
    // change slots while the published state compares equal.
    edit.shown_slots = std::move(snap.shown_slots);
    edit.entry_headers = std::move(snap.entry_headers);

    if (snap.state == last) return;
    const std::vector<QuestProgress> reports = quests_with_progressed_objectives(snap.state.entries, last.entries);
    // The new state goes in before the events fire, so that script handlers reading the log during
    // an event find the new entries.
    vm.set_quest_log(snap.state);
    vm.fire_event("QUEST_LOG_UPDATE", {});
    for (const QuestProgress& r : reports) {
        for (const std::string& line : r.lines)
            vm.fire_event("UI_INFO_MESSAGE", {quarnel_ui::script::types::ScriptValue(line)});
        if (r.completed) {
            const auto shown = r.title.empty() ? ui_action::keyed_line(vm, "ERR_QUEST_UNKNOWN_COMPLETE")
                                               : ui_action::keyed_line_s(vm, "ERR_QUEST_OBJECTIVE_COMPLETE_S", {r.title});
            if (shown) ui_action::show_message(vm, sink, "ui_quest_log", *shown);
        }
        vm.fire_event("QUEST_WATCH_UPDATE", {quarnel_ui::script::types::ScriptValue(int64_t(r.index))});
    }
    // Remembered last, and only after a publish; unchanged frames return earlier and keep the old
    // baseline.
    last = std::move(snap.state);
}

void feed_server_clock(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                       engine::Option<engine::Res<::quarnel_app::net::ServerWallClock>> clock) {
    // While the clock has no time yet, the interpreter's value is left as it was.
    if (!host || !clock) return;
    if (const auto now = clock->now_unix()) (*host).bypass_change_detection().set_server_unix_time(*now);
}

}  // namespace quarnel_app::ui_quest_log
