// The trade-skill window as the game side feeds it: the skill line and its recipes, and the craft
// requests scripts queue for the game. The view over it (groups, filters, rows) lives in view.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel_ui::script::tradeskill {

// A recipe's header group: the item class and sub-class of what it makes.
using GroupKey = std::pair<uint32_t, uint32_t>;

// The key of the group of recipes whose made item is unknown (or that make none).
inline constexpr GroupKey no_subclass_key{0xFFFF'FFFFu, 0xFFFF'FFFFu};

// The skill-up class of a recipe at the player's current rank, in the order the lists sort by.
enum class TradeSkillDifficulty : uint8_t { Optimal, Medium, Easy, Trivial };

// The word scripts see for a difficulty: "optimal", "medium", "easy" or "trivial".
std::string_view difficulty_word(TradeSkillDifficulty difficulty);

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
    std::optional<std::string> icon{};  // likewise
    uint32_t item_id = 0;
    uint32_t count = 0;         // how many the recipe needs
    uint32_t player_count = 0;  // how many the player carries
    bool operator==(const TradeSkillReagent&) const = default;
};

// A required spell focus or tool item, and whether the game side found it met.
struct TradeSkillTool {
    std::string name{};
    bool present = false;
    bool operator==(const TradeSkillTool&) const = default;
};

struct TradeSkillRecipe {
    std::string name{};
    std::vector<TradeSkillReagent> reagents{};  // in the spell's order, 1-based for scripts
    std::vector<TradeSkillTool> tools{};
    std::optional<std::string> icon{};        // the made item's icon; absent while unknown
    std::optional<uint64_t> cooldown{};       // whole seconds left, rounded up; absent: none runs
    // Absent when the recipe makes no item or the made item is not known yet.
    std::optional<TradeSkillSubclass> subclass{};
    // The recipe's spell; it keeps the selection on the same recipe across snapshots.
    uint32_t spell_id = 0;
    uint32_t num_available = 0;  // how often the carried reagents suffice
    uint32_t min_made = 0;
    uint32_t max_made = 0;
    uint32_t product_id = 0;              // the made item; 0 when the recipe makes none
    uint32_t product_inventory_type = 0;  // 1 (head) to 28 (relic); 0: not equippable or unknown
    uint32_t product_item_level = 0;      // 0 while unknown
    TradeSkillDifficulty difficulty = TradeSkillDifficulty::Optimal;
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
    uint32_t rank = 0;          // the player's value in the skill line
    uint32_t max_rank = 0;      // the line's current maximum
    uint32_t repeat_count = 0;  // of the create-several run in progress
    bool operator==(const TradeSkillState&) const = default;
};

// A craft request queued by a script: the recipe's spell and how many times to cast it.
struct TradeSkillDo {
    uint32_t spell_id = 0;
    uint32_t count = 1;
    bool operator==(const TradeSkillDo&) const = default;
};

}  // namespace quarnel_ui::script::tradeskill
