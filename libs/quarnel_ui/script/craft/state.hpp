// The craft window as the game side stores it: its recipes in stored order (header rows included),
// each naming what it makes and its reagents, read by the item and spell tooltips by index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::craft {

// One reagent of a craft.
struct CraftReagent {
    std::optional<std::string> name{};  // absent until the item's template is known
    uint32_t item_id = 0;
    bool operator==(const CraftReagent&) const = default;
};

// One row of the craft list.
struct CraftRecipe {
    std::string name{};
    std::vector<CraftReagent> reagents{};  // 1-based for scripts; empty for a header
    uint32_t product_id = 0;               // the spell id when `product_is_spell`, else an item id
    bool product_is_spell = false;
    bool operator==(const CraftRecipe&) const = default;
};

// The open craft window; the model holds none while it is closed.
struct CraftState {
    std::vector<CraftRecipe> recipes{};
    bool operator==(const CraftState&) const = default;
};

}  // namespace quarnel_ui::script::craft
