#include "quarnel_ui/script/tradeskill/view.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "quarnel_ui/script/model.hpp"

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

std::optional<TradeSkillRecipe> recipe_at(const model::Model& model, size_t row) {
    if (row == 0 || !model.trade_skill) return std::nullopt;
    const std::vector<TradeSkillRecipe>& recipes = model.trade_skill->recipes;
    size_t at = 0;  // rows before the current one
    for (const TradeSkillGroup& group : build_groups(recipes)) {
        if (model.trade_skill_hidden_subclasses.contains(group.key())) continue;
        if (++at == row) return std::nullopt;  // the header
        if (model.trade_skill_collapsed.contains(group.key())) continue;
        if (row - at <= group.recipe_indices.size()) return recipes[group.recipe_indices[row - at - 1]];
        at += group.recipe_indices.size();
    }
    return std::nullopt;
}

}  // namespace quarnel_ui::script::tradeskill::view
