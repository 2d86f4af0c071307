// Whether the player may use an item: its template's requirements against the player's level,
// class, race, proficiencies, skills, spellbook, honour rank and standings.
#include <algorithm>
#include <cstdint>

#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_ui::script::item_stats {

namespace usable_detail {

// Whether a slot of the player's spellbook holds the spell.
bool player_knows_spell(const model::Model& model, uint32_t spell_id) {
    return std::any_of(model.spellbook->slots.begin(), model.spellbook->slots.end(),
                       [spell_id](const spellbook::SpellSlotView& slot) { return slot.spell_id == spell_id; });
}

// The class and race bits: bit (id - 1), the number taken as a byte and then modulo 32.
bool has_bit(uint32_t mask, uint32_t id) { return (mask >> ((uint32_t(uint8_t(id - 1))) % 32)) & 1; }

}  // namespace usable_detail

bool item_usable_by_id(const model::Model& model, uint32_t item_id) {
    if (item_id == 0) return true;
    const ItemStatsState& state = model.item_stats;
    const auto found = state.templates.find(item_id);
    if (found == state.templates.end()) return true;
    const ItemTemplateView& item = found->second;
    const PlayerReqState& player = state.player_req;
    if (player.level == 0) return true;
    if (item.required_level > player.level) return false;
    if (player.klass == 0 || !usable_detail::has_bit(item.allowable_class, player.klass)) return false;
    if (player.race == 0 || !usable_detail::has_bit(item.allowable_race, player.race)) return false;
    if (const auto mask = player.proficiencies.find(item.klass); mask != player.proficiencies.end())
        if (((mask->second >> (item.subclass % 32)) & 1) == 0) return false;
    if (item.required_skill != 0) {
        const auto skill = player.skills.find(item.required_skill);
        if (skill == player.skills.end() || skill->second < item.required_skill_rank) return false;
    }
    if (item.required_spell != 0 && !usable_detail::player_knows_spell(model, item.required_spell)) return false;
    if (item.required_honor_rank != 0 && item.required_honor_rank > player.honor_rank) return false;
    if (item.required_city_rank != 0) return false;
    if (item.required_rep_faction == 0) return true;
    const auto standing = player.reputations.find(item.required_rep_faction);
    const uint32_t rank = standing == player.reputations.end() ? 0 : standing->second;
    return rank >= item.required_rep_rank;
}

}  // namespace quarnel_ui::script::item_stats
