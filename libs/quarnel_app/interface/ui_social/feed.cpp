/*
 * Builds the friend, ignore and who rows from SocialState and delivers them, with their messages
 * and events, to the script host. feed_social is the driver: it binds the optional resources into
 * a RowSources, drains the pending friend results through status_lines, builds the ordered rows,
 * pushes one snapshot and then fires events. The changed flags are cleared on the way, so a change
 * is announced once. FedLists remembers per interpreter the names last announced, which lets a
 * late name trigger another announcement although no changed flag is set.
 */
#include "quarnel_app/interface/ui_social/feed.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/names/sort_key.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_social::feed {

namespace {

namespace social_script = quarnel_ui::script::social;

// The friend status values the row shows a text for.
constexpr uint8_t kStatusAfk = 2, kStatusDnd = 4;
// Who answers of more entries than this go to the who frame even when it was not asked for.
constexpr size_t kWhoChatEntries = 3;

std::string area_name(const quarnel_formats::area_table::AreaTableCatalog* areas, uint32_t id) {
    if (!areas) return {};
    const auto name = areas->name(id);
    return name ? std::string(*name) : std::string();
}

std::string name_of(const RowSources& sources, uint64_t guid) {
    if (!sources.names) return {};
    // A name not yet resolved becomes an empty string, which name_order sorts to the end.
    return sources.names->resolve(guid, sources.commands).value_or(std::string());
}

std::string global_or_empty(const RowSources& sources, std::string_view key) {
    if (!sources.global) return {};
    return sources.global(key).value_or(std::string());
}

// The row positions in name order.
std::vector<size_t> name_order(const std::vector<std::string>& names) {
    // Keys are computed once per name here, not in the comparator, which runs many times during
    // the sort.
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const std::string& n : names) keys.push_back(quarnel_app::names::name_sort_key(n));
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::ranges::stable_sort(order, [&](size_t a, size_t b) {
        // Two empty names compare as equal, so the stable sort keeps their list order. The names
        // "", "Bo", "al" give the order 2, 1, 0.
        if (names[a].empty() || names[b].empty()) return !names[a].empty() && names[b].empty();
        return keys[a] < keys[b];
    });
    return order;
}

std::string_view first_name(std::optional<ui_unit::NamePair> pair) { return pair ? pair->first : std::string_view(); }

}  // namespace

std::string_view class_name(uint32_t class_id) {
    // The range test comes before the narrowing: 257 would otherwise become 1 and show the name of
    // class 1.
    return class_id > 0xFF ? std::string_view() : first_name(ui_unit::class_names(uint8_t(class_id)));
}

std::string_view race_name(uint32_t race_id) {
    return race_id > 0xFF ? std::string_view() : first_name(ui_unit::race_names(uint8_t(race_id)));
}

OrderedRows<FriendInfo> friend_rows(const SocialState& state, const RowSources& sources) {
    std::vector<FriendInfo> rows;
    std::vector<std::string> names;
    rows.reserve(state.friends.size());
    for (const FriendEntry& f : state.friends) {
        FriendInfo row;
        row.name = name_of(sources, f.guid);
        row.level = f.level;
        // Status 0 means offline; such a row keeps its level but has a blank class and area.
        row.connected = f.status != 0;
        if (row.connected) {
            row.class_name = std::string(class_name(f.class_));
            row.area = area_name(sources.areas, f.area);
        }
        // The status is compared whole, not bit by bit, so a value of 6 gets no text.
        if (f.status == kStatusAfk) row.status = global_or_empty(sources, "CHAT_FLAG_AFK");
        else if (f.status == kStatusDnd) row.status = global_or_empty(sources, "CHAT_FLAG_DND");
        names.push_back(row.name);
        rows.push_back(std::move(row));
    }
    OrderedRows<FriendInfo> out;
    // name_order yields each index exactly once, so no row is moved from twice; the GUID is taken
    // from the same index to keep both vectors parallel.
    for (const size_t i : name_order(names)) {
        out.rows.push_back(std::move(rows[i]));
        out.guids.push_back(state.friends[i].guid);
    }
    return out;
}

OrderedRows<std::string> ignore_rows(const SocialState& state, const RowSources& sources) {
    std::vector<std::string> names;
    names.reserve(state.ignores.size());
    for (const uint64_t guid : state.ignores) names.push_back(name_of(sources, guid));
    OrderedRows<std::string> out;
    for (const size_t i : name_order(names)) {
        out.rows.push_back(names[i]);
        out.guids.push_back(state.ignores[i]);
    }
    return out;
}

WhoInfo who_row(const WhoEntry& entry, const quarnel_formats::area_table::AreaTableCatalog* areas) {
    WhoInfo row;
    row.name = entry.name;
    row.guild = entry.guild;
    row.level = entry.level;
    row.race = std::string(race_name(entry.race));
    row.class_name = std::string(class_name(entry.class_));
    row.zone = area_name(areas, entry.zone);
    return row;
}

std::optional<std::string_view> status_key(uint8_t result) {
    switch (result) {
        case 0: return "ERR_FRIEND_DB_ERROR";
        case 1: return "ERR_FRIEND_LIST_FULL";
        case 2: return "ERR_FRIEND_ONLINE_SS";
        case 3: return "ERR_FRIEND_OFFLINE_S";
        case 4: return "ERR_FRIEND_NOT_FOUND";
        case 5: return "ERR_FRIEND_REMOVED_S";
        case 6:
        case 7: return "ERR_FRIEND_ADDED_S";
        case 8: return "ERR_FRIEND_ALREADY_S";
        case 9: return "ERR_FRIEND_SELF";
        case 10: return "ERR_FRIEND_WRONG_FACTION";
        case 11: return "ERR_IGNORE_FULL";
        case 12: return "ERR_IGNORE_SELF";
        case 13: return "ERR_IGNORE_NOT_FOUND";
        case 14: return "ERR_IGNORE_ALREADY_S";
        case 15: return "ERR_IGNORE_ADDED_S";
        case 16: return "ERR_IGNORE_REMOVED_S";
        case 17: return "ERR_IGNORE_AMBIGUOUS";
        case 26: return "ERR_FRIEND_ERROR";
        default: return std::nullopt;
    }
}

StatusLines status_lines(std::span<const FriendStatus> results, const RowSources& sources) {
    StatusLines out;
    for (const FriendStatus& result : results) {
        const auto key = status_key(result.result);
        if (!key) continue;
        // name_pushes tells how many name arguments the key takes. With none the line is complete
        // and the GUID is not looked at.
        const int names = name_pushes(*key);
        if (names == 0) {
            out.lines.push_back(ui_action::UiError{{}, *key});
            continue;
        }
        // Dropped before the lookup, so a result without a player never lands in waiting.
        if (result.guid == 0) continue;
        const auto name = sources.names ? sources.names->resolve(result.guid, sources.commands) : std::nullopt;
        if (!name) {
            out.waiting.push_back(result);
            continue;
        }
        // The single name fills every slot: with a count of 2, Ann gives the arguments Ann, Ann.
        std::vector<std::string> args(size_t(names), *name);
        out.lines.push_back(ui_action::UiError::strings(*key, std::move(args)));
    }
    return out;
}

std::vector<ui_action::Shown> who_chat_lines(const SocialState& state, const RowSources& sources) {
    const auto lookup = [&](std::string_view key) -> std::optional<std::string> {
        return sources.global ? sources.global(key) : std::nullopt;
    };
    std::vector<ui_action::Shown> out;
    const auto add = [&](const ui_action::UiError& line) {
        if (auto text = ui_action::ui_error_text(line, lookup))
            out.push_back(ui_action::Shown{std::move(*text), nullptr, ui_action::MsgKind::Chat});
    };
    for (const WhoEntry& entry : state.who) {
        const WhoInfo row = who_row(entry, sources.areas);
        const bool guilded = !row.guild.empty();
        ui_action::UiError line{{}, guilded ? "WHO_LIST_GUILD_FORMAT" : "WHO_LIST_FORMAT"};
        // Arguments are positional: the name twice, level, race, class, then the guild only for
        // the guild format, and the zone last. Reordering them would put values in the wrong slots
        // of the text.
        line.args = {row.name, row.name, int64_t(row.level), row.race, row.class_name};
        if (guilded) line.args.emplace_back(row.guild);
        line.args.emplace_back(row.zone);
        add(line);
    }
    // The count comes from who_total, not from the number of entries listed; exactly 1 selects the
    // key without _P1.
    add(ui_action::UiError{{int64_t(state.who_total)}, state.who_total == 1 ? "WHO_NUM_RESULTS" : "WHO_NUM_RESULTS_P1"});
    return out;
}

uint32_t row_of(std::span<const uint64_t> order, uint64_t guid) {
    if (guid == 0) return 0;
    const auto it = std::ranges::find(order, guid);
    // In the order 40, 7, 9 the GUID 7 sits at offset 1 and gives row 2, leaving 0 free to mean no
    // row.
    return it == order.end() ? 0 : uint32_t(it - order.begin() + 1);
}

void feed_social(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<SocialState> state,
                 engine::Option<engine::Res<names::NameCache>> names,
                 engine::Option<engine::Res<area::AreaTableRes>> areas,
                 engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, ui_action::MessageSink sink,
                 engine::Local<FedSocial> fed) {
    if (!host) return;
    quarnel_ui::script::UiScript& vm = (*host).bypass_change_detection();
    FedLists& told = fed->get(vm);
    // True only on the first frame for this interpreter; the exchange also marks it as fed.
    const bool first = !std::exchange(told.fed, true);
    RowSources sources;
    sources.names = names ? &**names : nullptr;
    sources.commands = commands ? &(*commands).bypass_change_detection() : nullptr;
    sources.areas = areas ? &(*areas)->catalog : nullptr;
    sources.global = [&vm](std::string_view key) { return quarnel_ui::strings::global(vm.lua(), key); };

    // The friend-status lines go out before the lists they may describe are pushed.
    if (!state.get().pending_results.empty()) {
        // The whole list is read before it is replaced by the results still waiting for a name,
        // which are tried again next frame.
        StatusLines taken = status_lines(state.get().pending_results, sources);
        state.edit().pending_results = std::move(taken.waiting);
        std::vector<ui_action::Shown> shown;
        for (const ui_action::UiError& line : taken.lines)
            if (auto text = ui_action::ui_error_text(line, sources.global))
                shown.push_back(ui_action::Shown::keyed(line.key, std::move(*text)));
        ui_action::show_messages(vm, sink, kTag, shown);
    }

    OrderedRows<FriendInfo> friends = friend_rows(state.get(), sources);
    OrderedRows<std::string> ignores = ignore_rows(state.get(), sources);
    // Compared first so that edit() is called just when the order moved. row_of below reads these
    // stored orders, so they must match the new rows by then.
    if (friends.guids != state.get().friend_order) state.edit().friend_order = std::move(friends.guids);
    if (ignores.guids != state.get().ignore_order) state.edit().ignore_order = std::move(ignores.guids);

    // A name that arrived since the last announcement (the same number of rows, other names or
    // another order) announces its list again; a list that changed in length was changed by the
    // server's lists, whose own flags tell.
    const bool announce_friends =
        first || state.get().friends_changed ||
        (friends.rows.size() == told.friends.size() &&
         !std::ranges::equal(friends.rows, told.friends, {}, &FriendInfo::name));
    // Ignore rows are plain names, so the vectors are compared directly. Told "Ann", "" and now
    // "Ann", "Bo" has equal length but different names and is announced again.
    const bool announce_ignores = first || state.get().ignores_changed ||
                                  (ignores.rows.size() == told.ignores.size() && ignores.rows != told.ignores);
    // Recorded only when announcing, and before the rows are moved into the snapshot.
    if (announce_friends) {
        told.friends.clear();
        for (const FriendInfo& row : friends.rows) told.friends.push_back(row.name);
    }
    if (announce_ignores) told.ignores = ignores.rows;

    social_script::SocialState snapshot;
    snapshot.friends = std::move(friends.rows);
    snapshot.ignores = std::move(ignores.rows);
    snapshot.who.reserve(state.get().who.size());
    for (const WhoEntry& entry : state.get().who) snapshot.who.push_back(who_row(entry, sources.areas));
    // Sorts the snapshot's copy; state keeps the server's order, which the chat lines use.
    state.get().who_sort.sort(snapshot.who);
    snapshot.selected_friend = row_of(state.get().friend_order, state.get().selected_friend);
    snapshot.selected_ignore = row_of(state.get().ignore_order, state.get().selected_ignore);
    snapshot.who_total = state.get().who_total;
    snapshot.who_sort = state.get().who_sort;
    // Pushed every frame and ahead of the list events, so a handler reading rows or selection
    // finds the current ones.
    vm.set_social(std::move(snapshot));

    if (announce_friends) {
        // Read before the flags are cleared, since it picks the event. A show request alone does
        // not announce; it stays set until the friend list is next announced.
        const bool show = state.get().show_friends;
        if (state.get().friends_changed || show) {
            SocialState& s = state.edit();
            s.friends_changed = false;
            s.show_friends = false;
        }
        vm.fire_event(show ? "FRIENDLIST_SHOW" : "FRIENDLIST_UPDATE", {});
    }
    if (announce_ignores) {
        if (state.get().ignores_changed) state.edit().ignores_changed = false;
        vm.fire_event("IGNORELIST_UPDATE", {});
    }

    if (!state.get().who_changed) return;
    state.edit().who_changed = false;
    // Four entries go to the who frame and three go to chat, unless who_to_ui sends them to the
    // frame too. The snapshot above holds the rows in either case.
    if (state.get().who.size() > kWhoChatEntries || state.get().who_to_ui) {
        vm.fire_event("WHO_LIST_UPDATE", {});
        return;
    }
    ui_action::show_messages(vm, sink, kTag, who_chat_lines(state.get(), sources));
}

}  // namespace quarnel_app::ui_social::feed
