// The aura state drawn every frame: the opacity ramp into the unit's fade value, its parts' mesh
// tags and their choice of opaque or blended material; the aura colour into the body-tint table
// (for the unit and the effect models that name it as their parent model); and the freeze of a
// unit's and its mount's animation players. A colour probe (QUARNEL_TINT_PROBE) paints every rig.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "engine/anim/player.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/aura_visual/state.hpp"

namespace engine {
class World;
}
namespace quarnel_world::rig_palette {
struct RigSkin;
}
namespace quarnel_world::model_mat {
struct ParentModel;
struct InstanceTints;
}  // namespace quarnel_world::model_mat
namespace quarnel_app::entities::mount {
struct MountChild;
}

namespace quarnel_app::aura_visual {

// At or above this a unit counts as opaque (127/128, not 1).
inline constexpr float kOpaqueAlpha = 0.9921875f;
// The longest ParentModel chain a rig's tint is looked up along.
inline constexpr int kTintChain = 8;

// On an animation player paused by an aura freeze.
struct AnimRateFreeze {};

using Rgb = std::array<uint8_t, 3>;

// A probe value: white space trimmed, leading '#'s dropped, the rest hexadecimal (an optional
// leading '+'); none when that fails.
std::optional<Rgb> parse_tint_probe(std::string_view text);
// QUARNEL_TINT_PROBE, read once.
std::optional<Rgb> tint_probe();
// 0xFF000000 + red × 65536 + green × 256 + blue.
constexpr uint32_t tint_word(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Writes the opacity into the model entity and all its descendants; returns the entities visited.
std::set<engine::Entity> author_descendants(engine::World& w, engine::Entity entity, float alpha, float now);

// The ramp, the fade value and (while translucent, plus the one frame that restores the opaque
// materials) the parts and the billboard cards that follow them. It walks the unit's hierarchy
// and many part components, so it takes the world.
void apply_aura_alpha(engine::World& w);

using TintRigs = engine::Query<engine::Entity, const quarnel_world::rig_palette::RigSkin&>;
using TintLinks = engine::Query<engine::Entity, engine::Opt<const AuraNodes>, engine::Opt<const quarnel_world::model_mat::ParentModel>>;
void apply_aura_tint(TintRigs rigs, TintLinks links, engine::Option<engine::ResMut<quarnel_world::model_mat::InstanceTints>> tints,
                     engine::Local<bool> reported);

using RateUnits = engine::Query<engine::Entity, const AuraNodes&, engine::Opt<const entities::mount::MountChild>>;
using RatePlayers = engine::Query<engine::Entity, engine::Mut<engine::AnimationPlayer>, engine::Opt<const AnimRateFreeze>>;
void apply_aura_anim_rate(RateUnits units, RatePlayers players, engine::Commands commands);

// The "aur" trace line of a freeze or a thaw.
void trace_clock_edge(const char* label, engine::Entity entity, const engine::AnimationPlayer& player);

}  // namespace quarnel_app::aura_visual
