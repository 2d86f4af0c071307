// The game side's operations on the spellbook: the two books, the casting and targeting flags,
// and the autocast toggles scripts asked for.
#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_spellbook(spellbook::SpellBookState book) { model_mut()->spellbook = std::move(book); }

void UiScript::set_pet_book(spellbook::PetBookState book) { model_mut()->pet_book = std::move(book); }

std::pair<std::vector<spellbook::SpellTabView>, std::vector<spellbook::SpellSlotView>> UiScript::spellbook() {
    const model::ModelMut model = model_mut();
    return {model->spellbook->tabs, model->spellbook->slots};
}

void UiScript::set_casting(bool casting) { model_mut()->casting = casting; }

void UiScript::set_spell_targeting(bool waiting) {
    model::ModelMut model = model_mut();
    model->spell_targeting = waiting;
    if (waiting) model->cursor_world->repair_cursor = false;
}

std::vector<uint32_t> UiScript::take_pet_spell_autocasts() { return std::exchange(model_mut()->pet_autocast_toggles, {}); }

}  // namespace quarnel_ui::script
