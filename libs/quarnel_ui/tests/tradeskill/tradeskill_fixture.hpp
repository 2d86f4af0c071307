// A full script host with a trade-skill window: recipes built in one line each, the visible rows as
// the interface reads them (GetTradeSkillInfo on every row), and a blacksmith's window whose rows
// cover every group kind: an item class per group, two recipes under one header, a one-hand
// weapon, items that are not equippable and a recipe whose made item is still unknown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {

using tradeskill::TradeSkillDifficulty;

// The made item's class, sub-class and the sub-class's name; none: the item is unknown.
inline std::optional<tradeskill::TradeSkillSubclass> made_group(uint32_t item_class, uint32_t subclass,
                                                                std::string name) {
    return tradeskill::TradeSkillSubclass{item_class, subclass, std::move(name)};
}

inline tradeskill::TradeSkillRecipe recipe(std::string name, uint32_t spell, TradeSkillDifficulty difficulty,
                                           uint32_t item_level, std::optional<tradeskill::TradeSkillSubclass> group,
                                           uint32_t inventory_type = 0) {
    tradeskill::TradeSkillRecipe r;
    r.name = std::move(name);
    r.spell_id = spell;
    r.difficulty = difficulty;
    r.product_item_level = item_level;
    r.subclass = std::move(group);
    r.product_inventory_type = inventory_type;
    return r;
}

// Recipe indices 0-5 in the game side's order; the rows the window shows are
//  1 [Bag]  2 Small Bag  3 [One-Handed Swords]  4 Copper Shortsword  5 [Mail]  6 Copper Bracers
//  7 Copper Chain Vest  8 [Trade Goods]  9 Rough Sharpening Stone  10 []  11 Mystery Blade
inline tradeskill::TradeSkillState smithy() {
    using D = TradeSkillDifficulty;
    tradeskill::TradeSkillState s;
    s.name = "Blacksmithing";
    s.skill_line_id = 164;
    s.rank = 120;
    s.max_rank = 150;
    s.recipes = {
        recipe("Copper Chain Vest", 3319, D::Medium, 10, made_group(4, 3, "Mail"), 5),
        recipe("Copper Shortsword", 2739, D::Optimal, 9, made_group(2, 7, "One-Handed Swords"), 13),
        recipe("Rough Sharpening Stone", 2660, D::Easy, 5, made_group(7, 0, "Trade Goods")),
        recipe("Mystery Blade", 9000, D::Trivial, 0, std::nullopt),
        recipe("Copper Bracers", 2663, D::Optimal, 7, made_group(4, 3, "Mail"), 9),
        recipe("Small Bag", 3755, D::Medium, 5, made_group(1, 0, "Bag"), 18),
    };
    auto& vest = s.recipes[0];
    vest.num_available = 1;
    vest.product_id = 2852;
    vest.reagents = {{.name = "Copper Bar", .icon = "Icons\\Bar", .item_id = 2840, .count = 8, .player_count = 9}};
    vest.tools = {{"Blacksmith Hammer", true}};
    auto& sword = s.recipes[1];
    sword.product_id = 2847;
    sword.reagents = {{.item_id = 2880, .count = 1, .player_count = 0}};  // template not arrived
    auto& stone = s.recipes[2];
    stone.num_available = 12;
    stone.product_id = 2862;
    stone.min_made = 1;
    stone.max_made = 3;
    stone.cooldown = 125;
    s.recipes[3].product_id = 9999;
    auto& bracers = s.recipes[4];
    bracers.num_available = 3;
    bracers.product_id = 2853;
    bracers.min_made = bracers.max_made = 1;
    bracers.icon = "Icons\\Bracer";
    bracers.reagents = {{.name = "Copper Bar", .icon = "Icons\\Bar", .item_id = 2840, .count = 2, .player_count = 9}};
    bracers.tools = {{"Blacksmith Hammer", true}, {"Anvil", false}};
    s.recipes[5].num_available = 2;
    return s;
}

// The rows of the open window as a script reads them: "[header]" or the recipe's name, by ";".
inline constexpr const char* kRowsReader = R"lua(
function __rows()
  local t = {}
  for i = 1, GetNumTradeSkills() do
    local name, kind = GetTradeSkillInfo(i)
    t[i] = kind == "header" and ("[" .. name .. "]") or name
  end
  return table.concat(t, ";")
end)lua";

struct TradeSkillHost : SheetHost {
    TradeSkillHost() { EXPECT_TRUE(host.run(kRowsReader).has_value()); }
    std::string rows() { return eval("return __rows()"); }
    void item_template(uint32_t item_id, std::string name, uint32_t quality) {
        item_stats::ItemTemplateView view;
        view.name = std::move(name);
        view.quality = quality;
        host.set_item_template(item_id, std::move(view));
    }
};

}  // namespace quarnel_ui::script::testing
