// Ranged weapon props: a held bow or gun model with animations of its own plays them in step with
// its wielder's shooting. The nock event draws it (animation 160, timed to end with the wielder's
// clip); the release relaxes it (0) or plays its release (161) by the wielder's animation, but
// only while a shot waits for that release; losing the nock returns it to idle unless 161 plays.
#pragma once

#include <optional>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"

namespace quarnel_assets::model::anims {
struct ModelAnimations;
struct AnimClip;
}
namespace engine {
class AnimationPlayer;
}

namespace quarnel_app::ranged_flex {

inline constexpr uint16_t kIdle = 0, kDraw = 160, kRelease = 161;
inline constexpr float kMinSpeed = 0.05f, kMaxSpeed = 20.0f;

// The read positions of the two systems.
struct FlexCursors {
    engine::MessageCursor events, unnocked;
};

// The prop animation a release plays for the wielder's animation id, none for other ids.
std::optional<uint16_t> release_anim(uint16_t wielder_anim);
// The draw's speed: the prop clip stretched over what is left of the wielder's clip.
std::optional<float> draw_speed(float prop_duration, float remaining);
// The prop's clip for an animation id: 160 only when the model has it; other ids through the
// model's own resolve table (no animation-data fallbacks).
const quarnel_assets::model::anims::AnimClip* prop_clip(const quarnel_assets::model::anims::ModelAnimations& anims, uint16_t id);
// Stops every animation of the prop and starts the clip from its start.
void restart(engine::AnimationPlayer& player, const quarnel_assets::model::anims::AnimClip& clip, float speed);

void flex_ranged_props(engine::World& w);
void reset_ranged_props_on_unnock(engine::World& w);

}  // namespace quarnel_app::ranged_flex
