/*
 * Turns terrain, walls and model collision meshes into triangle lists in engine axes, has a task
 * pool build them into colliders, and attaches the results to their entities on the caller's
 * thread. The data functions make plain MeshData, build_collider_task wraps it in a task, and a
 * PendingCollider carries that task on the entity until finish_colliders polls it and swaps it for
 * a Collider. Small hulls can take a detour through HullWelds, which gathers them per tile or prop
 * until flush hands them to a sink; spawn_weld puts such a batch on the same PendingCollider path.
 * Attaching and moving both raise ColliderEpoch, at most once per call.
 */
#include "quarnel_world/colliders.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_formats/models/collision.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_world::terrain_stream::collider {

// Chunks number their vertices from 0, so each chunk's indices are shifted by the vertices already
// gathered: after a first chunk of 145 positions, index 3 of the second becomes 148.
std::optional<MeshData> terrain_collider_data(std::span<const quarnel_formats::terrain::ChunkMesh> chunks) {
    MeshData d;
    for (const auto& c : chunks) {
        const auto base = uint32_t(d.vertices.size());
        for (const auto& p : c.positions) d.vertices.push_back(to_engine(p[0], p[1], p[2]));
        // A trailing incomplete triple is dropped; out-of-range indices go at build time.
        for (std::size_t i = 0; i + 3 <= c.indices.size(); i += 3)
            d.triangles.push_back({c.indices[i] + base, c.indices[i + 1] + base, c.indices[i + 2] + base});
    }
    if (d.triangles.empty()) return std::nullopt;
    return d;
}

// The corner pairs chain into one loop, 8 to 0 to 136 to 144 and back to 8, so the four quads
// share one winding sense. Turning one pair round would flip that wall's face, and the one-sided
// casts would then pass through it from the other side.
std::optional<MeshData> impassable_wall_data(std::span<const quarnel_formats::terrain::ChunkMesh> chunks) {
    constexpr float kTall = 32000.0f;
    constexpr std::pair<uint32_t, uint32_t> kSides[] = {{8, 0}, {136, 144}, {0, 136}, {144, 8}};
    MeshData d;
    for (const auto& c : chunks) {
        if (!c.impassable || c.positions.empty()) continue;
        float h = std::numeric_limits<float>::infinity();
        // Game z is the height here, and to_engine turns it into engine y. All four walls start at
        // this one lowest height, so their lower edges are level however the ground slopes.
        for (const auto& p : c.positions) h = std::min(h, p[2]);
        const auto n = c.positions.size();
        for (auto [a, b] : kSides) {
            // A chunk with too few positions loses just the sides it cannot form: with 137
            // positions, 8-0 and 0-136 remain.
            if (a >= n || b >= n) continue;
            const auto base = uint32_t(d.vertices.size());
            const auto& pa = c.positions[a];
            const auto& pb = c.positions[b];
            d.vertices.push_back(to_engine(pa[0], pa[1], h));
            d.vertices.push_back(to_engine(pb[0], pb[1], h));
            d.vertices.push_back(to_engine(pb[0], pb[1], h + kTall));
            d.vertices.push_back(to_engine(pa[0], pa[1], h + kTall));
            d.triangles.push_back({base, base + 1, base + 2});
            d.triangles.push_back({base, base + 2, base + 3});
        }
    }
    if (d.triangles.empty()) return std::nullopt;
    return d;
}

// Vertices go to engine axes first, then are scaled, rotated and translated, so the scale is read
// along engine axes. Indices are copied unshifted, since there is a single vertex list;
// out-of-range ones are left for build_mesh_collider to drop.
std::optional<MeshData> placement_collider_data(const quarnel_formats::models::collision::CollisionMesh* mesh,
                                                const PlacementTransform& t) {
    if (!mesh || mesh->indices.size() < 3) return std::nullopt;
    MeshData d;
    d.vertices.reserve(mesh->vertices.size());
    for (const auto& v : mesh->vertices)
        d.vertices.push_back(t.rotation * (to_engine(v[0], v[1], v[2]) * t.scale) + t.translation);
    for (std::size_t i = 0; i + 3 <= mesh->indices.size(); i += 3)
        d.triangles.push_back({mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]});
    return d;
}

// The stop request is looked at once, before the build starts; a build already running goes to its
// end.
BuildTask build_collider_task(engine::TaskPool& pool, MeshData data) {
    return pool.spawn([d = std::move(data)](std::stop_token stop) mutable -> std::optional<collision::MeshCollider> {
        if (stop.stop_requested()) return std::nullopt;
        return collision::build_mesh_collider(std::move(d));
    });
}

namespace {
bool read_bare() { return quarnel_world::switches::bare_doodad_colliders.present(); }
bool read_no_bodies() { return quarnel_world::switches::no_doodad_bodies.present(); }
constinit engine::env::Once<bool> bare_once(&read_bare);
constinit engine::env::Once<bool> no_bodies_once(&read_no_bodies);
}  // namespace

bool doodad_hulls_bare() { return bare_once.get(); }
bool doodad_bodies_disabled() { return no_bodies_once.get(); }

FinishStats finish_colliders(engine::World& w, std::chrono::microseconds budget) {
    // The stream's clock when there is one, so the budget is the one tests drive.
    const auto now = w.res<terrain::StreamClock>() ? w.res<terrain::StreamClock>()->now : terrain::StreamClock{}.now;
    // Measured from before the polling, so the reported milliseconds include it, while the
    // budget's deadline is set after it.
    const auto start = now();
    FinishStats stats;
    // Entities are gathered before any work, because attaching inserts and removes components,
    // which must not happen while the query is walking them.
    std::vector<engine::Entity> all;
    for (auto [e] : w.query<engine::Entity, engine::With<PendingCollider>>()) all.push_back(e);
    stats.pending = all.size();
    std::vector<engine::Entity> ready;
    for (auto e : all) {
        // Each pending build is polled, even past kReadyCap. A finished collider beyond the cap
        // stays in its component and is gathered by a later call.
        auto* pc = w.get_mut<PendingCollider>(e);
        if (!pc) continue;
        if (pc->task) {
            if (auto r = pc->task->poll_once()) {
                pc->task.reset();
                pc->collider = std::move(*r);
                pc->built = true;
            }
        }
        // A build that yielded nothing is gathered too, so that it leaves the entity instead of
        // counting as pending for ever.
        if ((pc->collider || (pc->built && !pc->task)) && ready.size() < kReadyCap) ready.push_back(e);
    }
    // Counted before attaching, so colliders attached by this very call are still in the number;
    // accumulators not yet flushed count as one each.
    if (auto* progress = w.res_mut<terrain::WorldLoadProgress>()) {
        const auto* welds = w.res<weld::HullWelds>();
        progress->colliders_pending = stats.pending + (welds ? welds->unflushed() : 0);
    }
    auto* activity = w.res_mut_untracked<terrain::StreamActivity>();
    const auto deadline = now() + budget;
    for (auto e : ready) {
        if (!w.alive(e)) continue;
        // Taking the component off first ends the wait in both cases: a build that yielded nothing
        // stops here without a Collider.
        auto pc = w.remove<PendingCollider>(e);
        if (!pc || !pc->collider) continue;
        // A collider hung under another entity (a game object's prop) stands where that entity
        // has put it, not around the map's origin, and rides along: it is kinematic, never static.
        // Its pose is composed up the chain now, since the child may not have been propagated yet.
        const bool rides = w.has<engine::ChildOf>(e);
        // An entity with neither parent nor Transform keeps this identity pose, which suits welds,
        // whose vertices are already in place.
        glm::vec3 pos(0.0f);
        glm::quat rot(1, 0, 0, 0);
        if (rides) {
            const engine::Transform world = engine::compute_global(w, e).compute_transform();
            pos = world.translation, rot = world.rotation;
        } else if (const auto* t = w.get<engine::Transform>(e)) {
            pos = t->translation, rot = t->rotation;
        }
        // Real keys start at 1, so 0 marks a Collider with no body behind it, as when there is no
        // CollisionWorld.
        uint32_t key = 0;
        if (auto* cw = w.res_mut<collision::CollisionWorld>())
            key = cw->add_mesh(e, *pc->collider, pc->layers.value_or(collision::CollisionLayers{}), pos, rot);
        w.insert(e, collision::Collider{key});
        if (pc->body && !rides) w.insert(e, StaticBody{});
        if (pc->layers) w.insert(e, *pc->layers);
        // The copy shares the built shape, so keeping it for later moves does not duplicate the
        // triangles.
        if (rides) w.insert(e, KinematicBody{*pc->collider, pos, rot});
        ++stats.attached;
        // Checked after an attach, so even a spent budget lets one through. Entities not reached
        // keep their finished PendingCollider for the next call.
        if (now() >= deadline) break;
    }
    if (stats.attached)
        if (auto* epoch = w.res_mut<collision::ColliderEpoch>()) epoch->value += 1;
    stats.ms = std::chrono::duration<float, std::milli>(now() - start).count();
    if (activity) {
        activity->colliders_attached += stats.attached;
        activity->collider_ms += stats.ms;
    }
    return stats;
}

uint32_t follow_kinematic_bodies(engine::World& w) {
    auto* cw = w.res_mut_untracked<collision::CollisionWorld>();
    if (!cw) return 0;
    struct Move {
        engine::Entity e;
        glm::vec3 position;
        glm::quat rotation;
    };
    // Moves are collected first because placing a collider inserts a component, which must wait
    // until the query has ended.
    std::vector<Move> moves;
    for (auto [e, body, g] : w.query<engine::Entity, const KinematicBody&, const engine::GlobalTransform&,
                                     engine::With<collision::Collider>>()) {
        const engine::Transform t = g.compute_transform();
        // The comparison is exact, so a resting body costs no more than this test, while the
        // slightest change places it again.
        if (t.translation == body.position && t.rotation == body.rotation) continue;
        moves.push_back({e, t.translation, t.rotation});
    }
    for (const Move& m : moves) {
        auto* body = w.get_mut<KinematicBody>(m.e);
        const auto* collider = w.get<collision::Collider>(m.e);
        // A body is moved by removing it and adding its shape anew, which yields a new key. The
        // Collider insert comes last because the pointers fetched above are used until then.
        cw->remove(collider->key);
        const uint32_t key = cw->add_mesh(m.e, body->shape, w.get<collision::CollisionLayers>(m.e)
                                                                ? *w.get<collision::CollisionLayers>(m.e)
                                                                : collision::CollisionLayers{},
                                          m.position, m.rotation);
        body->position = m.position;
        body->rotation = m.rotation;
        w.insert(m.e, collision::Collider{key});
    }
    if (!moves.empty())
        if (auto* epoch = w.res_mut<collision::ColliderEpoch>()) epoch->value += 1;
    return uint32_t(moves.size());
}

void finish_colliders_system(engine::World& world) { finish_colliders(world); }

void add_finish_colliders(engine::App& app) {
    app.add_systems(engine::Update,
                    engine::system<&finish_colliders_system>("finish_colliders")
                        .in_set(schedule::WorldStage::Stream)
                        .run_if(schedule::world_is_live()));
}

}  // namespace quarnel_world::terrain_stream::collider

namespace quarnel_world::terrain_stream::weld {

// Shifts the hull's indices past the vertices already held and restarts the quiet period by taking
// the current counter as stamp.
void WeldAcc::append(const collision::MeshData& hull, uint32_t s) {
    const auto base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), hull.vertices.begin(), hull.vertices.end());
    for (const auto& t : hull.triangles) triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    ++hulls;
    stamp = s;
}

// An accumulator waits while it is small and recently fed. With a quiet period of 15 and stamp 40,
// counter 54 waits and 55 is due; the 128th hull makes it due at once. The unsigned difference
// stays right when the counter wraps.
bool weld_due(const WeldAcc& acc, uint32_t counter, uint32_t quiet) {
    const bool waiting = acc.hulls <= kMaxQuietHulls && acc.triangles.size() <= kMaxQuietTriangles &&
                         uint32_t(counter - acc.stamp) < quiet;
    return !waiting;
}

void HullWelds::add_tile(int32_t x, int32_t y, const collision::MeshData& hull) {
    auto [it, fresh] = tiles.try_emplace({x, y});
    if (fresh) it->second.stamp = counter;
    it->second.append(hull, counter);
}

void HullWelds::add_prop(uint32_t id, const collision::MeshData& hull) {
    auto [it, fresh] = props.try_emplace(id);
    if (fresh) it->second.stamp = counter;
    it->second.append(hull, counter);
}

void HullWelds::clear() {
    tiles.clear();
    props.clear();
}

void HullWelds::flush(bool settled, const Owners& owners, const Sinks& sinks) {
    // Advanced before the tests, so with a quiet period of 1 a hull added since the last flush is
    // already due in this one.
    counter += 1;
    const uint32_t quiet = settled ? 15 : 1;
    for (auto it = tiles.begin(); it != tiles.end();) {
        const auto [x, y] = it->first;
        // Ownership is tested before dueness, so hulls of a tile that is gone do not become a
        // collider. An unset owner function counts the owner as present.
        if (owners.tile_resident && !owners.tile_resident(x, y)) {
            it = tiles.erase(it);
        } else if (weld_due(it->second, counter, quiet)) {
            // The sink may move the lists out, as spawn_weld does, since the entry is erased right
            // after. Without a sink the hulls are dropped.
            if (sinks.tile) sinks.tile(x, y, it->second);
            it = tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = props.begin(); it != props.end();) {
        if (owners.placement_present && !owners.placement_present(it->first)) {
            it = props.erase(it);
        } else if (weld_due(it->second, counter, quiet)) {
            if (sinks.prop) sinks.prop(it->first, it->second);
            it = props.erase(it);
        } else {
            ++it;
        }
    }
}

engine::Entity spawn_weld(engine::World& w, engine::TaskPool& pool, WeldAcc& acc) {
    collision::MeshData d{std::move(acc.vertices), std::move(acc.triangles)};
    // A moved-from vector has no promised content, so both are emptied explicitly. The hull count
    // stays, as the label below needs it.
    acc.vertices.clear();
    acc.triangles.clear();
    collider::PendingCollider pc;
    pc.task = collider::build_collider_task(pool, std::move(d));
    pc.body = !collider::doodad_hulls_bare();
    return w.spawn(std::move(pc), collision::PickOccluder{},
                   wmo_portal::pick::WorldObject{"hull-weld", fmt::format("{} hulls welded", acc.hulls), 0, 0});
}

namespace {
bool read_no_weld() { return quarnel_world::switches::no_hull_weld.present(); }
constinit engine::env::Once<bool> no_weld_once(&read_no_weld);
}  // namespace

bool hull_weld_disabled() { return no_weld_once.get(); }

}  // namespace quarnel_world::terrain_stream::weld
