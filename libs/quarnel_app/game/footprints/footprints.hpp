// The footprint systems: the start-up ink, the footstep reader that makes prints, the per-frame
// expiry and draw, and the reset on a map change.
#pragma once

#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"

namespace quarnel_app::creature_anim::events {
struct AnimSoundEvent;
}
namespace quarnel_app::entities {
struct Creatures;
}

namespace quarnel_app::footprints {

struct FootprintInk;

// What one footstep event will print, once every test short of the projection has passed.
struct PrintPlan {
    glm::vec3 centre{0.0f};
    float yaw = 0, half_length = 0, half_width = 0;
    bool right = false;
    bool own = false;  // the print of the unit the player controls
    uint32_t texture_id = 0;
    engine::AssetId<engine::Image> ink;
};
// Whether the ground at a point under an entity takes prints.
using TakesPrints = std::function<bool(engine::Entity, glm::vec3)>;
// The event's print, or none: not a footstep, no footprint settings or ink, a flying, stealthed or
// ghostly unit, farther than 50 yards from the eye, ground that takes no prints, or no size.
std::optional<PrintPlan> plan_print(const engine::World& w, const creature_anim::events::AnimSoundEvent& event,
                                    const entities::Creatures& creatures, const FootprintInk& ink, glm::vec3 eye,
                                    const TakesPrints& takes_prints);

// Start-up: spawns the footprint lane's owner entity and loads the footprint textures.
void load_ink(engine::World& w);
// Turns this frame's footstep events into prints (Update, WorldStage::Present).
void spawn_footprints(engine::World& w);
// Expires old prints and draws the live ones as alpha-blended ground decals (PostUpdate).
void push_footprints(engine::World& w);

}  // namespace quarnel_app::footprints
