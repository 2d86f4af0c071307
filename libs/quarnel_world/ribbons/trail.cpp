/*
 * Builds a ribbon trail from a model record and turns it into quads frame by frame. The edge deque
 * ties the steps together: emit_edges appends at the back, expire_and_fall pops at the front, and
 * build_strip walks it backwards from the newest edge. That works because births rise from front
 * to back. Edges are kept in the ride frame, while the live emitter point reaches build_strip in
 * world space.
 */
#include "quarnel_world/ribbons/trail.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_m2/value_track.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::ribbons {

namespace {

glm::vec3 through(const std::optional<glm::mat4>& m, glm::vec3 p) {
    return m ? glm::vec3(*m * glm::vec4(p, 1.0f)) : p;
}

}  // namespace

std::optional<RibbonTrail> make_trail(const quarnel_assets::m2::ModelRibbon& record, engine::Entity parent,
                                      bool joint_relative, float scale, std::optional<engine::Entity> anim_source,
                                      std::optional<engine::Entity> owner,
                                      std::optional<particles::EmitterFade> fade) {
    if (quarnel_world::switches::no_particles.present() || !record.texture) return std::nullopt;
    RibbonTrail t;
    t.def = record.definition;
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones.
    if (!(t.def.edges_per_second > 0.0f)) return std::nullopt;
    const float above = quarnel_m2::value_track::peak(t.def.height_above);
    const float below = quarnel_m2::value_track::peak(t.def.height_below);
    if (!(std::max(above, 0.0f) + std::max(below, 0.0f) > 0.0f)) return std::nullopt;
    quarnel_m2::Vec3 pos = t.def.position;
    // The pivot is subtracted while both positions are still in game axes; after the conversion
    // below the components would no longer match.
    if (joint_relative)
        for (int i = 0; i < 3; ++i) pos[i] -= record.bone_pivot[i];
    t.offset = quarnel_assets::coords::game_to_engine(pos);
    // Stays between 1 and 32: scale 2 with reach 1.75 gives floor(3.5) + 1 = 4.
    t.order_bias = std::min(std::floor(std::max(scale * record.reach, 0.0f)) + 1.0f, 32.0f);
    t.model_bounds = glm::vec4(record.model_center, record.model_radius);
    t.parent = parent;
    t.anim_source = anim_source;
    t.owner = owner;
    t.texture = *record.texture;
    t.fade = std::move(fade);
    return t;
}

std::optional<engine::Entity> spawn_ribbon(engine::Commands& commands, const quarnel_assets::m2::ModelRibbon& record,
                                           engine::Entity parent, bool joint_relative, float scale,
                                           std::optional<engine::Entity> anim_source,
                                           std::optional<engine::Entity> owner,
                                           std::optional<particles::EmitterFade> fade) {
    auto trail = make_trail(record, parent, joint_relative, scale, anim_source, owner, std::move(fade));
    if (!trail) return std::nullopt;
    return commands.spawn(engine::Transform{}, std::move(*trail)).id();
}

bool within_fade(const particles::EmitterFade& fade, glm::vec3 eye) {
    return fade.radius > 7.0f || fade.distance_alpha(eye, false) > 0.0f;
}

// Expiry can stop at the first edge still young enough, since the ones behind it were born later.
void expire_and_fall(RibbonTrail& t, float elapsed, float dt) {
    const float life = t.def.edge_lifetime;
    while (!t.edges.empty() && elapsed - t.edges.front().born >= life) t.edges.pop_front();
    for (Edge& e : t.edges) {
        // This is gravity * ((fall + dt)² - fall²), so the steps add up to the same drop at any
        // frame rate. With gravity -1 and dt 0.5, an edge starting at fall 0 moves -0.25, then
        // -0.75, in total -1 after one second.
        const float d = (2.0f * e.fall + dt) * t.def.gravity * dt;
        e.top.y += d;
        e.bottom.y += d;
        e.fall += dt;
    }
}

// Moving the birth by dt cancels the advance of the clock, so elapsed - born stays put. Positions
// and fall are untouched, so the edges resume their drop where they stopped.
void hold_while_culled(RibbonTrail& t, float dt) {
    for (Edge& e : t.edges) e.born += dt;
}

void emit_edges(RibbonTrail& t, glm::vec3 p, glm::vec3 u, float above, float below, float elapsed, float dt) {
    // The fraction left over is carried to the next frame: 20 edges per second over 0.12 s gives
    // 2.4, so two edges now and 0.4 kept.
    const float x = t.def.edges_per_second * dt + t.emit_carry;
    const float whole = std::max(std::floor(x), 0.0f);
    t.emit_carry = x - whole;
    size_t n = size_t(whole);
    // Edges beyond the cap are dropped, not postponed, because their count has already left the
    // carry.
    n = std::min(n, t.edges.size() > kMaxEdges ? size_t(0) : kMaxEdges - t.edges.size());
    for (size_t k = n; k-- > 0;) {
        // Spreads the births over the frame, oldest first to keep the deque in order: two edges in
        // 0.12 s get offsets 0.06 and 0. They share one position and differ in birth and fall.
        const float o = float(k) * dt / float(n);
        t.edges.push_back(Edge{p + u * above, p - u * below, elapsed - o, o});
    }
}

// Slots count along the rows. With 2 rows and 4 columns, slot 5 is row 1, column 1: u 0.25 to 0.5,
// v 0.5 to 1. Zero rows or columns count as one, which keeps the divisions valid, and a slot past
// the end takes the last cell.
TexCell tex_cell(const RibbonEmitterDef& def) {
    const uint32_t r = std::max<uint16_t>(def.tile_rows, 1), c = std::max<uint16_t>(def.tile_columns, 1);
    const uint32_t s = std::min<uint32_t>(def.texture_slot, r * c - 1);
    const uint32_t row = s / c, column = s % c;
    return {float(column) / float(c), float(column + 1) / float(c), float(row) / float(r), float(row + 1) / float(r)};
}

size_t strip_points(const RibbonTrail& t, bool emitting) { return t.edges.size() + (emitting ? 1 : 0); }

glm::vec3 build_strip(const RibbonTrail& t, const StripInput& in, std::vector<particles::quads::Vertex>& out) {
    struct Point {
        glm::vec3 top, bottom;
        float age;
    };
    std::vector<Point> points;
    points.reserve(strip_points(t, in.emitting));
    // The emitter itself is the newest point, at age 0, so the strip stays attached to it between
    // two laid edges. It is already in world space and skips the ride matrix.
    if (in.emitting) points.push_back({in.p + in.u * in.above, in.p - in.u * in.below, 0.0f});
    for (auto it = t.edges.rbegin(); it != t.edges.rend(); ++it)
        points.push_back({through(in.ride, it->top), through(in.ride, it->bottom),
                          std::clamp((in.elapsed - it->born) / t.def.edge_lifetime, 0.0f, 1.0f)});
    const glm::vec3 head = in.emitting ? in.p
                           : t.edges.empty()
                               ? glm::vec3(0.0f)
                               : 0.5f * (through(in.ride, t.edges.back().top) + through(in.ride, t.edges.back().bottom));
    const TexCell cell = tex_cell(t.def);
    // Age moves the texture coordinate across the cell, from u0 when new to u1 at the end of life;
    // the colour is the same for the whole strip.
    const auto u_of = [&](float age) { return cell.u0 + age * (cell.u1 - cell.u0); };
    // Written as i + 1 < size so that an empty list does not wrap around; fewer than two points
    // append nothing.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point &a = points[i], &b = points[i + 1];
        out.push_back({a.bottom, {u_of(a.age), cell.v_bottom}, in.color});
        out.push_back({b.bottom, {u_of(b.age), cell.v_bottom}, in.color});
        out.push_back({b.top, {u_of(b.age), cell.v_top}, in.color});
        out.push_back({a.top, {u_of(a.age), cell.v_top}, in.color});
    }
    return head;
}

}  // namespace quarnel_world::ribbons
