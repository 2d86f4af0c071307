// The craft window's functions: the readers answer from the stored, sorted crafts by their 1-based
// position; the verbs set the selection or leave a request or the close flag for the game side.
// Unlike the trade-skill list there are no headers and no filters, so the two header verbs do
// nothing.
#include "quarnel_ui/script/craft/craft.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <fmt/core.h>
#include <lua.hpp>

#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tradeskill/recipe_lua.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"

namespace quarnel_ui::script::craft {

namespace craft_detail {

using char_stats::args::push_integer;
using char_stats::args::push_optional_text;
using tradeskill::recipe_lua::index_arg;

constexpr std::string_view kItemLinkUsage = "Usage: GetCraftItemLink(index)";
constexpr std::string_view kReagentLinkUsage = "Usage: GetCraftReagentItemLink(index, reagentIndex)";
// The craft type whose crafts are enchants and have links.
constexpr uint32_t kEnchantCraftType = 3;
// The craft type that orders crafts of one name by their rank key.
constexpr uint32_t kRankedCraftType = 1;

// Passes the length explicitly, as a string_view need not end in a zero byte.
void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// The craft at a 1-based position of the stored list; none for 0, past the end or no window.
const CraftRecipe* craft_at(const model::Model& model, uint64_t index) {
    // Zero is rejected before the subtraction below, which would otherwise wrap. With three
    // crafts, index 3 gives element 2 and index 4 gives null. A non-null result also proves that
    // model.craft is set, which callers rely on. The pointer is good only while the stored list
    // stays unchanged.
    if (!model.craft || index == 0 || index > model.craft->recipes.size()) return nullptr;
    return &model.craft->recipes[size_t(index - 1)];
}

int get_craft_name(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    // Without a window the name is the word UNKNOWN, whereas GetCraftDisplaySkillLine answers nil.
    push_text(L, model->craft ? std::string_view(model->craft->name) : std::string_view("UNKNOWN"));
    return 1;
}

// Always returns three values, nil, 0 and 0 when no window is stored, so callers can unpack them
// without checking.
int get_craft_display_skill_line(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    if (model->craft)
        push_text(L, model->craft->name);
    else
        lua_pushnil(L);
    push_integer(L, model->craft ? model->craft->rank : 0);
    push_integer(L, model->craft ? model->craft->max_rank : 0);
    return 3;
}

int get_num_crafts(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    push_integer(L, model->craft ? int64_t(model->craft->recipes.size()) : 0);
    return 1;
}

int get_craft_item_link(lua_State* L) {
    const int32_t index = tradeskill::recipe_lua::link_index_arg(L, 1, kItemLinkUsage);
    // Returns no value at all rather than nil, as do an index past the end and a craft that is not
    // an enchant.
    if (index < 1) return 0;
    // Declared outside the block so that the text outlives the model borrow, which ends before the
    // string is pushed.
    std::optional<std::string> link;
    {
        const model::ModelRef model = model::borrow(L);
        const CraftRecipe* recipe = craft_at(*model, uint64_t(index));
        // The craft type belongs to the whole window, so either all of its crafts have links or
        // none do. A craft named Glow with spell id 100 gives |cffffffff|Henchant:100|h[Glow]|h|r.
        if (recipe && model->craft->craft_type == kEnchantCraftType)
            link = fmt::format("|cffffffff|Henchant:{}|h[{}]|h|r", recipe->spell_id, recipe->name);
    }
    if (!link) return 0;
    push_text(L, *link);
    return 1;
}

int get_craft_reagent_item_link(lua_State* L) {
    const int32_t index = tradeskill::recipe_lua::link_index_arg(L, 1, kReagentLinkUsage);
    // Both arguments are read before either is range-checked, so a malformed second one is noticed
    // even when the first is 0.
    const int32_t reagent = tradeskill::recipe_lua::link_index_arg(L, 2, kReagentLinkUsage);
    std::optional<std::string> link;
    // Both must be at least 1 before the casts to unsigned types and the subtraction below.
    if (index >= 1 && reagent >= 1) {
        const model::ModelRef model = model::borrow(L);
        const CraftRecipe* recipe = craft_at(*model, uint64_t(index));
        // With two reagents, number 2 reads element 1 and number 3 leaves the link empty.
        if (recipe && size_t(reagent) <= recipe->reagents.size())
            link = item_stats::template_link(*model, recipe->reagents[size_t(reagent) - 1].item_id);
    }
    // Unlike GetCraftItemLink, this returns one value in every case, also when there is no link.
    push_optional_text(L, link);
    return 1;
}

int get_craft_info(lua_State* L) {
    const uint64_t index = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const CraftRecipe* recipe = craft_at(*model, index);
    // A missing craft gives a single nil, not seven values.
    if (!recipe) {
        lua_pushnil(L);
        return 1;
    }
    push_text(L, recipe->name);
    push_text(L, recipe->subtext);
    push_text(L, tradeskill::difficulty_word(recipe->difficulty));
    push_integer(L, recipe->num_available);
    // The last three results are the same for every craft: nil, 0 and 0. They keep the result
    // count at seven, so dropping one would shift what scripts unpack.
    lua_pushnil(L);
    push_integer(L, 0);
    push_integer(L, 0);
    return 7;
}

int get_craft_icon(lua_State* L) {
    const uint64_t index = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const CraftRecipe* recipe = craft_at(*model, index);
    // A missing craft and a craft without an icon give the same answer, so scripts cannot tell
    // them apart here.
    push_optional_text(L, recipe ? recipe->icon : std::nullopt);
    return 1;
}

int get_craft_description(lua_State* L) {
    const uint64_t index = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const CraftRecipe* recipe = craft_at(*model, index);
    push_optional_text(L, recipe ? recipe->description : std::nullopt);
    return 1;
}

int get_craft_num_reagents(lua_State* L) {
    const uint64_t index = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const CraftRecipe* recipe = craft_at(*model, index);
    // A missing craft counts as having no reagents, so a script's loop over them simply does not
    // run.
    push_integer(L, recipe ? int64_t(recipe->reagents.size()) : 0);
    return 1;
}

int get_craft_reagent_info(lua_State* L) {
    const uint64_t index = index_arg(L, 1);
    const uint64_t reagent = index_arg(L, 2);
    const model::ModelRef model = model::borrow(L);
    const CraftRecipe* recipe = craft_at(*model, index);
    if (!recipe) {
        lua_pushnil(L);
        return 1;
    }
    // Only the craft index has been checked so far; the reagent number is passed on unchecked
    // together with the list.
    return tradeskill::recipe_lua::push_reagent_info(L, recipe->reagents, reagent);
}

int get_craft_spell_focus(lua_State* L) {
    const uint64_t index = index_arg(L, 1);
    const model::ModelRef model = model::borrow(L);
    const CraftRecipe* recipe = craft_at(*model, index);
    // The number of results depends on the tools pushed, and a missing craft returns none.
    return recipe ? tradeskill::recipe_lua::push_tools(L, recipe->tools) : 0;
}

// The answer is the same for every craft, so the argument is not read and no window is needed.
int get_craft_button_token(lua_State* L) {
    push_text(L, "CREATE");
    return 1;
}

int select_craft(lua_State* L) {
    const uint32_t index = tradeskill::recipe_lua::index_u32_arg(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    // An index outside the list clears the selection instead of keeping the former one.
    model->craft_selection = craft_at(*model, index) ? index : 0;
    return 0;
}

int get_craft_selection_index(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    // Checked again on reading, so a stored position that no longer matches a craft is reported as
    // 0.
    push_integer(L, craft_at(*model, model->craft_selection) ? model->craft_selection : 0);
    return 1;
}

int do_craft(lua_State* L) {
    const uint64_t index = index_arg(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    if (const CraftRecipe* recipe = craft_at(*model, index)) {
        // The spell id is queued rather than the position, because set_craft may store a re-sorted
        // list before the request is taken, and a position could then mean another craft.
        const uint32_t spell = recipe->spell_id;
        model->craft_dos.push_back(spell);
    }
    return 0;
}

int close_craft(lua_State* L) {
    // A flag, not a counter: several calls before the game side takes it amount to one close
    // request.
    model::borrow_mut(L)->craft_close = true;
    return 0;
}

// ExpandCraftSkillLine and CollapseCraftSkillLine: the craft list has no headers.
int no_headers(lua_State*) { return 0; }

}  // namespace craft_detail

// Each key decides only when all earlier ones are equal. For craft type 1, two crafts of the same
// difficulty and name with rank keys 1 and 2 stay in rank order whatever their spell ids; for
// other types the spell id decides at once.
void recipe_order(std::vector<CraftRecipe>& recipes, uint32_t craft_type) {
    const bool ranked = craft_type == craft_detail::kRankedCraftType;
    std::ranges::stable_sort(recipes, [ranked](const CraftRecipe& a, const CraftRecipe& b) {
        if (a.difficulty != b.difficulty) return a.difficulty < b.difficulty;
        // The name comparison is three-way, so one call settles both whether the names differ and
        // which comes first.
        if (const std::strong_ordering c = tradeskill::view::collate(a.name, b.name); c != 0) return c < 0;
        if (ranked && a.rank_key != b.rank_key) return a.rank_key < b.rank_key;
        return a.spell_id < b.spell_id;
    });
}

uint32_t carry_selection(uint32_t selection, const CraftState* before, const CraftState& now) {
    // Also guards the subtraction and the element access below against a position that does not
    // fit the old list.
    if (selection == 0 || !before || selection > before->recipes.size()) return 0;
    // Positions shift when the list is sorted again, so the spell id identifies the craft across
    // snapshots. If selection 2 was spell 50 and that spell is now element 4, the result is 5.
    const uint32_t spell = before->recipes[selection - 1].spell_id;
    // Should a spell id occur twice, the first match in the new order is selected.
    const auto found = std::ranges::find(now.recipes, spell, &CraftRecipe::spell_id);
    return found == now.recipes.end() ? 0 : uint32_t(found - now.recipes.begin()) + 1;
}

Step install(lua_State* L) {
    using namespace craft_detail;
    // Seventeen entries, as the eighteenth global is made below as an alias of the last one.
    static constexpr std::array<GlobalFunction, 17> functions{{
        {"GetCraftName", &get_craft_name},
        {"GetCraftDisplaySkillLine", &get_craft_display_skill_line},
        {"GetNumCrafts", &get_num_crafts},
        {"GetCraftItemLink", &get_craft_item_link},
        {"GetCraftReagentItemLink", &get_craft_reagent_item_link},
        {"GetCraftInfo", &get_craft_info},
        {"GetCraftIcon", &get_craft_icon},
        {"GetCraftDescription", &get_craft_description},
        {"GetCraftNumReagents", &get_craft_num_reagents},
        {"GetCraftReagentInfo", &get_craft_reagent_info},
        {"GetCraftSpellFocus", &get_craft_spell_focus},
        {"GetCraftButtonToken", &get_craft_button_token},
        {"SelectCraft", &select_craft},
        {"GetCraftSelectionIndex", &get_craft_selection_index},
        {"DoCraft", &do_craft},
        {"CloseCraft", &close_craft},
        {"ExpandCraftSkillLine", &no_headers},
    }};
    // A failure here returns before the alias is made, which needs ExpandCraftSkillLine to exist.
    if (Step step = set_global_functions(L, functions); !step) return step;
    // The collapse verb is the very same function value as the expand verb.
    return protect(L, [](lua_State* state) {
        // Pushes the function that setglobal then pops, so the stack ends as it began and both
        // names compare equal in Lua.
        lua_getglobal(state, "ExpandCraftSkillLine");
        lua_setglobal(state, "CollapseCraftSkillLine");
    });
}

}  // namespace quarnel_ui::script::craft
