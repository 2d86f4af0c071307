// The item-set block of an item tooltip: the set's name with the pieces worn, its skill, its
// members (the worn ones lit) and its bonuses in order of the pieces they need.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "quarnel_ui/script/tooltip_item/render_lines.hpp"

namespace quarnel_ui::script::tooltip_item::render::detail {

// Draws the set block from copies already taken out of the model: name with worn and total counts,
// skill line, members, then bonuses. The worn ids in `prepared` decide both the count and the
// members' colours, and the skill comparison made before the skill line also gates the bonuses.
void draw_set_block(LineWriter& out, const item_stats::ItemSetView& set, const Prepared& prepared) {
    const auto worn = [&prepared](uint32_t item_id) { return prepared.worn.contains(item_id); };
    const int64_t total = int64_t(set.items.size());
    const int64_t owned = std::ranges::count_if(set.items, worn, &item_stats::ItemSetMember::item_id);

    out.direct(" \n", kGold, true);
    out.keyed("ITEM_SET_NAME", {set.name, owned, total}, kGold);
    bool meets = true;
    bool below_rank = false;
    if (set.required_skill != 0) {
        const auto skill = prepared.req.skills.find(set.required_skill);
        // A skill the player lacks counts as 0, which still meets a required rank of 0.
        const uint32_t value = skill == prepared.req.skills.end() ? 0 : skill->second;
        meets = value >= set.required_skill_rank;
        below_rank = !meets;
    }
    draw_set_skill_line(out, set, below_rank);
    for (const item_stats::ItemSetMember& member : set.items)
        if (member.name) out.direct("  " + *member.name, worn(member.item_id) ? kPaleYellow : kGrey);
    out.direct(" \n", kGold, true);

    std::vector<const item_stats::ItemSetBonus*> bonuses;
    bonuses.reserve(set.bonuses.size());
    for (const item_stats::ItemSetBonus& bonus : set.bonuses) bonuses.push_back(&bonus);
    // Sorts pointers, leaving the const set untouched; bonuses needing equally many pieces keep
    // their stored order.
    std::ranges::stable_sort(bonuses, {}, &item_stats::ItemSetBonus::pieces);
    for (const item_stats::ItemSetBonus* bonus : bonuses) {
        // With 3 pieces worn, a 2-piece bonus is green and a 4-piece one grey; an unmet skill
        // greys them all.
        if (meets && owned >= int64_t{bonus->pieces}) {
            out.keyed("ITEM_SET_BONUS", {bonus->text}, kGreen, true);
        } else {
            out.keyed("ITEM_SET_BONUS_GRAY", {int64_t{bonus->pieces}, bonus->text}, kGrey, true);
        }
    }
}

}  // namespace quarnel_ui::script::tooltip_item::render::detail
