// The small creature tables: pet families with their diets and level scaling, pet food names,
// creature type flags, creature voices, animation data, game-object displays and sounds, and the
// visual kits of environmental damage.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::creature_families {

struct CreatureFamily {
    std::string name;
    std::string icon;
    uint32_t diet_mask = 0;  // bit i: eats pet food type i + 1
    float low_scale = 1.0f;
    uint32_t low_level = 0;
    float high_scale = 1.0f;
    uint32_t high_level = 0;

    // The scale grown linearly between the two levels, held outside them; none without a span.
    [[nodiscard]] std::optional<float> scale_at(uint32_t level) const;
};

std::optional<std::pair<uint32_t, CreatureFamily>> family_from(const dbc::RecordSet& set, const dbc::Record& record);

class CreatureFamilies {
public:
    [[nodiscard]] const CreatureFamily* get(uint32_t id) const;
    [[nodiscard]] std::optional<std::string_view> name(uint32_t id) const;
    [[nodiscard]] std::optional<std::string_view> icon(uint32_t id) const;
    [[nodiscard]] std::optional<float> pet_scale(uint32_t id, uint32_t level) const;
    std::unordered_map<uint32_t, CreatureFamily> families;
};

class PetFoodNames {
public:
    // Names of the food types whose bits are set, in ascending bit order.
    [[nodiscard]] std::vector<std::string_view> for_mask(uint32_t mask) const;
    std::unordered_map<uint32_t, std::string> names;
};

engine::Result<CreatureFamilies> load_creature_families(const chain::Chain& chain);
engine::Result<PetFoodNames> load_pet_food_names(const chain::Chain& chain);

}  // namespace quarnel_formats::creature_families

namespace quarnel_formats::creature_types {

class CreatureTypeFlags {
public:
    // Flag 0x1: tab targeting skips the type.
    [[nodiscard]] bool no_tab_target(uint32_t type_id) const;
    std::unordered_map<uint32_t, uint32_t> flags;
};

engine::Result<CreatureTypeFlags> load_creature_type_flags(const chain::Chain& chain);

}  // namespace quarnel_formats::creature_types

namespace quarnel_formats::creature_sound {

// Sound kit ids of one sound set: CreatureSoundData columns f1..f21 then f23..f29 (f22 unread).
struct CreatureVoice {
    std::array<uint32_t, 28> kits{};

    [[nodiscard]] uint32_t column(size_t f) const { return f >= 1 && f <= 21 ? kits[f - 1] : f >= 23 && f <= 29 ? kits[f - 2] : 0; }
    [[nodiscard]] uint32_t exertion(size_t i) const { return column(1 + (i & 1)); }
    [[nodiscard]] uint32_t injury(size_t i) const { return i < 3 ? column(3 + i) : 0; }
    [[nodiscard]] uint32_t death() const { return column(6); }
    [[nodiscard]] uint32_t footstep() const { return column(9); }
    [[nodiscard]] uint32_t aggro() const { return column(10); }
    [[nodiscard]] uint32_t attack(size_t i) const { return i < 4 ? column(18 + i) : 0; }
    [[nodiscard]] uint32_t body_loop() const { return column(23); }
    [[nodiscard]] uint32_t impact_type() const { return column(24); }
    [[nodiscard]] uint32_t pet_talk(size_t i) const { return column(27 + (i & 1)); }
    [[nodiscard]] uint32_t pet_dismiss() const { return column(29); }
};

class CreatureVoiceCatalog {
public:
    [[nodiscard]] const CreatureVoice* for_display(uint32_t display_id) const;
    [[nodiscard]] const CreatureVoice* for_model(uint32_t model_id) const;

    std::unordered_map<uint32_t, uint32_t> display_sounds;
    std::unordered_map<uint32_t, uint32_t> model_sounds;
    std::unordered_map<uint32_t, CreatureVoice> voices;
};

engine::Result<CreatureVoiceCatalog> load_creature_voice_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::creature_sound

namespace quarnel_formats::anim_data {

struct AnimEntry {
    uint32_t weapon_flags = 0;
    uint16_t fallback = 0;
};

class AnimDataCatalog {
public:
    [[nodiscard]] uint32_t weapon_flags(uint16_t id) const;
    [[nodiscard]] std::optional<std::string_view> name(uint16_t id) const;
    // None when the id is absent or falls back to 0 or to itself.
    [[nodiscard]] std::optional<uint16_t> fallback(uint16_t id) const;
    std::unordered_map<uint16_t, AnimEntry> entries;
    std::unordered_map<uint16_t, std::string> names;
};

engine::Result<AnimDataCatalog> load_anim_data_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::anim_data

namespace quarnel_formats::gameobjects {

dbc::Schema schema();

class GameObjectCatalog {
public:
    [[nodiscard]] std::optional<std::string_view> model(uint32_t display_id) const;
    [[nodiscard]] const std::unordered_map<uint32_t, std::string>& iter() const { return models; }
    std::unordered_map<uint32_t, std::string> models;
};

class GameObjectSounds {
public:
    [[nodiscard]] const std::array<uint32_t, 10>* slots(uint32_t display_id) const;
    std::unordered_map<uint32_t, std::array<uint32_t, 10>> sounds;
};

engine::Result<GameObjectCatalog> load_gameobject_catalog(const chain::Chain& chain);
engine::Result<GameObjectSounds> load_gameobject_sounds(const chain::Chain& chain);

}  // namespace quarnel_formats::gameobjects

namespace quarnel_formats::environmental_damage {

class EnvironmentalDamageTable {
public:
    static constexpr uint8_t kFalling = 2;
    [[nodiscard]] std::optional<uint32_t> kit_id(uint8_t damage_type) const;
    std::array<uint32_t, 6> kits{};
};

engine::Result<EnvironmentalDamageTable> load_environmental_damage(const chain::Chain& chain);

}  // namespace quarnel_formats::environmental_damage
