/*
 * Samples the ground under units, smooths the normals and writes the resulting tilt to the conform
 * nodes. conform_units gathers the nodes and hands conform_frame two callbacks, a pose lookup and
 * a ground ray, so the smoothing itself doesn't touch the ECS world. The state carries one
 * smoothed normal per target between frames, and nodes with the same target share its sample.
 * Rotations come back as a list and are applied afterwards.
 */
#include "quarnel_app/game/entities/conform.hpp"

#include <cmath>
#include <set>
#include <unordered_set>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::entities::conform {

namespace {
const engine::log::Target kLog{"quarnel_app::entities"};
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

float pitch_of(glm::vec3 n) { return std::atan2(n.z, n.y); }
}  // namespace

std::optional<glm::vec3> classify_hit(std::optional<glm::vec3> normal) {
    if (!normal) return kUp;
    if (!(normal->y >= kWallY)) return kUp;  // a NaN normal counts as none
    // Up and nothing differ for conform_frame: up levels the unit over time, nothing keeps its
    // last smoothed normal. The limit 0.3572 is a slope of about 69 degrees.
    if (normal->y < kCliffY) return std::nullopt;
    return *normal;
}

glm::quat node_rotation(uint8_t mode, glm::vec3 n) {
    if (mode == 3) {
        // A blend of two normals isn't unit length and can come close to zero, so it is measured
        // before the division.
        const float len = glm::length(n);
        if (!(len > 1e-6f) || !std::isfinite(len)) return glm::quat(1, 0, 0, 0);
        const glm::vec3 to = n / len;
        const float c = glm::dot(kUp, to);
        // Opposite directions have a zero cross product and no single shortest arc, so a half turn
        // about x is picked.
        if (c < -1.0f + 1e-6f) return glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));
        const glm::vec3 axis = glm::cross(kUp, to);
        // Half-angle form of the shortest arc, exact at identity.
        return glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
    }
    if (mode == 1) {
        const float a = pitch_of(n);
        if (!std::isfinite(a)) return glm::quat(1, 0, 0, 0);
        return glm::angleAxis(a, glm::vec3(1, 0, 0));
    }
    return glm::quat(1, 0, 0, 0);
}

ConformFrame conform_frame(ConformState& state, float dt, std::span<const NodeInput> nodes, const TargetLookup& target,
                           const GroundRay& ray) {
    ConformFrame out;
    // Raising the base to dt makes the smoothing independent of the frame rate: 1/60 s keeps about
    // 0.90 of the gap, and two such frames keep 0.81, the same as one of 1/30 s. A negative or
    // non-finite dt gives 1, which holds the old normal.
    const float k = std::pow(kSmoothBase, std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f);
    std::unordered_set<engine::Entity> referenced, sampled;
    for (const NodeInput& in : nodes) {
        const auto pose = target(in.conform.target);
        if (!pose) continue;
        const engine::Entity t = in.conform.target;
        // Forgetting the normal lets the unit take a new sample at once when it is no longer
        // parked; until then its node keeps the rotation it had.
        if (pose->parked) {
            state.normals.erase(t);
            continue;
        }
        referenced.insert(t);
        if (!sampled.contains(t)) {
            sampled.insert(t);
            const auto sample =
                classify_hit(ray(pose->translation + kUp * kRayRise, -kUp, kRayLength));
            auto it = state.normals.find(t);
            if (it == state.normals.end()) {
                state.normals.emplace(t, sample.value_or(kUp));
            } else if (sample) {
                it->second = *sample + (it->second - *sample) * k;
            }
        }
        // Normals are stored in world axes, so a turning unit doesn't disturb the smoothing; the
        // inverse brings them into its own axes.
        const glm::vec3 local = glm::inverse(pose->rotation) * state.normals.at(t);
        out.rotations.emplace_back(in.node, node_rotation(in.conform.mode, local));
        ++out.processed;
        const float a = pitch_of(local);
        if (out.max_target == engine::Entity::PLACEHOLDER || std::abs(a) > std::abs(out.max_pitch)) {
            out.max_pitch = a;
            out.max_target = t;
        }
    }
    // Targets that vanished or lost their nodes would otherwise pile up in the map.
    std::erase_if(state.normals, [&](const auto& kv) { return !referenced.contains(kv.first); });
    return out;
}

namespace {

std::optional<TargetPose> pose_of(const engine::World& w, engine::Entity e) {
    // A target that is itself a conform node gives no pose, so nodes pointing at it are skipped.
    if (w.has<ConformNode>(e)) return std::nullopt;
    const auto* t = w.get<engine::Transform>(e);
    if (!t) return std::nullopt;
    return TargetPose{t->translation, t->rotation, w.has<quarnel_world::rig_anim::AnimParked>(e)};
}

}  // namespace

void conform_units(engine::World& w, ConformState& state) {
    if (!state.switched_off) state.switched_off = quarnel_app::switches::no_mount_tilt.present();
    if (*state.switched_off) return;
    std::vector<NodeInput> nodes;
    for (auto [e, node] : w.query<engine::Entity, const ConformNode&>()) nodes.push_back({e, node});
    // With no nodes but leftover normals the run goes on, so that conform_frame can erase them.
    if (nodes.empty() && state.normals.empty()) return;

    namespace coll = quarnel_world::collision;
    static const coll::CollisionWorld empty_world;
    const auto* cw = w.res<coll::CollisionWorld>();
    std::optional<quarnel_world::lane::decal::WorldDecal> receivers;
    const GroundRay ray = [&](glm::vec3 origin, glm::vec3 dir, float length) -> std::optional<glm::vec3> {
        if (!cw) return std::nullopt;
        // Built at the first ray of the run and kept for the rest, so a run without rays skips the
        // query.
        if (!receivers) {
            std::set<engine::Entity> rs;
            for (auto [r] : w.query<engine::Entity, engine::With<coll::GroundDecalSurface, coll::Collider>>()) rs.insert(r);
            receivers.emplace(*cw, std::move(rs));
        }
        const auto hit = coll::cast_ray_normal(*cw, origin, dir, length, {coll::kMoverMask, nullptr},
                                               [&](engine::Entity e) { return receivers->receives(e); });
        if (!hit) return std::nullopt;
        return hit->normal;
    };
    const auto* time = w.res<engine::FrameTime>();
    const float dt = time ? time->delta_secs() : 0.0f;
    const double elapsed = time ? time->elapsed_secs_f64() : 0.0;
    const ConformFrame frame =
        conform_frame(state, dt, nodes, [&](engine::Entity e) { return pose_of(w, e); }, ray);
    for (const auto& [node, rotation] : frame.rotations) {
        const auto* t = w.get<engine::Transform>(node);
        if (t && t->rotation == rotation) continue;
        if (auto* m = w.get_mut<engine::Transform>(node)) m->rotation = rotation;
    }
    if (frame.processed > 0 && elapsed >= state.next_log) {
        state.next_log = elapsed + 1.0;
        engine::log::debug(kLog, "terrain conform: {} conforming units, max pitch {:+.3f} rad on {}v{} ({} tracked)",
                           frame.processed, frame.max_pitch, frame.max_target.index, frame.max_target.gen,
                           state.normals.size());
    }
}

}  // namespace quarnel_app::entities::conform
