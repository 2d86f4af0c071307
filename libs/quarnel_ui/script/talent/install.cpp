// The talent functions answer from the pages the game side built last and never edit them; learns
// and wipe confirmations are queued unconditionally, since the game side validates them.
#include "quarnel_ui/script/talent/talent.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/counter.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/slot_args.hpp"
#include "quarnel_ui/script/talent/state.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script::talent {

namespace talent_detail {

// The talent that tab `tab` and talent `index` (both from 1) address; none out of range.
const TalentView* talent_at(const model::Model& model, uint32_t tab, uint32_t index) {
    // The result points into the stored pages, so it holds only until set_talents replaces them;
    // callers copy what they need.
    const std::vector<std::vector<TalentView>>& pages = model.talents->state.talents;
    // Zero is refused before the subtraction, because 0 - 1 wraps to 4294967295 in unsigned
    // arithmetic. With three pages, tab 3 reads pages[2] and tab 4 gives none.
    if (tab == 0 || tab > pages.size()) return nullptr;
    const std::vector<TalentView>& page = pages[tab - 1];
    if (index == 0 || index > page.size()) return nullptr;
    return &page[index - 1];
}

// Counts `tabs`, while the talent lookups are bounded by the separate `talents` list, so the game
// side has to keep the two the same length.
int get_num_talent_tabs(lua_State* L) {
    lua_pushinteger(L, lua_Integer(model::borrow(L)->talents->state.tabs.size()));
    return 1;
}

// Copies the tab under a short borrow and pushes after it ends: lua_pushlstring allocates, so it
// can start a garbage collection or raise an error, and neither should meet a borrowed model.
int get_talent_tab_info(lua_State* L) {
    const uint32_t tab = slot_args::u32(L, 1);
    std::optional<TalentTabView> view;
    {
        const model::ModelRef model = model::borrow(L);
        if (tab >= 1 && tab <= model->talents->state.tabs.size()) view = model->talents->state.tabs[tab - 1];
    }
    // An unknown tab gives a single nil, so a script that unpacks four results finds them all nil.
    if (!view) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, view->name.data(), view->name.size());
    lua_pushnil(L);  // tabs carry no icon
    // A double holds every uint32_t value exactly, so no count is rounded.
    lua_pushnumber(L, double(view->points_spent));
    lua_pushlstring(L, view->background.data(), view->background.size());
    return 4;
}

// The count stays 0 for tab 0 or a tab past the last page, so a script's loop from 1 to the count
// simply does not run.
int get_num_talents(lua_State* L) {
    const uint32_t tab = slot_args::u32(L, 1);
    size_t count = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (tab >= 1 && tab <= model->talents->state.talents.size()) count = model->talents->state.talents[tab - 1].size();
    }
    lua_pushinteger(L, lua_Integer(count));
    return 1;
}

// Returns name, icon, tier, column, rank, maximum rank, record flag and whether the prerequisites
// are met, in that order; scripts read them by position.
int get_talent_info(lua_State* L) {
    const uint32_t tab = slot_args::u32(L, 1);
    const uint32_t index = slot_args::u32(L, 2);
    std::optional<TalentView> view;
    if (const TalentView* found = talent_at(*model::borrow(L), tab, index)) view = *found;
    if (!view) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, view->name.data(), view->name.size());
    // A missing icon still takes its place as nil, otherwise the tier would slide into the second
    // result.
    if (view->icon)
        lua_pushlstring(L, view->icon->data(), view->icon->size());
    else
        lua_pushnil(L);
    lua_pushnumber(L, double(view->tier));
    lua_pushnumber(L, double(view->column));
    lua_pushnumber(L, double(view->rank));
    lua_pushnumber(L, double(view->max_rank));
    // Pushed as a number, not a boolean. Lua treats 0 as true, so a script has to compare the
    // value instead of testing it.
    lua_pushinteger(L, view->record_flag);
    lua_pushboolean(L, view->meets_prereq);
    return 8;
}

int get_talent_prereqs(lua_State* L) {
    const uint32_t tab = slot_args::u32(L, 1);
    const uint32_t index = slot_args::u32(L, 2);
    std::vector<TalentPrereq> prereqs;
    if (const TalentView* found = talent_at(*model::borrow(L), tab, index)) prereqs = found->prereqs;
    // Three results per prerequisite: a list too long for the stack is an error, not an overrun.
    if (prereqs.size() > size_t(LUAI_MAXCSTACK) / 3 || !lua_checkstack(L, int(prereqs.size() * 3)))
        object::raise(L, "GetTalentPrereqs: too many prerequisites (" + std::to_string(prereqs.size()) + ")");
    // The triples are laid flat: two prerequisites give six results, tier, column, met, tier,
    // column, met.
    for (const TalentPrereq& prereq : prereqs) {
        lua_pushnumber(L, double(prereq.tier));
        lua_pushnumber(L, double(prereq.column));
        lua_pushboolean(L, prereq.met);
    }
    // Zero results, not nil, both for a talent without prerequisites and for one that does not
    // exist.
    return int(prereqs.size() * 3);
}

// The pair is kept as passed, still 1-based and unchecked, until take_talent_learns collects it.
// Two calls for the same talent leave two entries, in call order.
int learn_talent(lua_State* L) {
    const uint32_t tab = slot_args::u32(L, 1);
    const uint32_t index = slot_args::u32(L, 2);
    model::borrow_mut(L)->talents->learns.emplace_back(tab, index);
    return 0;
}

int confirm_talent_wipe(lua_State* L) {
    // A confirmation carries no data, so a counter is enough; take_talent_wipe_confirms reads it
    // and sets it back to 0.
    counter::count_up(model::borrow_mut(L)->talents->wipe_confirms);
    return 0;
}

// No distance is measured here: the answer is the flag last stored by set_talent_master_pending,
// and reading it does not clear it.
int check_talent_master_dist(lua_State* L) {
    lua_pushboolean(L, model::borrow(L)->talents->master_pending);
    return 1;
}

// The unit is not looked at (the points are the player's), but it must be text.
int unit_character_points(lua_State* L) {
    // Numbers pass because Lua converts them to strings freely; a missing argument, nil, a table
    // or a boolean raises.
    const int type = lua_type(L, 1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        object::raise(L, "bad argument #1 (string expected, got " + std::string(binding_abi::value_type_name(L, 1)) + ")");
    uint32_t points = 0;
    uint32_t professions = 0;
    {
        // One borrow covers both reads, so the two numbers come from the same stored state.
        const model::ModelRef model = model::borrow(L);
        points = model->talents->state.talent_points;
        professions = model->talents->state.free_professions;
    }
    lua_pushnumber(L, double(points));
    lua_pushnumber(L, double(professions));
    return 2;
}

// SetTalent(tooltip, tab, talent): the talent's spell with its rank line, the next rank's text when
// its view is stored, the requirement lines and the learn line; out of range the tooltip stays.
int set_talent(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE)
        object::raise(L, "bad argument #1 (table expected, got " + std::string(binding_abi::value_type_name(L, 1)) + ")");
    // The tooltip itself is argument 1, so tab and talent are arguments 2 and 3 here.
    const uint32_t tab = slot_args::u32(L, 2);
    const uint32_t index = slot_args::u32(L, 3);
    std::optional<TalentView> view;
    std::optional<std::string> next_text;
    {
        // The view and the next rank's text are copied out, so the borrow is over before the
        // string lookup and the tooltip call, which both work through L.
        const model::ModelRef model = model::borrow(L);
        if (const TalentView* found = talent_at(*model, tab, index)) {
            view = *found;
            // Zero marks a talent with no next rank to show. A nonzero spell whose view is not
            // stored leaves the text empty-handed as none, and the tooltip is still built.
            if (found->next_spell != 0) {
                const auto& views = model->spell_tooltips->player_views;
                if (const auto next = views.find(found->next_spell); next != views.end())
                    next_text = next->second.description;
            }
        }
    }
    if (!view) return 0;
    std::optional<std::string> rank_line;
    // Without this global string the rank line stays none and the rest of the tooltip goes ahead.
    // For rank 2 of 5 the arguments are 2, then 5.
    if (const std::optional<std::string> rank_text = strings::global(L, "TOOLTIP_TALENT_RANK")) {
        const strings::Arg args[] = {strings::Arg::I(view->rank), strings::Arg::I(view->max_rank)};
        rank_line = strings::fill(*rank_text, args);
    }
    tooltip_spell::TalentLines lines;
    // Only `lines` is moved out of the view; its spell and flag fields are still read below.
    lines.requirements = std::move(view->lines);
    lines.rank_line = std::move(rank_line);
    lines.next_rank_text = std::move(next_text);
    lines.next_spell_id = view->next_spell;
    lines.exceptional = view->record_flag != 0;
    lines.learnable = view->learnable;
    // For an unlearned talent view->spell is the first rank's spell, so the tooltip has a spell to
    // show at rank 0 too.
    const Step shown = tooltip_spell::set_spell_with_talent(L, 1, view->spell, lines);
    if (!shown) object::raise(L, shown.error());
    return 0;
}

}  // namespace talent_detail

// SetTalent is absent from this list because it is a tooltip method, not a global;
// install_tooltip_method adds it.
Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"GetNumTalentTabs", &talent_detail::get_num_talent_tabs},
        {"GetTalentTabInfo", &talent_detail::get_talent_tab_info},
        {"GetNumTalents", &talent_detail::get_num_talents},
        {"GetTalentInfo", &talent_detail::get_talent_info},
        {"GetTalentPrereqs", &talent_detail::get_talent_prereqs},
        {"LearnTalent", &talent_detail::learn_talent},
        {"ConfirmTalentWipe", &talent_detail::confirm_talent_wipe},
        {"CheckTalentMasterDist", &talent_detail::check_talent_master_dist},
        {"UnitCharacterPoints", &talent_detail::unit_character_points},
    };
    return set_global_functions(L, functions);
}

// The method is stored by a called function, so that a failure comes back as the step's error
// rather than unwinding the caller.
int store_set_talent(lua_State* L) {
    lua_pushcfunction(L, &talent_detail::set_talent);
    lua_setfield(L, 1, "SetTalent");
    return 0;
}

// The table is passed as the only argument, so it is index 1 inside store_set_talent. `methods`
// must be an absolute index: the function is pushed first, and -1 would then name that function
// instead of the table.
Step install_tooltip_method(lua_State* L, int methods) {
    lua_pushcfunction(L, &store_set_talent);
    lua_pushvalue(L, methods);
    return pcall_step(L, 1);
}

}  // namespace quarnel_ui::script::talent

namespace quarnel_ui::script {

// Replaces the pages and point counts as a whole; queued learns, wipe confirmations and the master
// flag are kept.
void UiScript::set_talents(talent::TalentUiState state) { model_mut()->talents->state = std::move(state); }

// Taking the queue leaves it empty, so each request is handed over once.
std::vector<std::pair<uint32_t, uint32_t>> UiScript::take_talent_learns() {
    return std::exchange(model_mut()->talents->learns, {});
}

void UiScript::set_talent_master_pending(bool pending) { model_mut()->talents->master_pending = pending; }

uint32_t UiScript::take_talent_wipe_confirms() { return std::exchange(model_mut()->talents->wipe_confirms, 0); }

}  // namespace quarnel_ui::script
