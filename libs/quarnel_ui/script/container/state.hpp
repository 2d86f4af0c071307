// The bag snapshots as the game side stores them: one record per container (the backpack 0, the
// bags 1-4, the bank -1, the bank bags 5-10 and the key ring -2), its occupied slots by 1-based
// slot number, and the enchantment and charter lines an item carries.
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
    uint8_t slot = 0;  // the item's enchantment slot (0-6)
    bool negative = false;  // the id was stored negative; the name is that of its absolute value
    std::string name{};  // the enchantment's description
    uint32_t charges = 0;  // 0: none
    std::optional<uint64_t> remaining_ms{};  // a temporary enchantment's time left
    bool operator==(const EnchantView&) const = default;
};

// One random item property: the suffix it adds to the name and the enchantments it gives.
struct RandomPropertyView {
    std::string suffix{};
    std::vector<EnchantView> enchants{};
    bool operator==(const RandomPropertyView&) const = default;
};

// The cooldown of the spell a slot's item is used with, on the interface clock in milliseconds.
struct SlotCooldown {
    int64_t start = 0;
    uint32_t duration = 0;
    bool enabled = false;  // the cooldown runs
    bool operator==(const SlotCooldown&) const = default;
};

// A charter item's details.
struct PetitionSlotView {
    bool guild = false;  // a guild charter, worded as one, rather than another petition
    std::string title{};
    std::optional<std::string> creator{};  // absent until the owner's name is known
    bool operator==(const PetitionSlotView&) const = default;
};

// One item in a slot of a bag snapshot.
struct ContainerSlot {
    uint32_t count = 1;    // the stack size; 1 when the item reports none
    uint32_t item_id = 0;  // 0 when the item's object carries no entry
    bool locked = false;   // in an operation the game side sent and has not seen completed
    bool usable = false;   // it can be equipped or has a use spell
    bool readable = false;  // it carries text to read
    uint32_t flags = 0;    // the item object's flags word
    bool bound = false;    // already bound to the player
    std::optional<std::string> texture{};  // the icon path
    std::optional<uint32_t> quality{};
    std::optional<std::string> link{};
    std::vector<uint8_t> equip_slots{};  // inventory slot numbers it can be equipped in
    std::optional<std::pair<uint32_t, uint32_t>> durability{};  // (current, maximum), maximum not 0
    std::optional<SlotCooldown> cooldown{};
    std::optional<std::string> creator{};
    std::vector<EnchantView> enchants{};
    std::optional<uint64_t> lifetime_ms{};  // time left before an expiring item disappears
    std::optional<PetitionSlotView> petition{};
    bool operator==(const ContainerSlot&) const = default;
};

// The snapshot of one container.
struct ContainerState {
    uint32_t size = 0;  // the number of slots
    std::optional<std::string> name{};  // absent when the container has no name to show
    std::map<uint32_t, ContainerSlot> slots{};  // occupied slots only, by 1-based slot number
    bool operator==(const ContainerState&) const = default;
};

// An item cooldown as the queries answer it, in seconds on the interface clock.
struct CooldownSeconds {
    double start = 0;
    double duration = 0;
    bool enabled = false;
    bool operator==(const CooldownSeconds&) const = default;
};

// A gift wrap to apply: the wrapping item's place and the target's.
struct ContainerWrap {
    int64_t wrap_bag = 0;
    int64_t target_bag = 0;
    uint32_t wrap_slot = 0;
    uint32_t target_slot = 0;
    bool operator==(const ContainerWrap&) const = default;
};

}  // namespace quarnel_ui::script::container
