// The still models the pre-game character booth and its pet draw: the character appearance turns
// the screens' look into a bake, flat lists of body parts, hung items, camera-facing cards and
// emitter sets with their base (world) materials; the booth swaps the materials for variants lit
// by its own light when it spawns them. The dressing room's bake uses the same records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_assets/m2/effects.hpp"

namespace quarnel_m2::models::mat_anim {
struct AlphaAnim;
}

namespace quarnel_app::portrait::glue_booth {

// One drawable part. `blend` is the blended twin drawn instead of `material` while the model
// fades (the part's only faded material), `prefill` the depth pre-fill that goes with it.
struct PreviewPart {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    std::optional<engine::Handle<engine::Mesh>> skinned_mesh;
    std::optional<MaterialHandle> blend;
    std::optional<MaterialHandle> prefill;
    std::shared_ptr<const quarnel_m2::models::mat_anim::AlphaAnim> alpha_track;
};

// A mesh hung on a joint; `offset` is in the joint's frame, engine axes.
struct PreviewRider {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    std::optional<MaterialHandle> blend;
    std::optional<MaterialHandle> prefill;
    glm::vec3 offset{0.0f};
    uint16_t joint = 0;
};

// A camera-facing card hung on a joint; `kind` is the billboard type the model's bones give it.
struct PreviewBillboard {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    std::optional<MaterialHandle> blend;
    std::optional<MaterialHandle> prefill;
    glm::vec3 offset{0.0f};
    uint16_t joint = 0;
    uint8_t kind = 0;
};

// The particle emitters of one attachment.
struct PreviewEffects {
    std::vector<quarnel_assets::m2::ModelEmitter> emitters;
    glm::vec3 offset{0.0f};
    uint16_t joint = 0;
};

// How a ghost is drawn: its fade and the instance tint (red, green, blue).
struct GhostLook {
    float alpha = 1.0f;
    std::array<uint8_t, 3> tint{};
    bool operator==(const GhostLook&) const = default;
};

// The held-item grips of a bake, as the booth's model spawn takes them: the low byte is 1 while an
// item is held in the right hand, the high byte while one is held in the left.
[[nodiscard]] constexpr uint16_t grips_of(bool right_hand, bool left_hand) {
    return uint16_t((right_hand ? 0x0001u : 0u) | (left_hand ? 0x0100u : 0u));
}

// The pre-game character as last assembled; `revision` rises with every new assembly.
struct GluePreviewBake {
    std::vector<PreviewPart> parts;
    std::vector<PreviewRider> riders;
    std::vector<PreviewEffects> effects;
    std::vector<PreviewBillboard> billboards;
    uint64_t revision = 0;
    std::optional<GhostLook> ghost;  // present when the character is drawn as a ghost
    std::optional<GlueLook> look;
    uint32_t display = 0;  // the creature display of the body model
    uint16_t grips = 0;
};

// The listed character's pet; `display` 0 means no pet.
struct GluePetBake {
    std::vector<PreviewPart> parts;
    std::vector<PreviewBillboard> billboards;
    std::vector<quarnel_assets::m2::ModelEmitter> emitters;  // the pet model's own
    uint64_t revision = 0;
    uint32_t display = 0;
    float scale = 0;
};

}  // namespace quarnel_app::portrait::glue_booth
