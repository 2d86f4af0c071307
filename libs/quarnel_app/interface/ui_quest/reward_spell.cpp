/*
 * Copies a spell's table data into the plain view struct the interface scripts read, with an empty
 * result meaning that the quest has no reward spell.
 */
#include "quarnel_app/interface/ui_quest/reward_spell.hpp"

#include "quarnel_app/session/ui_action/spells.hpp"

namespace quarnel_app::ui_quest {

namespace {
// The spell row's attribute bit of a trade skill's spell.
constexpr uint32_t kAttrTradeSpell = 0x20;
}  // namespace

std::optional<quarnel_ui::script::quest::QuestRewardSpell> reward_spell_view(uint32_t spell_id,
                                                                             const ui_action::Spells* spells) {
    if (spell_id == 0) return std::nullopt;
    quarnel_ui::script::quest::QuestRewardSpell view;
    view.spell_id = spell_id;
    // Without a table or a matching row, name, icon and tradeskill keep the struct's defaults.
    if (const auto* spell = spells ? spells->get(spell_id) : nullptr) {
        view.name = spell->name;
        view.icon = spell->icon;
        view.tradeskill = (spell->attributes & kAttrTradeSpell) != 0;
    }
    return view;
}

}  // namespace quarnel_app::ui_quest
