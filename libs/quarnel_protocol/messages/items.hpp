// Item messages: the item template of the item query, inventory-change failures, the push result
// of an item arriving in the bags, item and enchantment timers and the inspect notice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::items {

struct ItemDamage { float min = 0, max = 0; uint32_t school = 0; };
struct ItemSpellEntry {
    uint8_t index = 0;  // the entry's place on the wire, 0 to 4
    uint32_t spell_id = 0;
    uint32_t trigger = 0;  // 0: on use
    int32_t charges = 0;   // negative: used up when spent
    int32_t cooldown_ms = 0;
    uint32_t category = 0;
    int32_t category_cooldown_ms = 0;
};
struct ItemUseSpell { uint32_t spell_id = 0; int32_t cooldown_ms = 0; uint32_t category = 0; int32_t category_cooldown_ms = 0; };

struct ItemInfo {
    uint32_t class_ = 0, subclass = 0;
    std::string name;
    uint32_t display_info_id = 0, quality = 0, flags = 0, buy_price = 0, sell_price = 0, inventory_type = 0;
    int32_t allowable_class = 0, allowable_race = 0;
    uint32_t item_level = 0, required_level = 0, required_skill = 0, required_skill_rank = 0, required_spell = 0,
             required_honor_rank = 0, required_city_rank = 0, required_rep_faction = 0, required_rep_rank = 0,
             max_count = 0, stackable = 0, container_slots = 0;
    std::vector<std::pair<uint32_t, int32_t>> stats;  // the pairs that are not both 0
    std::vector<ItemDamage> damages;                   // the entries with a positive maximum
    float dmg_min = 0, dmg_max = 0;                    // of the first wire entry, listed or not
    uint32_t dmg_type = 0;
    uint32_t armor = 0;
    std::array<int32_t, 6> resistances{};
    uint32_t delay_ms = 0, ammo_type = 0;
    float ranged_mod_range = 0;
    std::vector<ItemSpellEntry> spells;  // the entries with a spell
    int32_t spell_charges_0 = 0;         // of the first wire entry, listed or not
    std::optional<ItemUseSpell> use_spell;
    uint32_t bonding = 0;
    std::string description;
    uint32_t page_text = 0, language_id = 0, page_material = 0, start_quest = 0, lock_id = 0, material = 0,
             sheath = 0, random_property = 0, block = 0, item_set = 0, max_durability = 0, area = 0, map = 0,
             bag_family = 0;

    // Ammunition, thrown weapons, and items whose on-use spell uses up charges.
    [[nodiscard]] bool is_consumable() const;
    // The wire index of the first on-use spell entry.
    [[nodiscard]] std::optional<uint8_t> use_spell_index() const;
};
// `info` is absent when the server does not know the entry.
struct ItemQueryResponse { uint32_t entry = 0; std::optional<ItemInfo> info; };

// The template's debug form, every field by name in declaration order ("ItemInfo { class: 2, … }"),
// as the line that shows what the server answered prints it.
[[nodiscard]] std::string debug_form(const ItemInfo& info);
[[nodiscard]] std::string debug_form(const std::optional<ItemInfo>& info);

struct InventoryChangeFailure {
    uint8_t error = 0;
    std::optional<uint32_t> required_level;
    uint64_t item = 0;
    uint8_t bag_subclass = 0;
};
struct Inspect { uint64_t inspector = 0; };
struct ItemPushResult {
    uint64_t player = 0;
    bool from_creature = false, created = false, show_in_chat = false;
    uint8_t bag_slot = 0;
    uint32_t item_slot = 0, entry = 0, suffix_factor = 0, random_property = 0, count = 0;
};
struct ItemTime { uint64_t item = 0; uint32_t duration = 0; };
struct ItemEnchantTime { uint64_t item = 0; uint32_t slot = 0, duration = 0; };

ParseResult<ItemQueryResponse> read_item_query_response(wire::ReadCursor& c);
ParseResult<InventoryChangeFailure> read_inventory_change_failure(wire::ReadCursor& c);
ParseResult<Inspect> read_inspect(wire::ReadCursor& c);
ParseResult<ItemPushResult> read_item_push_result(wire::ReadCursor& c);
ParseResult<ItemTime> read_item_time(wire::ReadCursor& c);
ParseResult<ItemEnchantTime> read_item_enchant_time(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::items
