// The trade-skill functions that read rows and recipes, and the verbs on the rows (select, collapse,
// queue a recipe, close); the filter functions are in filters.cpp. Each function reads its
// arguments first and then borrows the model for its own duration; no Lua code runs meanwhile.
#include "quarnel_ui/script/tradeskill/api.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/core/fatal.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tradeskill/filters.hpp"
#include "quarnel_ui/script/tradeskill/recipe_lua.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"

namespace quarnel_ui::script::tradeskill::api {

namespace api_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;
using recipe_lua::index_arg;
using view::Row;

constexpr std::string_view kItemLinkUsage = "Usage: GetTradeSkillItemLink(index)";
constexpr std::string_view kReagentLinkUsage = "Usage: GetTradeReagentSkillItemLink(index, reagentIndex)";

// The length is passed along because a string_view need not end in a zero byte.
void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// Pushes three values in both cases, so a script can unpack name, rank and maximum without first
// checking whether a trade skill is open.
int get_trade_skill_line(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    if (!model->trade_skill) {
        push_text(L, "UNKNOWN");
        push_integer(L, 0);
        push_integer(L, 0);
        return 3;
    }
    push_text(L, model->trade_skill->name);
    push_integer(L, model->trade_skill->rank);
    push_integer(L, model->trade_skill->max_rank);
    return 3;
}

int get_num_trade_skills(lua_State* L) {
    // The temporary borrow lives until the end of this statement, so the model is released again
    // before the count is pushed.
    const size_t count = view::num_rows(*model::borrow(L));
    push_integer(L, int64_t(count));
    return 1;
}

// Returns no value at all, rather than nil, when the row is below 1 or has no recipe, when the
// recipe's product id is 0, or when no link comes back for the product.
int get_trade_skill_item_link(lua_State* L) {
    const int32_t row = recipe_lua::link_index_arg(L, 1, kItemLinkUsage);
    // The row is signed here; without this check a negative one would become a huge unsigned index
    // in the cast below.
    if (row < 1) return 0;
    // Declared outside the block so that the text outlives the borrow, which ends before anything
    // is pushed.
    std::optional<std::string> link;
    {
        const model::ModelRef model = model::borrow(L);
        const TradeSkillRecipe* recipe = view::recipe_at(*model, uint64_t(row));
        if (recipe && recipe->product_id != 0) link = item_stats::template_link(*model, recipe->product_id);
    }
    if (!link) return 0;
    push_text(L, *link);
    return 1;
}

int get_trade_skill_reagent_item_link(lua_State* L) {
    const int32_t row = recipe_lua::link_index_arg(L, 1, kReagentLinkUsage);
    const int32_t reagent = recipe_lua::link_index_arg(L, 2, kReagentLinkUsage);
    std::optional<std::string> link;
    // Both arguments have been read by now, so a bad second argument raises an error even when the
    // row is 0. From here on a failed check just leaves the link empty, and one result is still
    // pushed, unlike in get_trade_skill_item_link.
    if (row >= 1 && reagent >= 1) {
        const model::ModelRef model = model::borrow(L);
        const TradeSkillRecipe* recipe = view::recipe_at(*model, uint64_t(row));
        // Reagents count from 1: with three of them, 3 reads element 2 and 4 leaves the link
        // empty. The lower bound was checked above, so the subtraction cannot wrap.
        if (recipe && size_t(reagent) <= recipe->reagents.size())
            link = item_stats::template_link(*model, recipe->reagents[size_t(reagent) - 1].item_id);
    }
    push_optional_text(L, link);
    return 1;
}

// The shape of the answer tells the kind of row. A header gives its name, the word "header", 0 and
// whether it is expanded; a recipe gives its name, difficulty word, available count and nil; an
// index without a row gives a single nil.
int get_trade_skill_info(lua_State* L) {
    const uint64_t index = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    // Kept in a local because `row` points into this list and is still read further down.
    const std::vector<Row> visible = view::rows(*model);
    const Row* row = view::row_at(visible, index);
    if (!row) {
        lua_pushnil(L);
        return 1;
    }
    if (const Row::Header* header = row->header()) {
        push_text(L, header->name);
        push_text(L, "header");
        push_integer(L, 0);
        // The model stores which headers are collapsed, while the script is told whether this one
        // is expanded, hence the negation.
        push_flag(L, !model->trade_skill_collapsed.contains(header->key()));
        return 4;
    }
    if (!model->trade_skill) engine::fatal("rows() only yields Entry rows when trade_skill is Some");
    // The entry holds a 0-based position in the snapshot's recipes, not a visible row number. It
    // fits because the rows were built from this same snapshot under the borrow that is still
    // held.
    const TradeSkillRecipe& recipe = model->trade_skill->recipes[row->entry()->recipe_index];
    push_text(L, recipe.name);
    push_text(L, difficulty_word(recipe.difficulty));
    push_integer(L, recipe.num_available);
    lua_pushnil(L);
    return 4;
}

int get_first_trade_skill(lua_State* L) {
    const uint32_t first = view::first_recipe_index(*model::borrow(L));
    push_integer(L, first);
    return 1;
}

// The names come in build_groups order, the order the sub-class filter functions count in, so the
// first name belongs to filter index 1.
int get_trade_skill_sub_classes(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    if (!model->trade_skill) return 0;
    const std::vector<view::TradeSkillGroup> groups = view::build_groups(model->trade_skill->recipes);
    // Lua promises a C function only 20 free stack slots, so room for one value per group must be
    // secured before the loop pushes.
    recipe_lua::reserve_results(L, groups.size());
    for (const view::TradeSkillGroup& group : groups) push_text(L, group.name);
    return int(groups.size());
}

// ExpandTradeSkillSubClass (upvalue false) and CollapseTradeSkillSubClass (true). The flag is set
// even when nothing changed, so the game side always redraws.
int set_sub_class_collapsed(lua_State* L) {
    const bool collapse = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const uint64_t index = index_arg(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    view::set_collapsed(*model, index, collapse);
    model->trade_skill_touched = true;
    return 0;
}

int get_trade_skill_icon(lua_State* L) {
    const uint64_t row = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const TradeSkillRecipe* recipe = view::recipe_at(*model, row);
    push_optional_text(L, recipe ? recipe->icon : std::nullopt);
    return 1;
}

int get_trade_skill_num_made(lua_State* L) {
    const uint64_t row = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const TradeSkillRecipe* recipe = view::recipe_at(*model, row);
    push_integer(L, recipe ? recipe->min_made : 0);
    push_integer(L, recipe ? recipe->max_made : 0);
    return 2;
}

int get_trade_skill_cooldown(lua_State* L) {
    const uint64_t row = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const TradeSkillRecipe* recipe = view::recipe_at(*model, row);
    // Tests whether a cooldown is present, not its value: a stored 0 is pushed as the number 0,
    // while a missing cooldown or recipe gives nil.
    if (recipe && recipe->cooldown)
        lua_pushnumber(L, lua_Number(*recipe->cooldown));
    else
        lua_pushnil(L);
    return 1;
}

int get_trade_skill_num_reagents(lua_State* L) {
    const uint64_t row = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const TradeSkillRecipe* recipe = view::recipe_at(*model, row);
    // A row without a recipe counts 0 reagents, so a script's loop from 1 to the count does
    // nothing.
    push_integer(L, recipe ? int64_t(recipe->reagents.size()) : 0);
    return 1;
}

int get_trade_skill_reagent_info(lua_State* L) {
    const uint64_t row = index_arg(L, 1);
    const uint64_t reagent = index_arg(L, 2);
    const model::ModelRef model = model::borrow(L);
    const TradeSkillRecipe* recipe = view::recipe_at(*model, row);
    // The same single nil that push_reagent_info gives for a reagent outside the list, so a script
    // needs one test for both cases.
    if (!recipe) {
        lua_pushnil(L);
        return 1;
    }
    return recipe_lua::push_reagent_info(L, recipe->reagents, reagent);
}

int get_trade_skill_tools(lua_State* L) {
    const uint64_t row = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const TradeSkillRecipe* recipe = view::recipe_at(*model, row);
    return recipe ? recipe_lua::push_tools(L, recipe->tools) : 0;
}

int get_tradeskill_repeat_count(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    push_integer(L, model->trade_skill ? model->trade_skill->repeat_count : 0);
    return 1;
}

int select_trade_skill(lua_State* L) {
    const uint32_t row = recipe_lua::index_u32_arg(L, 1);
    view::select(*model::borrow_mut(L), row);
    return 0;
}

int get_trade_skill_selection_index(lua_State* L) {
    // Asks the view on each call instead of reading trade_skill_selection, which set_trade_skill
    // stores as a 1-based position in the snapshot's recipes.
    const uint32_t selected = view::selected_visible_index(*model::borrow(L));
    push_integer(L, selected);
    return 1;
}

// Makes nothing itself: it appends a request that waits until the game side empties the queue with
// take_trade_skill_dos. A row without a recipe is ignored without an error.
int do_trade_skill(lua_State* L) {
    const uint64_t row = index_arg(L, 1);
    const std::optional<int64_t> repeat = recipe_lua::optional_whole_arg(L, 2);
    const model::ModelMut model = model::borrow_mut(L);
    const TradeSkillRecipe* recipe = view::recipe_at(*model, row);
    if (!recipe) return 0;
    // The request names the spell and not the row, so it keeps its meaning if rows are collapsed
    // or filtered before the queue is taken.
    const TradeSkillDo queued{recipe->spell_id, repeat_count(repeat, recipe->num_available)};
    model->trade_skill_dos.push_back(queued);
    return 0;
}

int close_trade_skill(lua_State* L) {
    // The flag stays set until take_trade_skill_close reads and clears it, so several calls in
    // between count as one request. The snapshot is left in place here.
    model::borrow_mut(L)->trade_skill_close = true;
    return 0;
}

}  // namespace api_detail

uint32_t repeat_count(std::optional<int64_t> repeat, uint32_t num_available) {
    if (!repeat) return 1;
    // A repeat beyond the 32-bit range stands for "as many as possible", not for its low bits.
    const uint32_t wanted = *repeat < 2 ? 1u : uint32_t(std::min<int64_t>(*repeat, std::numeric_limits<uint32_t>::max()));
    // The inner maximum lets one attempt through when nothing is available. A repeat of 5 gives 3
    // with 3 available and 1 with 0 available; a repeat of -4 has already become 1.
    return std::min(wanted, std::max(num_available, 1u));
}

Step install(lua_State* L) {
    using namespace api_detail;
    // The third value is what set_sub_class_collapsed reads as its upvalue, 0 to expand and 1 to
    // collapse; the functions listed with -1 read no upvalue. Keep the array size equal to the
    // number of rows, since a larger size would compile and leave empty entries at the end.
    static constexpr std::array<FlaggedGlobal, 25> globals{{
        {"GetTradeSkillLine", &get_trade_skill_line, -1},
        {"GetNumTradeSkills", &get_num_trade_skills, -1},
        {"GetTradeSkillItemLink", &get_trade_skill_item_link, -1},
        {"GetTradeSkillReagentItemLink", &get_trade_skill_reagent_item_link, -1},
        {"GetTradeSkillInfo", &get_trade_skill_info, -1},
        {"GetFirstTradeSkill", &get_first_trade_skill, -1},
        {"GetTradeSkillSubClasses", &get_trade_skill_sub_classes, -1},
        {"ExpandTradeSkillSubClass", &set_sub_class_collapsed, 0},
        {"CollapseTradeSkillSubClass", &set_sub_class_collapsed, 1},
        {"GetTradeSkillIcon", &get_trade_skill_icon, -1},
        {"GetTradeSkillNumMade", &get_trade_skill_num_made, -1},
        {"GetTradeSkillCooldown", &get_trade_skill_cooldown, -1},
        {"GetTradeSkillNumReagents", &get_trade_skill_num_reagents, -1},
        {"GetTradeSkillReagentInfo", &get_trade_skill_reagent_info, -1},
        {"GetTradeSkillTools", &get_trade_skill_tools, -1},
        {"GetTradeskillRepeatCount", &get_tradeskill_repeat_count, -1},
        {"SelectTradeSkill", &select_trade_skill, -1},
        {"GetTradeSkillSelectionIndex", &get_trade_skill_selection_index, -1},
        {"DoTradeSkill", &do_trade_skill, -1},
        {"CloseTradeSkill", &close_trade_skill, -1},
        {"GetTradeSkillSubClassFilter", &filters::get_sub_class_filter, -1},
        {"SetTradeSkillSubClassFilter", &filters::set_sub_class_filter, -1},
        {"GetTradeSkillInvSlots", &filters::get_inv_slots, -1},
        {"GetTradeSkillInvSlotFilter", &filters::get_inv_slot_filter, -1},
        {"SetTradeSkillInvSlotFilter", &filters::set_inv_slot_filter, -1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::tradeskill::api
