// The craft window as the game side stores it: the craft's skill line and its crafts, each with its
// reagents and required tools. Its reagent, tool and difficulty records are the trade-skill
// window's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/tradeskill/state.hpp"

namespace quarnel_ui::script::craft {

using CraftReagent = tradeskill::TradeSkillReagent;
using CraftTool = tradeskill::TradeSkillTool;
using CraftDifficulty = tradeskill::TradeSkillDifficulty;

// One craft, built by the game side from the craft's spell.
struct CraftRecipe {
    std::string name{};
    std::string subtext{};                  // the rank text; empty when the spell has none
    std::vector<CraftReagent> reagents{};   // 1-based for scripts
    std::vector<CraftTool> tools{};         // spell focus and tool items, in order
    std::optional<std::string> icon{};
    std::optional<std::string> description{};  // with its tokens already substituted
    bool product_is_spell = false;
    uint32_t product_id = 0;  // the spell id when `product_is_spell`, else an item id
    uint32_t spell_id = 0;    // what DoCraft queues, links carry and the selection follows
    uint32_t num_available = 0;
    uint32_t rank_key = 0;    // a further sort key, for craft type 1 only
    bool is_enchant = false;
    CraftDifficulty difficulty = CraftDifficulty::Optimal;
    bool operator==(const CraftRecipe&) const = default;
};

// The open craft window; the model holds none while it is closed.
struct CraftState {
    std::string name{};
    std::vector<CraftRecipe> recipes{};  // sorted when stored
    uint32_t rank = 0;
    uint32_t max_rank = 0;
    uint32_t craft_type = 0;  // 1 adds the rank key to the order, 3 enables enchant links
    bool operator==(const CraftState&) const = default;
};

}  // namespace quarnel_ui::script::craft
