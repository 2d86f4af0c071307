// The host's spell tooltip operations for the game side: storing views and reading the subjects
// and asks.
#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

// Forwards the game side's spell tooltip calls to the tooltip_spell functions, with a flag or a
// separate function choosing between player and pet spells. Views go in through one shared store
// helper, while subjects and asks come back as lists of spell ids.
void UiScript::set_spell_tooltip(uint32_t spell_id, tooltip_spell::SpellTooltipView view) {
    store_spell_view(false, spell_id, std::move(view));
}

void UiScript::set_pet_spell_tooltip(uint32_t spell_id, tooltip_spell::SpellTooltipView view) {
    store_spell_view(true, spell_id, std::move(view));
}

void UiScript::store_spell_view(bool pet_book, uint32_t spell_id, tooltip_spell::SpellTooltipView view) {
    // The range expression is evaluated once, so the view is moved once, and each error it returns
    // is handed to push_error.
    for (const LuaError& error : tooltip_spell::store_spell_view(lua(), pet_book, spell_id, std::move(view)))
        push_error(error);
}

std::vector<uint32_t> UiScript::spell_tooltip_subjects() {
    return tooltip_spell::spell_tooltip_subjects(*model::host_borrow(lua()));
}

std::vector<uint32_t> UiScript::pet_spell_tooltip_subjects() {
    return tooltip_spell::pet_spell_tooltip_subjects(*model::host_borrow(lua()));
}

// Taking asks goes through the mutable model, whereas the subject lists are read through
// host_borrow.
std::vector<uint32_t> UiScript::take_spell_tooltip_asks() {
    return tooltip_spell::take_spell_tooltip_asks(*model_mut(), false);
}

std::vector<uint32_t> UiScript::take_pet_spell_tooltip_asks() {
    return tooltip_spell::take_spell_tooltip_asks(*model_mut(), true);
}

}  // namespace quarnel_ui::script
