// The item templates, item sets, random properties and requirement data behind every item text, and
// the asks for what is missing. The game side stores what the server and the game's tables say; the
// interface reads it and notes in the ask sets which templates and sets it still lacks.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "quarnel_ui/script/container/state.hpp"

namespace quarnel_ui::script::item_stats {

// One bonus statistic of a template, as the query answer lists it.
struct ItemStat {
    uint32_t type = 0;
    int32_t value = 0;
    bool operator==(const ItemStat&) const = default;
};

// One weapon damage range.
struct ItemDamage {
    float min = 0;
    float max = 0;
    uint32_t school = 0;
    bool operator==(const ItemDamage&) const = default;
};

// One spell of the item, with its described text (tokens already filled in).
struct ItemSpell {
    uint32_t trigger = 0;
    uint32_t spell_id = 0;
    std::string text{};
    bool operator==(const ItemSpell&) const = default;
};

// One item template, built by the game side from the server's item query answer and the tables.
struct ItemTemplateView {
    std::string name{};
    std::vector<ItemStat> stats{};
    std::vector<ItemDamage> damages{};
    std::vector<ItemSpell> spells{};
    std::string description{};
    std::optional<std::string> class_name{};
    std::optional<std::string> subclass_name{};
    std::optional<std::string> subclass_display_name{};  // the name tooltips show
    std::optional<std::string> required_skill_name{};
    std::optional<std::string> required_spell_name{};
    std::optional<std::string> required_reputation_text{};  // the finished requirement line
    std::optional<std::string> icon{};
    std::optional<uint32_t> alt_proficiency{};
    std::array<int32_t, 6> resistances{};  // in the query answer's order
    uint32_t quality = 0;                  // 0-6
    uint32_t klass = 0;                    // item class id (`class` is a keyword)
    uint32_t subclass = 0;
    uint32_t inventory_type = 0;  // equip type 0-28
    uint32_t flags = 0;
    uint32_t bonding = 0;
    uint32_t max_count = 0;
    uint32_t stackable = 0;
    uint32_t start_quest = 0;
    uint32_t container_slots = 0;
    uint32_t delay_ms = 0;
    uint32_t armor = 0;
    uint32_t block = 0;
    uint32_t max_durability = 0;
    uint32_t required_level = 0;
    uint32_t allowable_class = 0;  // bit (class - 1)
    uint32_t allowable_race = 0;   // bit (race - 1)
    uint32_t required_skill = 0;   // 0: none
    uint32_t required_skill_rank = 0;
    uint32_t required_spell = 0;  // 0: none
    uint32_t required_honor_rank = 0;
    uint32_t required_city_rank = 0;
    uint32_t required_rep_faction = 0;  // 0: none
    uint32_t required_rep_rank = 0;     // 0 Hated ... 7 Exalted
    uint32_t lock_id = 0;
    uint32_t charges = 0;
    uint32_t page_text = 0;
    uint32_t sell_price = 0;  // copper
    uint32_t item_set = 0;
    uint32_t random_property = 0;
    bool hides_subclass_name = false;
    bool operator==(const ItemTemplateView&) const = default;
};

// One member item of a set; the name once the game side holds the item's query answer.
struct ItemSetMember {
    uint32_t item_id = 0;
    std::optional<std::string> name{};
    bool operator==(const ItemSetMember&) const = default;
};

// One set bonus: the pieces it needs and its described text.
struct ItemSetBonus {
    uint32_t pieces = 0;
    std::string text{};
    bool operator==(const ItemSetBonus&) const = default;
};

// One item set.
struct ItemSetView {
    std::string name{};
    std::vector<ItemSetMember> items{};  // in table order
    std::vector<ItemSetBonus> bonuses{};
    std::optional<std::string> required_skill_name{};
    uint32_t required_skill = 0;
    uint32_t required_skill_rank = 0;
    bool operator==(const ItemSetView&) const = default;
};

// The player's requirement data, replaced whole by each store.
struct PlayerReqState {
    std::map<uint32_t, uint32_t> skills{};         // skill line id -> value
    std::map<uint32_t, uint32_t> proficiencies{};  // item class -> subclass bit mask
    std::map<uint32_t, uint8_t> reputations{};     // faction id -> standing rank (0 Hated ... 7 Exalted)
    uint32_t level = 0;                            // 0 until the game side sent it
    uint32_t klass = 0;
    uint32_t race = 0;
    uint8_t honor_rank = 0;
    bool dual_wield = false;
    bool operator==(const PlayerReqState&) const = default;
};

// Everything the model keeps for this module.
struct ItemStatsState {
    std::map<uint32_t, ItemTemplateView> templates{};  // by item id
    std::unordered_set<uint32_t> template_asks{};
    std::map<uint32_t, ItemSetView> sets{};  // by set id
    std::unordered_set<uint32_t> set_asks{};
    PlayerReqState player_req{};
    std::map<uint32_t, container::RandomPropertyView> random_properties{};  // by property id
};

// Notes a template the interface lacks (never id 0, never one that is stored); a set, so once.
void ask_template(ItemStatsState& state, uint32_t item_id);
// The same for an item set.
void ask_item_set(ItemStatsState& state, uint32_t set_id);

}  // namespace quarnel_ui::script::item_stats
