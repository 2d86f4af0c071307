// The reputation panel's Lua functions. Each borrows the model for its body only; the header name
// of an unnamed group and the "UPDATE_FACTION" event run with the model released, so their Lua
// (a global's metamethod, the event's handlers) may call back into this panel.
#include "quarnel_ui/script/reputation/reputation.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/reputation/index_arg.hpp"

namespace quarnel_ui::script::reputation {

namespace reputation_lua {

void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// Flags reach scripts as 1 or nil, not as booleans.
void push_flag(lua_State* L, bool yes) {
    if (yes) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushnil(L);
    }
}

int get_num_factions(lua_State* L) {
    // The borrow is a temporary that ends with this statement, before anything is pushed.
    const size_t count = num_rows(*model::borrow(L));
    lua_pushinteger(L, lua_Integer(count));
    return 1;
}

// Answers eleven values for every index: name, description, standing, bar minimum, maximum and
// value, at war, can toggle war, is header, is collapsed, is watched. The row is copied out under
// the borrow and pushed after it has ended.
int get_faction_info(lua_State* L) {
    const uint64_t index = row_index_arg(L, 1);
    struct Header {
        std::string name;
        int64_t key = 0;
        bool collapsed = false;
    };
    std::optional<FactionEntry> faction;
    bool watched = false;
    std::optional<Header> header;
    {
        const model::ModelRef model = model::borrow(L);
        if (const std::optional<Row> row = row_at(*model, index)) {
            if (row->kind == Row::Kind::Faction) {
                faction = model->reputation->factions[row->index];
                // With no watched faction the optional is empty and equals no id, so the flag
                // stays false.
                watched = model->reputation->watched == faction->rep_list_id;
            } else {
                const FactionGroup& group = model->reputation_panel->groups[row->index];
                header = Header{group.name, group.key, model->reputation_panel->collapsed_factions.contains(group.key)};
            }
        }
    }
    if (faction) {
        push_text(L, faction->name);
        push_text(L, faction->description);
        lua_pushinteger(L, faction->standing_id);
        lua_pushinteger(L, faction->bar_min);
        lua_pushinteger(L, faction->bar_max);
        lua_pushinteger(L, faction->bar_value);
        push_flag(L, faction->at_war);
        push_flag(L, faction->can_toggle_at_war);
        // The header and collapsed places, which stay nil for a faction.
        lua_pushnil(L);
        lua_pushnil(L);
        push_flag(L, watched);
        return 11;
    }
    if (header) {
        // The name is empty for key 0, for the inactive group and for a parent without a header
        // entry. The lookup may run Lua, which is why the header was copied and the borrow closed
        // above.
        const std::string name = header->name.empty() ? synthetic_header(L, header->key) : header->name;
        push_text(L, name);
        push_text(L, "");
        for (int i = 0; i < 4; ++i) lua_pushinteger(L, 0);
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushinteger(L, 1);
        push_flag(L, header->collapsed);
        lua_pushnil(L);
        return 11;
    }
    // unknown_faction
    lua_pushnil(L);
    lua_pushnil(L);
    // An unknown row answers standing 1, where a header answers 0. The values still add up to
    // eleven: two nils, this 1, three zeros and five nils.
    lua_pushinteger(L, 1);
    for (int i = 0; i < 3; ++i) lua_pushinteger(L, 0);
    for (int i = 0; i < 5; ++i) lua_pushnil(L);
    return 11;
}

int get_selected_faction(lua_State* L) {
    const uint64_t row = selected_row(*model::borrow(L));
    lua_pushinteger(L, lua_Integer(row));
    return 1;
}

int set_selected_faction(lua_State* L) {
    const uint64_t index = row_index_arg(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    const FactionEntry* entry = entry_at(*model, index);
    // Choosing a header or a row that does not exist clears the selection. Storing the id instead
    // of the row keeps the selection on its faction when rows move.
    model->reputation_panel->selected_faction = entry ? std::optional<int32_t>(entry->rep_list_id) : std::nullopt;
    return 0;
}

// CollapseFactionHeader, ExpandFactionHeader: the collapsed flag in the upvalue.
int set_faction_header(lua_State* L) {
    const bool collapsed = lua_toboolean(L, lua_upvalueindex(1));
    const uint64_t index = row_index_arg(L, 1);
    // The mutable borrow must end with this statement, because handlers of the event below may
    // borrow the model again. The event fires even if nothing was collapsed or expanded.
    set_collapsed(*model::borrow_mut(L), index, collapsed);
    event::fire_global(L, "UPDATE_FACTION", {});
    return 0;
}

int faction_toggle_at_war(lua_State* L) {
    const uint64_t index = row_index_arg(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    FactionEntry* entry = entry_at_mut(*model, index);
    // A header, an unknown row or a faction whose war state is locked is ignored without an error,
    // and nothing is queued.
    if (!entry || !entry->can_toggle_at_war) return 0;
    entry->at_war = !entry->at_war;
    // The flag has already been flipped, so the send carries the new state and scripts see it at
    // once, without waiting for a snapshot.
    model->reputation_panel->sends.emplace_back(AtWarSend{entry->rep_list_id, entry->at_war});
    return 0;
}

// A header or an unknown row answers nil, the same as an active faction.
int is_faction_inactive(lua_State* L) {
    const uint64_t index = row_index_arg(L, 1);
    const FactionEntry* entry = entry_at(*model::borrow(L), index);
    push_flag(L, entry && entry->inactive);
    return 1;
}

// SetFactionInactive, SetFactionActive: the new inactive flag in the upvalue.
// Every call queues a send, changed or not; the collapsed set stays as it is.
int set_faction_inactive(lua_State* L) {
    const bool inactive = lua_toboolean(L, lua_upvalueindex(1));
    const uint64_t index = row_index_arg(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    FactionEntry* entry = entry_at_mut(*model, index);
    if (!entry) return 0;
    entry->inactive = inactive;
    model->reputation_panel->sends.emplace_back(InactiveSend{entry->rep_list_id, inactive});
    // The flag decides the group, so the rebuild follows the write. Row numbers can change here: a
    // faction moved into a collapsed inactive group leaves the rows, and its old number may then
    // name another row.
    model->reputation_panel->groups = build_groups(model->reputation->factions);
    return 0;
}

// Searches the faction list by id, not the rows, so a watched faction under a collapsed header is
// still found. An id missing from the list answers like no watched faction: nil and four zeros.
int get_watched_faction_info(lua_State* L) {
    std::optional<FactionEntry> watched;
    {
        const model::ModelRef model = model::borrow(L);
        if (const std::optional<int32_t> id = model->reputation->watched) {
            for (const FactionEntry& entry : model->reputation->factions) {
                if (entry.rep_list_id == *id) {
                    watched = entry;
                    break;
                }
            }
        }
    }
    if (!watched) {
        lua_pushnil(L);
        for (int i = 0; i < 4; ++i) lua_pushinteger(L, 0);
        return 5;
    }
    push_text(L, watched->name);
    lua_pushinteger(L, watched->standing_id);
    lua_pushinteger(L, watched->bar_min);
    lua_pushinteger(L, watched->bar_max);
    lua_pushinteger(L, watched->bar_value);
    return 5;
}

// The stored watched faction stays: the next snapshot carries the server's answer.
int set_watched_faction_index(lua_State* L) {
    const uint64_t index = row_index_arg(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    const FactionEntry* entry = entry_at(*model, index);
    // A header or an unknown row queues a send without an id instead of being ignored.
    model->reputation_panel->sends.emplace_back(
        WatchSend{entry ? std::optional<int32_t>(entry->rep_list_id) : std::nullopt});
    return 0;
}

// The global as text when it is a string or a number; none otherwise.
std::optional<std::string> string_global(lua_State* L, const char* name) {
    // A metamethod on the globals may run here, so callers must not hold the model.
    lua_getglobal(L, name);
    std::optional<std::string> text;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        size_t length = 0;
        // Converts only the copy on the stack; the global stays a number. The bytes are copied
        // before the pop, after which Lua may collect the string.
        const char* bytes = lua_tolstring(L, -1, &length);
        text.emplace(bytes, length);
    }
    lua_pop(L, 1);
    return text;
}

}  // namespace reputation_lua

// Any key but the inactive one is labelled as other. A global that is neither string nor number
// falls back to the English word, while an empty string is used as it is.
std::string synthetic_header(lua_State* L, int64_t key) {
    const bool inactive = key == inactive_group_key;
    std::optional<std::string> text = reputation_lua::string_global(L, inactive ? "FACTION_INACTIVE" : "FACTION_OTHER");
    return text ? std::move(*text) : std::string(inactive ? "Inactive" : "Other");
}

Step install(lua_State* L) {
    // Two names can share one function and differ by the flag, 1 or 0; the functions listed with
    // -1 read no upvalue.
    static constexpr FlaggedGlobal globals[] = {
        {"GetNumFactions", &reputation_lua::get_num_factions, -1},
        {"GetFactionInfo", &reputation_lua::get_faction_info, -1},
        {"GetSelectedFaction", &reputation_lua::get_selected_faction, -1},
        {"SetSelectedFaction", &reputation_lua::set_selected_faction, -1},
        {"CollapseFactionHeader", &reputation_lua::set_faction_header, 1},
        {"ExpandFactionHeader", &reputation_lua::set_faction_header, 0},
        {"FactionToggleAtWar", &reputation_lua::faction_toggle_at_war, -1},
        {"IsFactionInactive", &reputation_lua::is_faction_inactive, -1},
        {"SetFactionInactive", &reputation_lua::set_faction_inactive, 1},
        {"SetFactionActive", &reputation_lua::set_faction_inactive, 0},
        {"GetWatchedFactionInfo", &reputation_lua::get_watched_faction_info, -1},
        {"SetWatchedFactionIndex", &reputation_lua::set_watched_faction_index, -1},
    };
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::reputation

namespace quarnel_ui::script {

void UiScript::set_reputation(reputation::ReputationState state) {
    model::ModelMut model = model_mut();
    reputation::ReputationPanel& panel = model->reputation_panel;
    // Built before `state` is moved away below. The groups hold positions, not pointers, so they
    // still fit the list after the move.
    std::vector<reputation::FactionGroup> groups = reputation::build_groups(state.factions);
    if (panel.selected_faction) {
        const int32_t selected = *panel.selected_faction;
        // The selection survives if its id is anywhere in the new list, even on a faction that is
        // not visible; selected_row then answers 0.
        const bool kept = std::ranges::any_of(
            state.factions, [selected](const reputation::FactionEntry& entry) { return entry.rep_list_id == selected; });
        if (!kept) panel.selected_faction.reset();
    }
    // Each snapshot resets the collapsed set, so headers collapsed by scripts open again and only
    // the inactive group starts closed.
    panel.collapsed_factions = {reputation::inactive_group_key};
    // Groups and list are replaced under the same borrow, so no reader meets new positions with
    // the old list.
    panel.groups = std::move(groups);
    model->reputation = std::move(state);
}

std::vector<reputation::ReputationSend> UiScript::take_reputation_sends() {
    // Hands over the queue in the order of the calls and leaves it empty, so each send is taken
    // once.
    return std::exchange(model_mut()->reputation_panel->sends, {});
}

}  // namespace quarnel_ui::script
