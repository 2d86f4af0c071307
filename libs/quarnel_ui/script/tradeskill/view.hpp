// The trade-skill list as the window shows it: recipes grouped under header rows by the class and
// sub-class of what they make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"

namespace quarnel_ui::script::tradeskill::view {

// One header group and the recipes under it.
struct TradeSkillGroup {
    std::string name{};
    std::vector<size_t> recipe_indices{};  // in recipe order
    uint32_t item_class = 0;               // the group key, first half
    uint32_t subclass = 0;                 // and second half
    bool operator==(const TradeSkillGroup&) const = default;

    [[nodiscard]] GroupKey key() const { return {item_class, subclass}; }
};

// The groups of every recipe, ignoring all filters: one per group key in the order of the key's
// first recipe, named after that recipe's sub-class (empty for the group of unknown items).
[[nodiscard]] std::vector<TradeSkillGroup> build_groups(std::span<const TradeSkillRecipe> recipes);

// The recipe shown at a 1-based visible row: the groups in order, each (unless its sub-class is
// filtered out) as its header row followed, unless collapsed, by its recipes. None for row 0, a
// header row, a row past the list or no open window.
[[nodiscard]] std::optional<TradeSkillRecipe> recipe_at(const model::Model& model, size_t row);

}  // namespace quarnel_ui::script::tradeskill::view
