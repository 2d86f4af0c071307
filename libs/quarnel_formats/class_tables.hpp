// Player classes (ChrClasses.dbc), hunter pet loyalty and personalities (PetLoyalty.dbc,
// PetPersonality.dbc) and the creature type of each race (ChrRaces.dbc).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "engine/core/error.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::chr_classes {

struct ChrClass {
    std::optional<std::string> pet_name_token;
    uint32_t damage_bonus_stat = 0;
    uint32_t spell_family = 0;
    bool has_relic_slot = false;
};

class ChrClasses {
public:
    [[nodiscard]] uint32_t spell_family(uint32_t class_id) const;
    [[nodiscard]] bool has_relic_slot(uint32_t class_id) const;
    // "PET" for an unknown class or one without a token.
    [[nodiscard]] std::string_view pet_name_token(uint32_t class_id) const;
    [[nodiscard]] std::optional<uint32_t> damage_bonus_stat(uint32_t class_id) const;
    std::unordered_map<uint32_t, ChrClass> classes;
};

engine::Result<ChrClasses> load_chr_classes(const chain::Chain& chain);

}  // namespace quarnel_formats::chr_classes

namespace quarnel_formats::pet_stats {

class PetLoyaltyNames {
public:
    // None for level 0 and unknown levels.
    [[nodiscard]] std::optional<std::string_view> name(uint32_t level) const;
    std::unordered_map<uint32_t, std::string> names;
};

struct PetHappiness {
    uint32_t level = 0;
    float damage_percent = 100.0f;
    float loyalty = 0.0f;
    bool operator==(const PetHappiness&) const = default;
};

struct PetPersonality {
    std::array<uint32_t, 3> thresholds{};
    std::array<float, 3> damage_modifiers{};
    std::array<float, 3> loyalty_values{};
    [[nodiscard]] PetHappiness happiness(uint32_t value) const;
};

class PetPersonalities {
public:
    // The given personality, else personality 1, else none.
    [[nodiscard]] const PetPersonality* for_pet(std::optional<uint32_t> id) const;
    std::unordered_map<uint32_t, PetPersonality> personalities;
};

engine::Result<PetLoyaltyNames> load_pet_loyalty_names(const chain::Chain& chain);
engine::Result<PetPersonalities> load_pet_personalities(const chain::Chain& chain);

}  // namespace quarnel_formats::pet_stats

namespace quarnel_formats::race_creature_type {
engine::Result<std::unordered_map<uint8_t, uint32_t>> load_race_creature_types(const chain::Chain& chain);
}  // namespace quarnel_formats::race_creature_type
