/*
 * Keeps server-moved units on the ground and decides which of them swim. Both passes get their
 * collision through ground_view and pick units by the same eligibility rule. The swimming pass
 * leaves a marker that makes the clamping pass skip the unit. Each clamp is remembered in
 * GroundClamped, which lets later runs skip units at rest, sweep on from the last clamped spot, or
 * return to the height the server gave.
 */
#include "quarnel_app/game/net/motion/ground.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <string>
#include <unordered_set>

#include <fmt/format.h>
#include <vector>

#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/game/net/motion/collision_ground.hpp"
#include "quarnel_app/game/net/motion/liquid_floor.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::net::motion::ground {

namespace {

using spline::CreatureSwimming;
using spline::Spline;
using spline::SwimEvaluated;

// A player qualifies while a spline moves it, and afterwards through the GroundClamped record that
// ride left behind, unless it has RemoteMotion. Kinds other than unit and player are refused.
bool eligible(const engine::World& w, engine::Entity e, const NetEntity& ne) {
    if (w.has<Embodied>(e)) return false;
    if (ne.kind == EntityKind::Unit) return true;
    // Other players move by relayed blocks; only a server ride of theirs is seated here.
    return ne.kind == EntityKind::Player && (w.has<Spline>(e) || w.has<GroundClamped>(e)) &&
           !w.has<remote::RemoteMotion>(e);
}

// Converts from y-up world axes to the z-up game axes: (1, 2, 3) becomes (-3, -1, 2).
glm::vec3 game_point(glm::vec3 p) { return {-p.z, -p.x, p.y}; }

// Collects the entities first, so that the caller can add and remove components without an open
// query.
std::vector<engine::Entity> eligible_units(engine::World& w) {
    std::vector<engine::Entity> out;
    for (auto [e, ne] : w.query<engine::Entity, const NetEntity&, engine::With<engine::Transform>>())
        if (eligible(w, e, ne)) out.push_back(e);
    return out;
}

}  // namespace

// The higher of floor and liquid carries the unit. With feet at 10 and a step height of 2, a floor
// at 11.5 is stepped onto, while one at 12.5 keeps the old height and reports neither ground nor a
// missing floor. A lower floor is taken in one step, however deep it lies.
StepResult FlatGround::grounded_step(glm::vec3 centre, glm::vec3 velocity, float dt, const StepOptions& o) const {
    StepResult r;
    r.centre = centre + velocity * dt;
    const float feet = centre.y - kCapsuleLift;
    std::optional<float> floor = floor_;
    if (o.liquid_floor) floor = floor ? std::max(*floor, *o.liquid_floor) : *o.liquid_floor;
    // A floor above the step height is a wall for this mover; none means a fall.
    if (!floor || *floor > feet + o.step_height) {
        r.no_floor = !floor;
        r.centre.y = centre.y;
        return r;
    }
    r.centre.y = *floor + o.hover_height + kCapsuleLift;
    r.on_ground = true;
    return r;
}

glm::vec3 FlatGround::airborne_step(glm::vec3 centre, glm::vec3 velocity, float dt) const {
    glm::vec3 next = centre + velocity * dt;
    // The floor stops a fall: the capsule's feet never pass below it.
    if (floor_ && next.y - kCapsuleLift < *floor_) next.y = *floor_ + kCapsuleLift;
    return next;
}

// A ClampWorld with a world in it takes precedence over the real collision. Otherwise an adapter
// is built for this call, and the third member of the result owns it: the raw pointer is valid
// only while that GroundView, or a copy of it, lives. The adapter refers to the collision
// resource, so the view must not be kept beyond it. Without either source the result is empty and
// both passes do nothing.
std::optional<GroundView> ground_view(const engine::World& w) {
    if (const auto* clamp = w.res<ClampWorld>(); clamp && clamp->world)
        return GroundView{clamp->world.get(), clamp->epoch, nullptr};
    const auto* collision = w.res<quarnel_world::collision::CollisionWorld>();
    if (!collision) return std::nullopt;
    const auto* epoch = w.res<quarnel_world::collision::ColliderEpoch>();
    auto view = std::make_shared<const CollisionGround>(*collision,
                                                        w.res<quarnel_world::collision::MoverTraceExclusions>());
    return GroundView{view.get(), epoch ? epoch->value : 0, view};
}

std::optional<RayHit> FlatGround::ray_down(glm::vec3 origin, float length) const {
    // Both limits are inclusive: a floor at the origin is a hit at distance 0, and one exactly at
    // the ray's length still counts.
    if (!floor_ || *floor_ > origin.y || origin.y - *floor_ > length) return std::nullopt;
    return RayHit{origin.y - *floor_, 1.0f};
}

// On unless the switch reads exactly "0" or "off". The answer is fixed at the first call.
bool seat_memory() {
    static const bool on = [] {
        const auto v = quarnel_app::switches::clamp_seat.var();
        return !(v && (*v == "0" || *v == "off"));
    }();
    return on;
}

// Separate limits for entering and leaving keep a unit at the edge from flickering. With a
// threshold of 1.5, a depth of 1.5 does not start swimming, but a swimmer goes on until the depth
// is below 1.5 - kSwimHysteresis.
bool swims(bool swimming_now, float depth, float threshold) {
    return swimming_now ? depth >= threshold - kSwimHysteresis : depth > threshold;
}

// Three quarters of the unit's collision height: 2 yards give 1.5. Units without a known height
// use the fixed threshold.
float swim_threshold(const entities::collision_height::CollisionHeight* height) {
    return height ? 0.75f * height->yards : kSwimThreshold;
}

// Tests the units that need it, collects the differences and applies them at the end.
// SwimEvaluated means that a unit was tested in the present collider epoch.
void mark_swimming_creatures(engine::World& w) {
    const auto clamp = ground_view(w);
    if (!clamp) return;
    // New or removed colliders may have moved a surface: every unit is tested again.
    auto& remembered = w.init_resource<SwimEpoch>();
    if (remembered.epoch != clamp->epoch) {
        remembered.epoch = clamp->epoch;
        std::vector<engine::Entity> evaluated;
        // Gathered before removal, because removing a component while the query walks its holders
        // would disturb the walk.
        for (auto [e] : w.query<engine::Entity, engine::With<SwimEvaluated>>()) evaluated.push_back(e);
        for (engine::Entity e : evaluated) w.remove<SwimEvaluated>(e);
    }
    // Only units that moved or changed their fields since the last run, and the untested ones.
    std::unordered_set<uint64_t> changed;
    for (auto [e] : w.query<engine::Entity, engine::Changed<engine::Transform>>()) changed.insert(e.bits());
    for (auto [e] : w.query<engine::Entity, engine::Changed<ObjectStore>>()) changed.insert(e.bits());
    const quarnel_world::terrain::WorldPoint point(w);
    const bool liquids = world_liquids(w);
    std::vector<std::pair<engine::Entity, bool>> verdicts;
    for (engine::Entity e : eligible_units(w)) {
        if (w.has<SwimEvaluated>(e) && !changed.contains(e.bits())) continue;
        const auto* t = w.get<engine::Transform>(e);
        const auto* store = w.get<ObjectStore>(e);
        const bool now = w.has<CreatureSwimming>(e);
        // Until the room tracker has placed the unit, water under a building's floor would count as
        // its own; wait for the room. A new unit has none in its first frame (the tracker follows
        // it only once it is published), so it waits too.
        const auto subject = quarnel_world::terrain::RoomSubject::of(e);
        // Leaving here without setting SwimEvaluated brings an untested unit up again in the next
        // run. A unit already swimming does not wait.
        if (!now && !point.room_settled(subject)) continue;
        bool verdict = false;
        // At least one of the mask's bits must be set in the field. Without a store or such a bit
        // the verdict stays false, which also ends swimming in progress.
        if (store && (store->fields.raw(46) & 0x8808u)) {
            const glm::vec3 p = t->translation;
            // World liquids are asked by room and in game axes; without them the collision world's
            // liquid layer answers in world axes.
            const auto surface =
                liquids ? point.water_surface_at(subject, game_point(p)) : clamp->world->water_surface_at(p.x, p.z, p.y);
            // No surface gives a depth so low that it fails both limits, so a swimmer that leaves
            // the water stops too.
            const float depth = surface ? *surface - t->translation.y : -3.4028235e38f;
            verdict = swims(now, depth, swim_threshold(w.get<entities::collision_height::CollisionHeight>(e)));
        }
        if (verdict != now) verdicts.emplace_back(e, verdict);
        if (!w.has<SwimEvaluated>(e)) w.insert(e, SwimEvaluated{});
    }
    for (auto [e, swim] : verdicts) {
        if (swim)
            w.insert(e, CreatureSwimming{});
        else
            w.remove<CreatureSwimming>(e);
    }
}

// Accepts a decimal number with surrounding blanks and one leading plus: " +42 " gives 42. Empty
// text, "-1", "4a" and values beyond 32 bits give none, since the whole text must be consumed
// without an error.
std::optional<uint32_t> parse_clamp_trace(std::string_view v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    uint32_t out = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return out;
}

namespace {

std::optional<uint32_t> clamp_trace_display() {
    static const std::optional<uint32_t> id = [] {
        const auto v = quarnel_app::switches::clamp_trace.var();
        return v ? parse_clamp_trace(*v) : std::nullopt;
    }();
    return id;
}

bool clamp_cost() {
    // Presence alone counts, so even a value of "0" turns the report on.
    static const bool on = quarnel_app::switches::clamp_cost.var().has_value();
    return on;
}

// One run's tallies for the cost report.
struct ClampCost {
    // Every visited object ends up in exactly one of skipped, held and cast. The other counts are
    // details of the cast ones; reseat and armed need an earlier record and seat memory, and armed
    // here means recast at an unchanged seat, not the flag of the same name.
    uint32_t visited = 0, skipped = 0, held = 0, cast = 0, swept = 0, reseat = 0, armed = 0, hit = 0, moved = 0,
             no_floor = 0, ratchet = 0;
    // The most negative drop below the server's height so far; empty until a sweep ends lower.
    std::optional<float> deepest;
    std::string worst = "-";
};

}  // namespace

// Gives each unit one of three treatments: held if nothing changed, swept along its spline from
// the last clamped spot, or seated by a ray straight down. Only the height is changed; x and z
// remain as the movement set them.
void ground_clamp_creatures(engine::World& w) {
    const auto clamp = ground_view(w);
    if (!clamp) return;
    const auto started = std::chrono::steady_clock::now();
    const GroundWorld& ground = *clamp->world;
    const bool memory = seat_memory();
    const quarnel_world::terrain::WorldPoint point(w);
    const bool liquids = world_liquids(w);
    const auto traced = clamp_trace_display();
    ClampCost cost;
    // Every placed object is examined, so the cost report counts the ineligible ones as skipped.
    std::vector<engine::Entity> placed;
    for (auto [e, ne] : w.query<engine::Entity, const NetEntity&, engine::With<engine::Transform>>()) {
        ++cost.visited;
        if (eligible(w, e, ne)) placed.push_back(e);
        else ++cost.skipped;
    }
    for (const engine::Entity e : placed) {
        const Spline* path = w.get<Spline>(e);
        // Curved paths, rides on a transport and swimmers keep the height they were given.
        if ((path && (!path->linear || path->transport)) || w.has<CreatureSwimming>(e)) {
            ++cost.skipped;
            continue;
        }
        const auto* t = w.get<engine::Transform>(e);
        // A copy, because the tests and the new record further down need the position from before
        // the height is written.
        const glm::vec3 pos = t->translation;
        const auto* modes_c = w.get<modes::UnitMoveModes>(e);
        const uint32_t modes = modes_c ? modes_c->bits : 0;
        const GroundClamped* g = w.get<GroundClamped>(e);
        // Held: nothing moved since the last clamp found ground.
        if (g && g->armed && pos.x == g->clamped_x && pos.z == g->clamped_z && pos.y == g->clamped_y &&
            (!memory || (g->collider_epoch == clamp->epoch && g->modes == modes))) {
            // A record that found no ground is never held, so such a unit is cast again in every
            // run. With seat memory, new colliders or changed move modes end the hold as well.
            ++cost.held;
            continue;
        }
        // Re-clamping from the clamped height would walk the unit down step by step; start again from
        // the height the server gave.
        const float origin = (memory && g && pos.y == g->clamped_y) ? g->seat_y : pos.y;
        if (memory && g) {
            if (pos.x != g->clamped_x || pos.z != g->clamped_z || origin != g->seat_y)
                ++cost.reseat;
            else
                ++cost.armed;
        }
        std::optional<float> liquid;
        // With this mode bit, water can act as a floor; otherwise liquid stays empty and has no
        // part in the height.
        if (modes & 0x10000000u)
            liquid = water_walk_floor(point, liquids, ground, e, glm::vec3(pos.x, origin, pos.z));
        const float hover = (modes & 0x40000000u) ? 1.0f : 0.0f;
        // Id and start time together identify one spline. A new spline does not match the record,
        // so its first run is seated by the ray and later runs sweep.
        const std::optional<std::pair<uint32_t, spline::Clock::time_point>> key =
            path ? std::optional(std::pair(path->id, path->start)) : std::nullopt;
        const auto* body = w.get<NetEntity>(e);
        const uint32_t display = body && body->display ? *body->display : 0;
        // Testing traced first keeps an absent trace id from matching a body without a display.
        const bool trace = traced && body && body->display == traced;
        float height = origin;
        bool armed = false;
        ++cost.cast;
        // The path test is needed because two empty keys would compare equal and send a resting
        // unit into the sweep.
        if (path && g && g->spline_key == key) {
            ++cost.swept;
            const glm::vec3 from(g->clamped_x, g->clamped_y + kCapsuleLift, g->clamped_z);
            const glm::vec3 displacement(pos.x - g->clamped_x, 0.0f, pos.z - g->clamped_z);
            // The displacement is passed as a velocity over one second, so the step covers it
            // whole: 3 yards become 3 yards per second for 1 second.
            const StepResult r = ground.grounded_step(from, displacement, 1.0f, StepOptions{liquid, 2.0f, hover});
            // Over a missing floor the unit keeps the server's height instead of falling.
            height = r.no_floor ? origin : r.centre.y - kCapsuleLift;
            armed = r.on_ground;
            if (r.no_floor) ++cost.no_floor;
            if (height < origin - 0.0001f) {
                ++cost.ratchet;
                const float drop = height - origin;
                if (!cost.deepest || drop < *cost.deepest) {
                    cost.deepest = drop;
                    cost.worst = fmt::format("display={}@({:.0f},{:.0f}) y={:.2f}", display, pos.x, pos.z, origin);
                }
            }
            if (trace)
                io::trace::write("clmp", "display={} walk from_z={:.3f} seat_z={:.3f} d={:.3f} ground={} z={:.3f}", display,
                                 g->clamped_y, origin, glm::length(displacement), r.on_ground ? 1 : 0, height);
        } else {
            const auto hit = ground.ray_down(glm::vec3(pos.x, origin + kSeatRaise, pos.z), kSeatReach);
            std::optional<float> found;
            // The hit distance is measured from the raised start, so the raise has to be added
            // back before subtracting it.
            if (hit) found = origin + kSeatRaise - hit->distance;
            float floor = found.value_or(origin);
            if (liquid) floor = std::max(floor, *liquid);
            // Hovering adds one yard but does not lift the unit above the server's height: over a
            // floor at 10, an origin of 15 gives 11 and an origin of 10.4 stays 10.4.
            height = hover > 0 ? std::min(floor + 1.0f, origin) : floor;
            // Depends on the ray alone: a unit carried only by water stays unarmed and is cast
            // again next time.
            armed = hit.has_value();
            if (trace)
                io::trace::write("clmp",
                                 "display={} idle seat=({:.2f},{:.2f},{:.3f}) origin_z={:.3f} reach={:.2f} {} "
                                 "floor_z={} z={:.3f}",
                                 display, -pos.z, -pos.x, origin, origin + kSeatRaise, kSeatReach,
                                 hit ? fmt::format("hit d={:.3f} n.y={:+.3f}", hit->distance, hit->normal_y)
                                     : std::string("miss"),
                                 found ? fmt::format("{:.3f}", *found) : std::string("-"), height);
        }
        if (armed) ++cost.hit;
        if (height != pos.y) {
            w.get_mut<engine::Transform>(e)->translation.y = height;
            ++cost.moved;
        }
        // Comes last because g points to the record being replaced. The server's height and the
        // clamped one are stored side by side; the next run needs both to tell its own result from
        // a new position.
        w.insert(e, GroundClamped{key, pos.x, pos.z, clamp->epoch, origin, height, modes, armed});
    }
    if (clamp_cost()) {
        // The clock started after the ground view was fetched, so building that view is not part
        // of the time.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        fmt::print(stderr,
                   "[clamp-cost] visited={} skipped={} held={} cast={} swept={} reseat={} armed={} hit={} moved={} "
                   "noflr={} ratchet={} deepest={} worst={} ms={:.3f}\n",
                   cost.visited, cost.skipped, cost.held, cost.cast, cost.swept, cost.reseat, cost.armed, cost.hit,
                   cost.moved, cost.no_floor, cost.ratchet,
                   cost.deepest ? fmt::format("{:+.2f}", *cost.deepest) : std::string("-"), cost.worst, ms);
    }
}

}  // namespace quarnel_app::net::motion::ground
