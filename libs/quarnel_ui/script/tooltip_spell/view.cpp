// The spell tooltip stores: views per book, the asks for missing ones, the subject lists the game
// side prepares views from, and the arrival of a view, which refills the tooltips waiting for it.
#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"

namespace quarnel_ui::script::tooltip_spell {

namespace view_detail {

// The only mapping from the book flag to its map of views. The same spell id can have a different
// view in each book, so the flag has to travel with the id everywhere.
std::unordered_map<uint32_t, SpellTooltipView>& book_views(SpellTooltipState& state, bool pet_book) {
    return pet_book ? state.pet_views : state.player_views;
}

std::unordered_set<uint32_t>& book_asks(SpellTooltipState& state, bool pet_book) {
    return pet_book ? state.pet_asks : state.player_asks;
}

// Lets the subject lists pass ids on unchecked. Repeats stay in, so an aura carried by three units
// gives its id three times.
void push_spell_id(std::vector<uint32_t>& out, uint32_t id) {
    if (id != 0) out.push_back(id);
}

}  // namespace view_detail

std::optional<SpellTooltipView> spell_view_of(model::Model& model, uint32_t spell_id, bool pet_book) {
    SpellTooltipState& state = model.spell_tooltips;
    // Returns a copy, so the result stays valid after the model changes or its borrow ends.
    const auto& views = view_detail::book_views(state, pet_book);
    if (const auto found = views.find(spell_id); found != views.end()) return found->second;
    // The set folds repeated misses of one id into a single ask. Id 0 means no spell and would be
    // an ask nobody could answer.
    if (spell_id != 0) view_detail::book_asks(state, pet_book).insert(spell_id);
    return std::nullopt;
}

std::optional<SpellTooltipView> spell_view_of(lua_State* L, uint32_t spell_id, bool pet_book) {
    // The borrow ends with this call, which leaves the caller free to append lines and run Lua
    // with the copy.
    const model::ModelMut model = model::borrow_mut(L);
    return spell_view_of(*model, spell_id, pet_book);
}

std::vector<LuaError> store_spell_view(lua_State* L, bool pet_book, uint32_t spell_id, SpellTooltipView view) {
    // Frames are gathered first and refilled later, because answer_wait erases from the waits and
    // would invalidate a loop over them.
    std::vector<FrameHandle> waiting;
    {
        const model::ModelMut model = model::borrow_mut(L);
        SpellTooltipState& state = model->spell_tooltips;
        view_detail::book_asks(state, pet_book).erase(spell_id);
        // The view must be stored before the refills: fill_spell looks it up again and would
        // otherwise miss, ask once more and leave a new wait.
        view_detail::book_views(state, pet_book).insert_or_assign(spell_id, std::move(view));
        // Id and book must both match. A player view for spell 100 leaves a tooltip waiting for
        // the pet book's spell 100 alone.
        for (const auto& [frame, wait] : state.waits)
            if (wait.spell_id == spell_id && wait.pet_book == pet_book) waiting.push_back(frame);
    }
    // Each refill borrows the model again and may run Lua; a raised Lua error ends only its own.
    std::vector<LuaError> errors;
    // Lua run by one refill can change or drop the wait of a later frame in this list. That is
    // harmless, since answer_wait looks each wait up again.
    for (const FrameHandle frame : waiting) {
        Step answered;
        // Two kinds of failure are told apart: `ran` carries an error raised through Lua,
        // `answered` one returned as a Step. A frame adds at most one error, and the loop goes on
        // either way.
        const Step ran = protect(L, [&](lua_State* state) { answered = answer_wait(state, frame, spell_id, pet_book); });
        if (!ran)
            errors.push_back(ran.error());
        else if (!answered)
            errors.push_back(answered.error());
    }
    return errors;
}

std::vector<uint32_t> spell_tooltip_subjects(const model::Model& model) {
    std::vector<uint32_t> out;
    if (model.quest && model.quest->reward_spell) view_detail::push_spell_id(out, model.quest->reward_spell->spell_id);
    for (const quest::QuestLogEntryView& entry : model.quest_log->entries)
        if (entry.detail && entry.detail->reward_spell)
            view_detail::push_spell_id(out, entry.detail->reward_spell->spell_id);
    // A recipe's product_id counts as a spell id only when product_is_spell is set; other recipes
    // are passed over.
    if (model.craft)
        for (const craft::CraftRecipe& recipe : model.craft->recipes)
            if (recipe.product_is_spell) view_detail::push_spell_id(out, recipe.product_id);
    for (const aura::AuraState& aura : model.player_auras) view_detail::push_spell_id(out, aura.spell_id);
    for (const auto& [guid, auras] : model.unit_auras)
        for (const aura::AuraState& aura : auras) view_detail::push_spell_id(out, aura.spell_id);
    if (model.tracking) view_detail::push_spell_id(out, model.tracking->spell_id);
    return out;
}

std::vector<uint32_t> pet_spell_tooltip_subjects(const model::Model& model) {
    std::vector<uint32_t> out;
    // A token slot is skipped even if it carries a spell, and an empty slot has no spell to read.
    for (const pet::StoredPetAction& action : model.pet_bar->actions)
        if (!action.view.is_token && action.view.spell) view_detail::push_spell_id(out, *action.view.spell);
    for (const spellbook::SpellSlotView& slot : model.pet_book->slots) view_detail::push_spell_id(out, slot.spell_id);
    return out;
}

std::vector<uint32_t> take_spell_tooltip_asks(model::Model& model, bool pet_book) {
    // Swapping in an empty set hands each ask out once. Misses of 5, 5 and 7 give 5 and 7 in some
    // order, a second call gives nothing, and a later miss of 5 enters it again.
    std::unordered_set<uint32_t> asks = std::exchange(view_detail::book_asks(model.spell_tooltips, pet_book), {});
    return {asks.begin(), asks.end()};
}

}  // namespace quarnel_ui::script::tooltip_spell
