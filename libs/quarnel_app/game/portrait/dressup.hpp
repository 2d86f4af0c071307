// The dressing room's request and bake: the dress-up feed writes what the room shows (the player's
// body with the items tried on, and the model frame's facing), the character appearance assembles
// it into the bake in the records of the pre-game booth, and the "dressup" booth draws the bake.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_formats/characters/sections.hpp"

namespace quarnel_app::portrait::dressup {

// Nineteen slots in equipment-slot order: (item display id, inventory type); display 0 is empty.
using EquipSlots = std::array<std::pair<uint32_t, uint8_t>, 19>;

struct DressUpLook {
    std::optional<quarnel_formats::characters::sections::GuildEmblem> emblem;
    uint32_t display = 0;  // the creature display of the player's body model
    EquipSlots items{};
    uint8_t race = 0, gender = 0, skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
    bool operator==(const DressUpLook&) const = default;
};

struct DressUpPreview {
    std::optional<DressUpLook> look;  // none: show nothing
    float facing = 0.61f;             // the model's turn about the vertical axis in radians
};

// The body as last assembled. `revision` rises with every assembly and when the bake is emptied.
struct DressUpBake {
    std::vector<glue_booth::PreviewPart> parts;
    std::vector<glue_booth::PreviewRider> riders;
    std::vector<glue_booth::PreviewEffects> effects;
    std::vector<glue_booth::PreviewBillboard> billboards;
    uint64_t revision = 0;
    std::optional<DressUpLook> look;
    uint32_t display = 0;
    uint16_t grips = 0;  // as `glue_booth::grips_of` packs them
};

}  // namespace quarnel_app::portrait::dressup
