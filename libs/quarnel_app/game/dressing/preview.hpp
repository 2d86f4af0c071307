// The still previews of the pre-game screens and the dressing room: a look record becomes flat
// lists of body parts, item riders, camera-facing meshes and emitter sets that the off-screen
// booths draw; three systems keep the bakes (the portrait booths' records) in step with the looks
// the screens want, raising a bake's revision on every rewrite.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/portrait/dressup.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"

namespace quarnel_formats::spell_visual {
struct VisualKit;
}

namespace quarnel_app::dressing {

// The slots of a look, the dressing room's request's own.
using portrait::dressup::EquipSlots;

struct PreviewLook {
    std::optional<GuildEmblem> emblem;
    uint32_t display = 0;
    EquipSlots equipment{};
    uint32_t flags = 0;
    bool show_ranged = false;
    uint8_t race = 0, sex = 0, skin = 0, face = 0, hair_style = 0, hair_colour = 0, facial_hair = 0;
};

struct Assembled {
    std::vector<portrait::glue_booth::PreviewPart> parts;
    std::vector<portrait::glue_booth::PreviewRider> riders;
    std::vector<portrait::glue_booth::PreviewEffects> effects;
    std::vector<portrait::glue_booth::PreviewBillboard> billboards;
    bool right_hand = false, left_hand = false;
};

// The equipment slot an outfit item of this inventory type goes to; none for rings, trinkets,
// bags, ammunition and unknown types.
std::optional<uint8_t> outfit_slot(uint32_t inventory_type);
EquipSlots outfit_equipment(const std::vector<std::pair<uint32_t, uint32_t>>& outfit);

// The ghost tint of a colour parameter: rounded, clamped to 24 bits, read as 0xRRGGBB.
std::array<uint8_t, 3> ghost_tint(float colour);
// The ghost look of kit procedures: none without a colour entry; the alpha 1 without one.
std::optional<portrait::glue_booth::GhostLook> ghost_look(const quarnel_formats::spell_visual::VisualKit& kit);

// Not ready (none) while a model the preview needs is still loading. A model whose load failed
// is settled: it is left out, never waited for.
std::optional<Assembled> assemble(engine::World& world, const PreviewLook& look);

void build_glue_preview(engine::World& world);
void build_glue_pet(engine::World& world);
void build_dressup_preview(engine::World& world);

}  // namespace quarnel_app::dressing
