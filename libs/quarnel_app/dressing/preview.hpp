// The still previews of the pre-game screens and the dressing room: a look record becomes flat
// lists of body parts, item riders, camera-facing meshes and emitter sets that the off-screen
// booths draw; three systems keep the bakes in step with the looks the screens want, raising a
// bake's generation on every rewrite.
//
// The dressing room's look and the bakes are the portrait booths' types; until the booths read them
// they are declared here in the shape the booths will read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/dressing/char_skin.hpp"
#include "quarnel_app/dressing/types.hpp"
#include "quarnel_app/portrait/glue_booth.hpp"
#include "quarnel_assets/m2/effects.hpp"

namespace quarnel_formats::spell_visual {
struct VisualKit;
}

namespace quarnel_app::dressing {

using EquipSlots = std::array<std::pair<uint32_t, uint8_t>, 19>;  // (display id, inventory type)

// The pre-game screens' look is the glue booth's request.
using portrait::glue_booth::CreateLook;
using portrait::glue_booth::GlueLook;
using portrait::glue_booth::GluePreview;
using portrait::glue_booth::NoLook;
using portrait::glue_booth::SelectLook;

struct DressUpLook {
    std::optional<GuildEmblem> emblem;
    uint32_t display = 0;
    EquipSlots equipment{};
    uint8_t race = 0, sex = 0, skin = 0, face = 0, hair_style = 0, hair_colour = 0, facial_hair = 0;
    bool operator==(const DressUpLook&) const = default;
};
struct DressUpPreview {
    std::optional<DressUpLook> look;
    float facing = 0.0f;  // the model's facing in radians, as the interface turns it
};

using MaterialTwins = std::array<std::optional<MaterialHandle>, 2>;
struct PreviewPart {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    std::optional<MaterialHandle> fade_material;
    MaterialTwins twins{};
    std::shared_ptr<const quarnel_m2::models::mat_anim::AlphaAnim> alpha_anim;
};
struct PreviewRider {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    MaterialTwins twins{};
    glm::vec3 offset{0.0f};
    int16_t bone = 0;
};
struct PreviewBillboard {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    MaterialTwins twins{};
    glm::vec3 offset{0.0f};
    int16_t bone = 0;
    uint8_t kind = 0;
};
struct PreviewEffects {
    std::vector<quarnel_assets::m2::ModelEmitter> emitters;
    glm::vec3 offset{0.0f};
    int16_t bone = 0;
};

struct GhostLook {
    float ghost_alpha = 1.0f;
    std::array<uint8_t, 3> tint{};
    bool operator==(const GhostLook&) const = default;
};

struct GluePreviewBake {
    std::vector<PreviewPart> parts;
    std::vector<PreviewRider> riders;
    std::vector<PreviewEffects> effects;
    std::vector<PreviewBillboard> billboards;
    uint64_t generation = 0;
    std::optional<GhostLook> ghost;
    std::optional<GlueLook> look;
    uint32_t display = 0;
    bool right_hand = false, left_hand = false;
};
struct GluePetBake {
    std::vector<PreviewPart> parts;
    std::vector<PreviewBillboard> billboards;
    std::vector<quarnel_assets::m2::ModelEmitter> emitters;
    uint64_t generation = 0;
    uint32_t display = 0;
    float scale = 0;
};
struct DressUpBake {
    std::vector<PreviewPart> parts;
    std::vector<PreviewRider> riders;
    std::vector<PreviewEffects> effects;
    std::vector<PreviewBillboard> billboards;
    uint64_t generation = 0;
    std::optional<DressUpLook> look;
    uint32_t display = 0;
    bool right_hand = false, left_hand = false;
};

struct PreviewLook {
    std::optional<GuildEmblem> emblem;
    uint32_t display = 0;
    EquipSlots equipment{};
    uint32_t flags = 0;
    bool show_ranged = false;
    uint8_t race = 0, sex = 0, skin = 0, face = 0, hair_style = 0, hair_colour = 0, facial_hair = 0;
};

struct Assembled {
    std::vector<PreviewPart> parts;
    std::vector<PreviewRider> riders;
    std::vector<PreviewEffects> effects;
    std::vector<PreviewBillboard> billboards;
    bool right_hand = false, left_hand = false;
};

// The equipment slot an outfit item of this inventory type goes to; none for rings, trinkets,
// bags, ammunition and unknown types.
std::optional<uint8_t> outfit_slot(uint32_t inventory_type);
EquipSlots outfit_equipment(const std::vector<std::pair<uint32_t, uint32_t>>& outfit);

// The ghost tint of a colour parameter: rounded, clamped to 24 bits, read as 0xRRGGBB.
std::array<uint8_t, 3> ghost_tint(float colour);
// The ghost look of kit procedures: none without a colour entry; the alpha 1 without one.
std::optional<GhostLook> ghost_look(const quarnel_formats::spell_visual::VisualKit& kit);

// Not ready (none) while a model the preview needs is still loading. A model whose load failed
// is settled: it is left out, never waited for.
std::optional<Assembled> assemble(engine::World& world, const PreviewLook& look);

void build_glue_preview(engine::World& world);
void build_glue_pet(engine::World& world);
void build_dressup_preview(engine::World& world);

}  // namespace quarnel_app::dressing
