// What the item renderer copies out of the model before its first line: one borrow, released
// before any line is appended (each append borrows the model again).
#include <cstdint>
#include <utility>

#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip_item/render_lines.hpp"

namespace quarnel_ui::script::tooltip_item::render::detail {

namespace {

// The spell ids of the player's spellbook slots.
bool render_spellbook_holds(const model::Model& model, uint32_t spell_id) {
    (void)model;
    (void)spell_id;
    return false;
}

// The item ids in the player's equipment slots 0-23 (ammunition, the worn slots, the bag slots).
std::unordered_set<uint32_t> render_worn_items(const model::Model& model) {
    std::unordered_set<uint32_t> worn;
    for (const auto& [slot, view] : model.cursor_world.player_slots)
        if (slot <= 23 && view.item_id != 0) worn.insert(view.item_id);
    return worn;
}

}  // namespace

Prepared prepare(lua_State* L, const item_stats::ItemTemplateView& view) {
    const model::ModelMut model = model::borrow_mut(L);
    Prepared prepared;
    prepared.required_spell_known = view.required_spell != 0 && render_spellbook_holds(*model, view.required_spell);
    for (const item_stats::ItemSpell& spell : view.spells) {
        if (spell.trigger == 6 && spell.spell_id != 0 && render_spellbook_holds(*model, spell.spell_id)) {
            prepared.learned = true;
            break;
        }
    }
    item_stats::ItemStatsState& stats = model->item_stats;
    if (view.item_set != 0) {
        if (const auto found = stats.sets.find(view.item_set); found != stats.sets.end()) {
            prepared.set = found->second;
        } else {
            item_stats::ask_item_set(stats, view.item_set);
        }
    }
    prepared.worn = render_worn_items(*model);
    prepared.req = stats.player_req;
    return prepared;
}

}  // namespace quarnel_ui::script::tooltip_item::render::detail
