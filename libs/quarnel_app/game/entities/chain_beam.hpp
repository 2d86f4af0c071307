// Chain beams: the lightning-like bolts of chain spells and of channels that tie a caster to its
// target, rebuilt every frame as jittered strands between the hops' attachment points and drawn
// as camera-facing ribbons in the effect lane. The hop list is what the spell messages leave on
// the caster.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_world/lane/buffer.hpp"

namespace engine {
class AssetServer;
template <class A>
class Assets;
class FrameTime;
struct GlobalTransform;
template <class C>
struct Opt;
template <class... C>
struct With;
}  // namespace engine
namespace quarnel_app::net {
struct ObjectStore;
struct GuidIndex;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::creature_anim::spell_visual {
struct SpellVisuals;
}
namespace quarnel_world::view {
struct WorldCamera;
}
namespace quarnel_app::entities::equipment {
struct OverheadFallback;
}

namespace quarnel_app::entities::chain_beam {

struct ChainHops {
    std::vector<engine::Entity> hops;
};

// A bolt aims at the spell visual's destination point (creature_anim::spell_visual::destination_point);
// this one is tried second, and for an index beyond the table.
inline constexpr uint16_t kFallbackAttachment = 34;
inline constexpr uint32_t kMaxSegments = 256;

// One bolt, joining hop i to hop i + 1 while it shows.
struct Bolt {
    std::vector<std::vector<glm::vec3>> strands;  // world points, kept from frame to frame
    float start = 0;                              // elapsed seconds
    float end = 0;
};

struct ChainBeam {
    std::vector<engine::Entity> hops;  // the caster, then the targets in order
    std::vector<Bolt> bolts;
    std::string texture_path;  // as the table names it
    float segment_length = 0, half_width = 0, noise_scale = 0, scroll_period = 0;
    uint32_t bolt_life_ms = 0, bolt_stagger_ms = 0;
    engine::Handle<engine::Image> texture;
    engine::Entity owner;
    uint32_t spell = 0;
    float end_time = 0;  // for beams that are not persistent
    float scroll_phase = 0;
    uint32_t rng = 0;
    uint16_t attachment = kFallbackAttachment;
    bool persistent = false;
};

// The jitter generator's first state for a spell.
[[nodiscard]] constexpr uint32_t chain_seed(uint32_t spell) { return (spell * 0x9E3779B1u) ^ 0x9E3779B9u; }

// Segments of a strand over a bolt of `length`: two without a positive segment length, else
// ⌊length / segment + 2⌋ kept within 2 (for results below 3) and 256.
[[nodiscard]] uint32_t segments_for(float length, float segment);

// The straight line a → b in n segments (n + 1 points), each interior point pushed by three
// draws of `rng` scaled by noise × length; written into `out`.
void fresh_strand(glm::vec3 a, glm::vec3 b, uint32_t n, float noise, uint32_t& rng, std::vector<glm::vec3>& out);

// Takes the new shape: the ends at once and the interior a quarter of the way, when the strand has
// the same number of points; else the new points as they are.
void settle_strand(std::vector<glm::vec3>& strand, std::span<const glm::vec3> fresh);

// The camera-facing ribbon of a strand as quads (four vertices a segment), tapering to its tips.
void ribbon_quads(std::span<const glm::vec3> q, glm::vec3 forward, float half_width, float u_offset,
                  std::vector<quarnel_world::lane::EffectVertex>& out);

using Stores = engine::Query<engine::Entity, const quarnel_app::net::ObjectStore&, engine::Opt<const ChainHops>>;
using Beams = engine::Query<engine::Entity, const ChainBeam&>;

void spawn_chain_beams(engine::Commands cmds, engine::Option<engine::Res<engine::FrameTime>> time,
                       engine::MessageReader<creature_anim::ChainProcPlay> plays,
                       engine::MessageReader<creature_anim::SpellKitFx> kits,
                       engine::Option<engine::Res<creature_anim::spell_visual::SpellVisuals>> visuals,
                       engine::Option<engine::Res<ui_action::Spells>> spells,
                       engine::Option<engine::ResMut<engine::AssetServer>> server,
                       engine::Option<engine::Res<quarnel_app::net::GuidIndex>> guids, Stores stores, Beams beams);

using Cameras = engine::Query<engine::Entity, const engine::GlobalTransform&, engine::With<quarnel_world::view::WorldCamera>>;
using Heights = engine::Query<const equipment::OverheadFallback&>;
using LiveBeams = engine::Query<engine::Entity, engine::Mut<ChainBeam>>;

// The frame's scratch list of new strand points, reused.
struct StrandScratch {
    std::vector<glm::vec3> points;
    std::vector<quarnel_world::lane::EffectVertex> vertices;
};

void simulate_chain_beams(engine::Option<engine::Res<engine::FrameTime>> time, engine::Commands cmds,
                          engine::Option<engine::ResMut<quarnel_world::lane::EffectQuads>> lane,
                          engine::Option<engine::Res<engine::Assets<engine::Image>>> images, Cameras cameras,
                          missile::Rigs rigs, missile::Globals worlds, Heights heights, LiveBeams beams,
                          engine::Local<StrandScratch> scratch);

}  // namespace quarnel_app::entities::chain_beam
