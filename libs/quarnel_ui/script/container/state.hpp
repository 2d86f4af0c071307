// The bag snapshots as the game side stores them: one record per container (the bags, the bank -1
// and the key ring -2), its slots by 1-based slot number, and the enchantment lines of an item.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::script::container {

// One enchantment line of an item instance.
struct EnchantView {
    uint8_t slot = 0;  // the item's enchantment slot
    bool negative = false;
    std::string name{};  // the enchantment's description
    uint32_t charges = 0;  // 0: none
    std::optional<uint64_t> remaining_ms{};
    bool operator==(const EnchantView&) const = default;
};

// One random item property (an item suffix): the enchantments it gives.
struct RandomPropertyView {
    std::vector<EnchantView> enchants{};
    bool operator==(const RandomPropertyView&) const = default;
};

// The cooldown of a slot's item.
struct SlotCooldown {
    int64_t start = 0;      // > 0 while a cooldown has started
    uint32_t duration = 0;  // 0: none
    std::optional<bool> enabled{};
    bool operator==(const SlotCooldown&) const = default;
};

// A charter's data, for the petition items.
struct CharterData {
    std::optional<std::string> title{};
    std::optional<std::string> creator{};
    bool guild = false;
    bool operator==(const CharterData&) const = default;
};

// One slot of a bag snapshot.
struct ContainerSlot {
    std::vector<uint8_t> fits{};  // the equipment slot ids the item can be worn in
    std::optional<std::string> icon{};
    std::optional<std::string> link{};
    std::optional<uint32_t> quality{};
    uint32_t stack = 0;
    uint32_t item_id = 0;  // 0: empty
    bool locked = false;
    bool usable = false;
    std::optional<uint64_t> lifetime_ms{};  // remaining lifetime
    std::vector<EnchantView> enchants{};
    std::optional<std::string> creator{};
    CharterData charter{};
    SlotCooldown cooldown{};
    std::optional<std::pair<uint32_t, uint32_t>> durability{};  // (current, maximum)
    uint32_t flags = 0;  // the item object's flags
    bool written = false;
    bool soulbound = false;
    bool operator==(const ContainerSlot&) const = default;
};

// The snapshot of one container, its slots by 1-based slot number.
struct ContainerState {
    std::map<uint32_t, ContainerSlot> slots{};
    bool operator==(const ContainerState&) const = default;
};

}  // namespace quarnel_ui::script::container
