#include "quarnel_ui/script/tradeskill/view.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace quarnel_ui::script::tradeskill::view {

std::vector<TradeSkillGroup> build_groups(std::span<const TradeSkillRecipe> recipes) {
    std::vector<TradeSkillGroup> groups;
    for (size_t index = 0; index < recipes.size(); ++index) {
        const TradeSkillRecipe& recipe = recipes[index];
        const GroupKey key = recipe.group_key();
        auto group = std::ranges::find(groups, key, &TradeSkillGroup::key);
        if (group == groups.end()) {
            groups.push_back(TradeSkillGroup{recipe.subclass ? recipe.subclass->name : std::string(), {}, key.first,
                                             key.second});
            group = std::prev(groups.end());
        }
        group->recipe_indices.push_back(index);
    }
    return groups;
}

}  // namespace quarnel_ui::script::tradeskill::view
