// What the item renderer copies out of the model before its first line: one borrow, released
// before any line is appended (each append borrows the model again).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/script/tooltip_item/render_lines.hpp"

namespace quarnel_ui::script::tooltip_item::render::detail {

namespace {

// Whether a slot of the player's spellbook holds the spell.
bool render_spellbook_holds(const model::Model& model, uint32_t spell_id) {
    const std::vector<spellbook::SpellSlotView>& slots = model.spellbook->slots;
    return std::ranges::find(slots, spell_id, &spellbook::SpellSlotView::spell_id) != slots.end();
}

// The item ids in the player's equipment slots 0-23 (ammunition, the worn slots, the bag slots).
std::unordered_set<uint32_t> render_worn_items(const model::Model& model) {
    std::unordered_set<uint32_t> worn;
    for (const std::optional<char_stats::InvSlotView>& slot : model.char_stats->equipment)
        if (slot && slot->item_id != 0) worn.insert(slot->item_id);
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
