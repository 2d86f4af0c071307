// Which mesh pieces (geosets) of a player character's model to draw: hair and facial-hair geosets
// by race, sex and style, the pieces a helmet hides, and the pieces the worn equipment selects.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::characters::geosets {

struct VisibleGeosets {
    std::vector<uint16_t> ids;  // ascending, no duplicates
    // Ids above 1700 are always drawn.
    [[nodiscard]] bool contains(uint16_t id) const;
};

struct EquipSlot {
    bool present = false;
    uint32_t geoset_group0 = 0, geoset_group1 = 0, geoset_group2 = 0;
};

struct EquipGeosets {
    std::array<EquipSlot, 8> slots;  // shirt, chest, waist, legs, feet, wrists, hands, tabard
    bool cloak_present = false;
    uint32_t cloak_geoset_group0 = 0;
    bool helmet_present = false;
    uint32_t helmet_vis_male = 0, helmet_vis_female = 0;
    bool forearm_dressed = false;
    bool tabard_geoset = false;
};

dbc::Schema char_hair_geosets_schema();
dbc::Schema char_facial_hair_schema();
dbc::Schema helmet_vis_schema();

class CharacterGeosets {
public:
    static engine::Result<CharacterGeosets> load(const chain::Chain& chain);
    [[nodiscard]] VisibleGeosets visible_geosets(uint8_t race, uint8_t sex, uint8_t hair_style, uint8_t facial_hair,
                                                 const EquipGeosets& equipment) const;

    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, uint32_t> hair;
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, std::array<uint32_t, 3>> facial_hair;
    std::unordered_map<uint32_t, std::array<uint32_t, 5>> helmet_vis;
};

}  // namespace quarnel_formats::characters::geosets
