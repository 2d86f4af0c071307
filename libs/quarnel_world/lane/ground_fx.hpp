// Ground-effect decals: the flat ground quads of spell-effect models, kept as decals that follow
// their anchor entity and are projected onto the ground colliders whenever they move or the ground
// under them changes, then drawn each frame through the lane with their colour curve and fade.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"
#include "quarnel_m2/models/key_anim.hpp"
#include "quarnel_m2/models/types.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/decal.hpp"

namespace engine {
class App;
}

namespace quarnel_world::lane::ground_fx {

using ColourTrack = std::shared_ptr<const quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec3>>;

struct GroundFxDecal {
    glm::mat4 local{1.0f};
    std::array<glm::vec2, 4> uvs{};
    std::array<glm::vec3, 4> corners{};
    ColourTrack colour_track;
    float born = 0;
    std::array<float, 12> cached_corners;
    size_t cached_receivers = 0;
    engine::Entity anchor_entity;
    engine::Handle<engine::Image> texture;
    std::vector<EffectVertex> vertices;
    glm::vec3 tint{1.0f};
    glm::vec3 centre{0.0f};
    EffectBlend blend = EffectBlend::Alpha;
    EffectFog fog = EffectFog::Scene;
    GroundFxDecal() { cached_corners.fill(std::numeric_limits<float>::quiet_NaN()); }
};

EffectBlend blend_of(uint8_t blend_class, bool additive);
EffectFog fog_of(uint32_t fog_class);
// The stored corner order of a quad: 2, 3, 0, 1 when its diagonals say so, else 0, 1, 2, 3.
std::array<uint32_t, 4> corner_order(const std::array<quarnel_m2::Vec3, 4>& corners);

GroundFxDecal make_ground_fx_decal(engine::Handle<engine::Image> texture, uint8_t blend_class, bool additive, uint32_t fog_class,
                                   ColourTrack colour, float born, const quarnel_m2::models::types::GroundQuad& quad,
                                   engine::Entity anchor, const glm::mat4& local);
engine::Entity spawn_ground_fx_decal(engine::Commands& commands, engine::Handle<engine::Image> texture, uint8_t blend_class,
                                     bool additive, uint32_t fog_class, ColourTrack colour, float born,
                                     const quarnel_m2::models::types::GroundQuad& quad, engine::Entity anchor, const glm::mat4& local);

// Re-projects a decal whose world corners or receiver count changed; true when it projected.
bool reproject(GroundFxDecal& d, const glm::mat4& anchor_world, const decal::WorldDecal& receivers);
// The decal's draw of this frame: its cached vertices with the curve's colour and the fade.
void draw_decal(const GroundFxDecal& d, engine::Entity self, engine::Entity camera, float elapsed, float fade, EffectQuads& quads);

// PostUpdate, in the billboard placement set after begin_effect_frame.
void plugin(engine::App& app);

}  // namespace quarnel_world::lane::ground_fx
