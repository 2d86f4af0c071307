// The trade-skill window as the game side feeds it: the skill line and its recipes, and the craft
// requests scripts queue for the game. The view over it (groups, filters, rows) lives in view.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::script::tradeskill {

// A recipe's header group: the item class and sub-class of what it makes.
using GroupKey = std::pair<uint32_t, uint32_t>;

// The key of the group of recipes whose made item is unknown (or that make none).
inline constexpr GroupKey no_subclass_key{0xFFFF'FFFFu, 0xFFFF'FFFFu};

// The item class and sub-class of a recipe's made item, with the sub-class's display name.
struct TradeSkillSubclass {
    uint32_t item_class = 0;
    uint32_t subclass = 0;
    std::string name{};
    bool operator==(const TradeSkillSubclass&) const = default;
};

// One reagent of a recipe.
struct TradeSkillReagent {
    std::optional<std::string> name{};  // absent until the item's template is known
    uint32_t item_id = 0;
    bool operator==(const TradeSkillReagent&) const = default;
};

struct TradeSkillRecipe {
    std::string name{};
    // Absent when the recipe makes no item or the made item is not known yet.
    std::optional<TradeSkillSubclass> subclass{};
    // The recipe's spell; it keeps the selection on the same recipe across snapshots.
    uint32_t spell_id = 0;
    std::vector<TradeSkillReagent> reagents{};  // in the spell's order, 1-based for scripts
    uint32_t product_id = 0;                    // the made item; 0 when the recipe makes none
    bool operator==(const TradeSkillRecipe&) const = default;

    [[nodiscard]] GroupKey group_key() const {
        return subclass ? GroupKey{subclass->item_class, subclass->subclass} : no_subclass_key;
    }
};

// One open trade-skill window. A recipe's 0-based position in `recipes` is its recipe index.
struct TradeSkillState {
    std::string name{};
    std::vector<TradeSkillRecipe> recipes{};
    uint32_t skill_line_id = 0;
    bool operator==(const TradeSkillState&) const = default;
};

// A craft request queued by a script: which recipe (its index) and how many times.
struct TradeSkillDo {
    uint32_t recipe_index = 0;
    uint32_t repeat_count = 1;
    bool operator==(const TradeSkillDo&) const = default;
};

}  // namespace quarnel_ui::script::tradeskill
