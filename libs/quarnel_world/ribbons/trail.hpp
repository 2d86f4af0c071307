// Ribbon trails: a strip of quads between pairs of points ("edges") that a ribbon emitter lays down
// behind a moving joint at a fixed rate; edges fall with gravity, expire after their lifetime and
// fade along the strip by age. At most 512 edges per ribbon.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/commands.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/particles/quads.hpp"
#include "quarnel_world/ride_frame.hpp"

namespace quarnel_world::ribbons {

using quarnel_m2::ribbons::RibbonEmitterDef;

inline constexpr size_t kMaxEdges = 512;

struct Edge {
    glm::vec3 top{0.0f};
    glm::vec3 bottom{0.0f};
    float born = 0;  // elapsed seconds when laid down
    float fall = 0;  // seconds of gravity accumulated
};

struct RibbonTrail {
    std::deque<Edge> edges;  // oldest first
    std::optional<ride_frame::StoredFrame> ride;
    glm::vec4 model_bounds{0.0f};  // bounds centre (engine axes) and the water-test value
    RibbonEmitterDef def;
    std::optional<engine::Entity> parent;
    std::optional<engine::Entity> anim_source;
    std::optional<engine::Entity> owner;
    particles::ImageHandle texture;
    std::optional<particles::EmitterFade> fade;
    glm::vec3 offset{0.0f};  // the emitter in the parent's frame, engine axes
    float emit_carry = 0;
    float clock = 0;
    float order_bias = 1;

    const std::deque<Edge>& strip_world() const { return edges; }
};

struct RibbonVerdict {
    uint64_t live = 0;
    uint64_t drawn = 0;
};

// The trail a ribbon record spawns, or none (QUARNEL_NO_PARTICLES present, no texture, no positive
// emission rate or width).
std::optional<RibbonTrail> make_trail(const quarnel_assets::m2::ModelRibbon& record, engine::Entity parent,
                                      bool joint_relative, float scale, std::optional<engine::Entity> anim_source,
                                      std::optional<engine::Entity> owner,
                                      std::optional<particles::EmitterFade> fade);
std::optional<engine::Entity> spawn_ribbon(engine::Commands& commands, const quarnel_assets::m2::ModelRibbon& record,
                                           engine::Entity parent, bool joint_relative, float scale,
                                           std::optional<engine::Entity> anim_source,
                                           std::optional<engine::Entity> owner,
                                           std::optional<particles::EmitterFade> fade);

// The distance cull of a faded ribbon: false once the fade band has run out (radius 7 and below).
bool within_fade(const particles::EmitterFade& fade, glm::vec3 eye);

// Pops edges that reached their lifetime, then lets the rest fall for dt.
void expire_and_fall(RibbonTrail& trail, float elapsed, float dt);
// A culled ribbon's edges neither expire nor age: their birth moves with the frame.
void hold_while_culled(RibbonTrail& trail, float dt);
// Lays down this frame's edges at point p with strip direction u (already in the ride frame).
void emit_edges(RibbonTrail& trail, glm::vec3 p, glm::vec3 u, float above, float below, float elapsed, float dt);

struct TexCell {
    float u0 = 0, u1 = 1, v_top = 0, v_bottom = 1;
};
TexCell tex_cell(const RibbonEmitterDef& def);

struct StripInput {
    bool emitting = false;
    glm::vec3 p{0.0f}, u{0.0f, 1.0f, 0.0f};  // world frame
    float above = 0, below = 0;
    float elapsed = 0;
    glm::vec4 color{0.0f};
    std::optional<glm::mat4> ride;  // the stored frame's matrix
};
// The strip's points, newest first: whether it has at least two.
size_t strip_points(const RibbonTrail& trail, bool emitting);
// Appends one quad per consecutive pair of strip points; returns the head (the emitter point, or
// the middle of the newest edge while draining).
glm::vec3 build_strip(const RibbonTrail& trail, const StripInput& in, std::vector<particles::quads::Vertex>& out);

}  // namespace quarnel_world::ribbons
