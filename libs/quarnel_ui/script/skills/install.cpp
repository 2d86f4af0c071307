// The skill panel's Lua functions. Each borrows the model for its body only; none fires an event.
#include "quarnel_ui/script/skills/skills.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/reputation/index_arg.hpp"

namespace quarnel_ui::script::skills {

namespace skills_lua {

using reputation::row_index_arg;

void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// Lua treats the number 0 as true, so a false flag has to be nil for a plain "if" in a script to
// work.
void push_flag(lua_State* L, bool yes) {
    if (yes) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushnil(L);
    }
}

void push_nils(lua_State* L, int count) {
    for (int i = 0; i < count; ++i) lua_pushnil(L);
}

void push_zeros(lua_State* L, int count) {
    for (int i = 0; i < count; ++i) lua_pushinteger(L, 0);
}

int get_num_skill_lines(lua_State* L) {
    const size_t count = num_rows(*model::borrow(L));
    lua_pushinteger(L, lua_Integer(count));
    return 1;
}

// The returned values are positional, so each branch must keep its pushes in step with its return
// count. Skill rows and indexes without a row give 13 values; a header gives 12, with no value in
// the description's place.
int get_skill_line_info(lua_State* L) {
    const uint64_t index = row_index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const std::optional<Row> row = row_at(*model, index);
    if (row && row->kind == Row::Kind::Skill) {
        // Both lookups by row index rely on row_at, which returns only rows whose group or entry
        // exists.
        const SkillEntry& entry = model->skills->skills[row->index];
        const auto [rank, max_rank] = displayed_ranks(entry);
        push_text(L, entry.name);
        push_nils(L, 2);
        lua_pushnumber(L, lua_Number(rank));
        lua_pushinteger(L, 0);
        lua_pushinteger(L, entry.modifier);
        lua_pushnumber(L, lua_Number(max_rank));
        push_flag(L, entry.abandonable);
        push_nils(L, 2);
        lua_pushnumber(L, lua_Number(entry.min_level));
        // Widened before the addition so that the largest 32-bit cost type cannot wrap round to 0.
        lua_pushnumber(L, lua_Number(int64_t(entry.cost_type) + 1));
        push_text(L, entry.description);
        return 13;
    }
    if (row) {
        const SkillGroup& group = model->skills_panel->groups[row->index];
        push_text(L, group.name);
        lua_pushinteger(L, 1);
        // The flag reports an expanded header, the reverse of what the collapsed set stores.
        push_flag(L, !model->skills_panel->collapsed_skills.contains(group.key));
        push_zeros(L, 4);
        push_nils(L, 3);
        push_zeros(L, 2);
        return 12;
    }
    // out_of_range_tuple
    push_nils(L, 3);
    push_zeros(L, 4);
    push_nils(L, 3);
    push_zeros(L, 2);
    lua_pushnil(L);
    return 13;
}

// CollapseSkillHeader, ExpandSkillHeader: the collapsed flag in the upvalue.
int set_skill_header(lua_State* L) {
    const bool collapsed = lua_toboolean(L, lua_upvalueindex(1));
    const uint64_t index = row_index_arg(L, 1);
    set_collapsed(*model::borrow_mut(L), index, collapsed);
    return 0;
}

// Returns nothing to the script; the outcome shows through GetSelectedSkill, which gives 0 after a
// header row was passed.
int set_selected_skill(lua_State* L) {
    const uint64_t index = row_index_arg(L, 1, UINT32_MAX);
    set_selected(*model::borrow_mut(L), index);
    return 0;
}

int get_selected_skill(lua_State* L) {
    const uint64_t index = selected_index(*model::borrow(L));
    lua_pushnumber(L, lua_Number(index));
    return 1;
}

// A constant answer: neither the arguments nor the model are read.
int get_adjusted_skill_points(lua_State* L) {
    lua_pushinteger(L, 0);
    return 1;
}

// Queued whether or not the line is abandonable: the server decides; nothing changes locally.
int abandon_skill(lua_State* L) {
    const uint64_t index = row_index_arg(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    // The line's id is queued because a row number could mean another line by the time the queue
    // is taken. Headers and rows out of range queue nothing, and repeated calls queue the same id
    // again.
    if (const SkillEntry* entry = entry_at(*model, index)) model->skills_panel->abandons.push_back(entry->skill_line_id);
    return 0;
}

// Does nothing, but having the global defined keeps a script that calls it from failing on a nil
// value.
int cancel_skill_ups(lua_State*) { return 0; }

}  // namespace skills_lua

Step install(lua_State* L) {
    // The last column is the flag set_skill_header reads from its upvalue, the only difference
    // between Collapse and Expand. The functions listed with -1 read no upvalue.
    static constexpr FlaggedGlobal globals[] = {
        {"GetNumSkillLines", &skills_lua::get_num_skill_lines, -1},
        {"GetSkillLineInfo", &skills_lua::get_skill_line_info, -1},
        {"CollapseSkillHeader", &skills_lua::set_skill_header, 1},
        {"ExpandSkillHeader", &skills_lua::set_skill_header, 0},
        {"SetSelectedSkill", &skills_lua::set_selected_skill, -1},
        {"GetSelectedSkill", &skills_lua::get_selected_skill, -1},
        {"GetAdjustedSkillPoints", &skills_lua::get_adjusted_skill_points, -1},
        {"AbandonSkill", &skills_lua::abandon_skill, -1},
        {"CancelSkillUps", &skills_lua::cancel_skill_ups, -1},
    };
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::skills

namespace quarnel_ui::script {

void UiScript::set_skills(skills::SkillsState state) {
    model::ModelMut model = model_mut();
    skills::SkillsPanel& panel = model->skills_panel;
    // Must run before state is moved away below. The member indices stay right afterwards because
    // moving the vector keeps its elements in order.
    std::vector<skills::SkillGroup> groups = skills::build_groups(state.skills);
    // Every new snapshot starts with all headers open, whereas the selection survives if its line
    // id is still present. Abandon requests already queued are left alone.
    panel.collapsed_skills.clear();
    if (panel.selected_skill) {
        const uint32_t selected = *panel.selected_skill;
        bool kept = false;
        for (const skills::SkillEntry& entry : state.skills) kept = kept || entry.skill_line_id == selected;
        if (!kept) panel.selected_skill.reset();
    }
    // The groups and the skills they index are replaced together; updating only one would leave
    // members pointing at the wrong entries.
    panel.groups = std::move(groups);
    model->skills = std::move(state);
}

// Taking the queue also empties it, so each request is handed out once.
std::vector<uint32_t> UiScript::take_skill_abandons() { return std::exchange(model_mut()->skills_panel->abandons, {}); }

}  // namespace quarnel_ui::script
