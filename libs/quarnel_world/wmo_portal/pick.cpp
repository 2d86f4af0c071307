/*
 * Answers which things a world-space ray hits, in two stages. cast_pick_ray_impl first orders the
 * visible candidates by where the ray enters their bounding boxes, then runs exact triangle tests
 * in that order and can stop early when only the nearest hit is wanted. The cast_pick_ray
 * functions reduce its hits to entity and hit, while cast_object_ray attaches object data and
 * merges hits from additional sources. The cursor functions build a ray from the camera and keep
 * the first hit. Skinned meshes have their own test, ray_posed_mesh, which the candidate cast does
 * not call.
 */
#include "quarnel_world/wmo_portal/pick.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::wmo_portal::pick {

namespace {

constexpr engine::log::Target kTarget{"quarnel_world::wmo_portal::pick"};
// Added to each half extent of a candidate's box in the box's own space, before its transform. It
// covers the push along the normals in ray_submesh, which is one unit for a unit normal; with a
// smaller value the box test could reject a ray that hits the inflated surface.
constexpr float INFLATE_BOX = 1.0f;

std::atomic<bool> posed_warned{false};

glm::vec3 vec(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

// The floats' total order (negative NaN first, positive NaN last), so sorting never meets an
// inconsistent comparison.
int32_t total_key(float f) {
    // For a negative float the arithmetic shift gives all ones and the mask becomes 0x7fffffff,
    // which reverses the order of the magnitudes; a positive float is unchanged. So -2
    // (0xC0000000) becomes 0xBFFFFFFF and sorts below -1, which becomes 0xC07FFFFF.
    const int32_t bits = std::bit_cast<int32_t>(f);
    return bits ^ int32_t(uint32_t(bits >> 31) >> 1);
}
bool total_less(float a, float b) { return total_key(a) < total_key(b); }

// Copies a vertex attribute into typed elements. A missing attribute gives an empty vector, and
// trailing bytes that do not fill a whole T are dropped. T must have exactly the stored layout,
// since the bytes are copied unconverted.
template <class T>
std::vector<T> read_attr(const engine::Mesh& m, const engine::MeshAttr& a) {
    std::vector<T> out;
    const auto* bytes = m.bytes_of(a);
    if (!bytes) return out;
    out.resize(bytes->size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes->data(), out.size() * sizeof(T));
    return out;
}

}  // namespace

// Solves for the barycentric u and v and the ray parameter t, counted in multiples of d. From
// (0.25, 0.25, 1) along (0, 0, -1) onto the triangle (0,0,0), (1,0,0), (0,1,0), det is 1, u and v
// are 0.25 and t is 1. Hits on an edge count.
std::optional<float> ray_triangle(glm::vec3 o, glm::vec3 d, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2) {
    const glm::vec3 e1 = p1 - p0, e2 = p2 - p0, q = glm::cross(d, e2);
    const float det = glm::dot(e1, q);
    // The comparisons are written negated so that a NaN from broken vertices or a singular
    // transform fails them and counts as a miss.
    if (!(std::abs(det) >= 1e-8f)) return std::nullopt;
    const glm::vec3 s = o - p0;
    const float u = glm::dot(s, q) / det;
    if (!(u >= 0 && u <= 1)) return std::nullopt;
    const glm::vec3 r = glm::cross(s, e1);
    const float v = glm::dot(d, r) / det;
    if (!(v >= 0) || u + v > 1) return std::nullopt;
    const float t = glm::dot(e2, r) / det;
    if (!(t >= 0)) return std::nullopt;
    return t;
}

// Moves the ray into the mesh's space instead of moving each vertex into the world, so one matrix
// inverse serves all triangles. Only the winning triangle is transformed back, for its normal.
std::optional<RayHit> ray_submesh(const RenderSubmesh& mesh, const glm::mat4& transform, glm::vec3 origin,
                                  glm::vec3 direction, bool inflate) {
    const auto& pos = mesh.positions;
    if (inflate && mesh.normals.size() != pos.size()) return std::nullopt;
    const glm::mat4 inv = glm::inverse(transform);
    const glm::vec3 lo = glm::vec3(inv * glm::vec4(origin, 1.0f));
    // Not normalised: distances along the local ray stay world distances.
    const glm::vec3 ld = glm::mat3(inv) * direction;
    const glm::vec3 pivot = mesh.billboard ? vec(mesh.billboard->pivot) : glm::vec3(0.0f);
    auto vertex = [&](uint32_t i) {
        glm::vec3 p = vec(pos[i]);
        // The push and the pivot shift both happen before file_to_local, because positions,
        // normals and pivot are all stored in the mesh's own axes.
        if (inflate) p += vec(mesh.normals[i]);
        return file_to_local(p - pivot);
    };
    std::optional<float> best;
    std::array<glm::vec3, 3> tri{};
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= pos.size() || i1 >= pos.size() || i2 >= pos.size()) continue;
        const glm::vec3 v0 = vertex(i0), v1 = vertex(i1), v2 = vertex(i2);
        // The strict comparison keeps the first of two triangles at equal distance, so the index
        // order decides ties.
        if (auto d = ray_triangle(lo, ld, v0, v1, v2); d && (!best || *d < *best)) {
            best = d;
            tri = {v0, v1, v2};
        }
    }
    if (!best) return std::nullopt;
    RayHit hit;
    hit.distance = *best;
    hit.point = origin + direction * *best;
    // The normal is built from the transformed corners, which stays correct under non-uniform
    // scale, where rotating a local normal would not. It follows the winding and is not turned
    // towards the ray's origin.
    auto world = [&](glm::vec3 p) { return glm::vec3(transform * glm::vec4(p, 1.0f)); };
    const glm::vec3 w0 = world(tri[0]);
    const glm::vec3 n = glm::cross(world(tri[1]) - w0, world(tri[2]) - w0);
    const float len = glm::length(n);
    if (len > 0 && std::isfinite(len)) hit.normal = n / len;
    return hit;
}

std::optional<RayHit> ray_member(const RenderSubmesh& mesh, const engine::Transform& transform, const Ray& ray) {
    return ray_submesh(mesh, transform.matrix(), ray.origin, ray.direction, false);
}

std::optional<float> ray_mesh_bounds(glm::vec3 o, glm::vec3 d, const engine::Aabb& b, const glm::mat4& t) {
    // Transforming all eight corners and taking their extremes gives a world-axis box that
    // encloses the rotated one. It can be larger than the real box, so a hit here is only a first
    // estimate for entities that also carry triangles.
    glm::vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 s{c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f};
        const glm::vec3 p = glm::vec3(t * glm::vec4(b.center + s * b.half, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    float near = -std::numeric_limits<float>::infinity(), far = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        // Division by a zero direction component is intended. With the origin strictly between the
        // two planes it gives minus and plus infinity, which leaves the range unchanged; outside
        // them both have the same sign and the range becomes empty.
        const float t0 = (lo[a] - o[a]) / d[a], t1 = (hi[a] - o[a]) / d[a];
        near = std::fmax(near, std::fmin(t0, t1));
        far = std::fmin(far, std::fmax(t0, t1));
    }
    // Clamping to zero makes a ray that starts inside the box enter it at distance 0, and rejects
    // a box wholly behind the origin because its far end is negative.
    near = std::fmax(near, 0.0f);
    if (!(far >= near)) return std::nullopt;
    return near;
}

// The palette already leads to world space, so the ray is used untransformed. A mesh that is not
// loaded is a silent miss, while missing joint attributes are logged once until
// reset_posed_warning.
std::optional<float> ray_posed_mesh(const engine::Assets<engine::Mesh>& meshes, const engine::Handle<engine::Mesh>& handle,
                                    glm::vec3 origin, glm::vec3 direction, std::span<const glm::mat4> palette,
                                    bool inflate) {
    const engine::Mesh* mesh = meshes.get(handle);
    if (!mesh) return std::nullopt;
    namespace attr = quarnel_assets::model::attr;
    if (!mesh->bytes_of(attr::JOINT_INDEX) || !mesh->bytes_of(attr::JOINT_WEIGHT)) {
        if (!posed_warned.exchange(true))
            engine::log::warn(kTarget,
                              "a skinned part's mesh lacks the model joint attributes \u2014 the posed pick cannot hit it");
        return std::nullopt;
    }
    const auto positions = read_attr<glm::vec3>(*mesh, engine::mesh_attr::POSITION);
    const auto joints = read_attr<std::array<uint16_t, 4>>(*mesh, attr::JOINT_INDEX);
    const auto weights = read_attr<glm::vec4>(*mesh, attr::JOINT_WEIGHT);
    std::vector<glm::vec3> normals;
    if (inflate) normals = read_attr<glm::vec3>(*mesh, engine::mesh_attr::NORMAL);
    // A vertex without joints or weights cannot be posed; triangles that use one are skipped.
    const size_t n = std::min({positions.size(), joints.size(), weights.size()});
    // A mesh without normals is tested uninflated even when inflation was asked for, unlike
    // ray_submesh, which refuses it. Normals for only some of the vertices make the whole test a
    // miss.
    const bool push_out = !normals.empty();
    if (push_out && normals.size() < n) return std::nullopt;

    std::vector<glm::vec3> posed(n);
    for (size_t v = 0; v < n; ++v) {
        glm::mat4 m(0.0f);
        // Joint numbers beyond the palette are skipped, which keeps the lookup in range when the
        // rig has fewer matrices than the mesh refers to.
        for (int k = 0; k < 4; ++k)
            if (weights[v][k] > 0 && joints[v][k] < palette.size()) m += weights[v][k] * palette[joints[v][k]];
        posed[v] = glm::vec3(m * glm::vec4(positions[v], 1.0f));
        if (push_out) posed[v] += glm::mat3(m) * normals[v];
    }
    const auto& indices = mesh->indices();
    std::optional<float> best;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        // Checked as the submesh test checks them: a corrupt index list must not read past the vertices.
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        if (auto d = ray_triangle(origin, direction, posed[i0], posed[i1], posed[i2]); d && (!best || *d < *best))
            best = d;
    }
    return best;
}

void reset_posed_warning() { posed_warned = false; }

// The early stop relies on each coarse distance being no greater than any exact hit inside that
// box. Object data is filled only for blob members; other hits carry a null object.
std::vector<EntityHit> cast_pick_ray_impl(const Ray& ray, std::span<const engine::Entity> candidates,
                                          const engine::World& w, bool all, bool inflate) {
    struct Coarse {
        float distance;
        engine::Entity entity;
    };
    std::vector<Coarse> coarse;
    for (const engine::Entity e : candidates) {
        const auto* g = w.get<engine::GlobalTransform>(e);
        const auto* seen = w.get<engine::ViewVisibility>(e);
        if (!g || !seen || !seen->get()) continue;
        const bool pickable = w.get<PickBlob>(e) || w.get<PickMesh>(e);
        if (const auto* box = w.get<engine::Aabb>(e)) {
            // A box alone does not make an entity pickable; it also needs triangles or the PickBox
            // marker.
            if (!pickable && !w.has<PickBox>(e)) continue;
            engine::Aabb b = *box;
            if (inflate) b.half += glm::vec3(INFLATE_BOX);
            if (auto d = ray_mesh_bounds(ray.origin, ray.direction, b, g->m)) coarse.push_back({*d, e});
        } else if (pickable) {
            // Without bounds there is no entry distance, so 0 puts the entity at the front, where
            // the early stop cannot skip it.
            coarse.push_back({0.0f, e});
        }
    }
    std::sort(coarse.begin(), coarse.end(), [](const Coarse& a, const Coarse& b) { return total_less(a.distance, b.distance); });

    std::vector<EntityHit> hits;
    float best = std::numeric_limits<float>::infinity();
    auto add = [&](engine::Entity e, SharedObject o, const RayHit& h) {
        hits.push_back({e, std::move(o), h});
        best = std::fmin(best, h.distance);
    };
    for (const auto& c : coarse) {
        // With a best hit at 12 and the next box entered at 15, nothing later can be nearer. A box
        // entered at exactly 12 is still tested.
        if (!all && best < c.distance) break;
        if (const auto* blob = w.get<PickBlob>(c.entity)) {
            // An entity with a blob or mesh component whose data is null yields nothing; it does
            // not fall back to its box.
            if (!blob->members) continue;
            for (const auto& m : *blob->members)
                if (m.mesh)
                    if (auto h = ray_submesh(*m.mesh, m.transform.matrix(), ray.origin, ray.direction, inflate))
                        add(c.entity, m.info, *h);
        } else if (const auto* pm = w.get<PickMesh>(c.entity)) {
            if (!pm->mesh) continue;
            const auto* g = w.get<engine::GlobalTransform>(c.entity);
            if (auto h = ray_submesh(*pm->mesh, g->m, ray.origin, ray.direction, inflate)) add(c.entity, nullptr, *h);
        } else {
            // There is no surface to take a normal from, so the hit faces straight back along the
            // ray.
            add(c.entity, nullptr, {ray.origin + ray.direction * c.distance, -ray.direction, c.distance});
        }
    }
    // Hits were gathered in box order, which can differ from the order of exact distances, so they
    // are sorted again before the nearest is kept.
    std::sort(hits.begin(), hits.end(), [](const EntityHit& a, const EntityHit& b) {
        return total_less(a.hit.distance, b.hit.distance);
    });
    if (!all && hits.size() > 1) hits.resize(1);
    return hits;
}

std::vector<std::pair<engine::Entity, RayHit>> cast_pick_ray(const Ray& ray, std::span<const engine::Entity> candidates,
                                                             const engine::World& w, bool all) {
    std::vector<std::pair<engine::Entity, RayHit>> out;
    for (auto& h : cast_pick_ray_impl(ray, candidates, w, all, false)) out.emplace_back(h.entity, h.hit);
    return out;
}

// Returns every hit, nearest first, against surfaces and boxes that are both enlarged.
std::vector<std::pair<engine::Entity, RayHit>> cast_pick_ray_inflated(const Ray& ray,
                                                                      std::span<const engine::Entity> candidates,
                                                                      const engine::World& w) {
    std::vector<std::pair<engine::Entity, RayHit>> out;
    for (auto& h : cast_pick_ray_impl(ray, candidates, w, true, true)) out.emplace_back(h.entity, h.hit);
    return out;
}

std::optional<Ray> cursor_ray(glm::vec2 cursor, const PickCamera& camera, const engine::GlobalTransform& camera_transform) {
    return engine::viewport_to_world(camera.clip_from_view, camera_transform.m, camera.viewport, cursor);
}

std::optional<std::pair<engine::Entity, RayHit>> pick_at_cursor(glm::vec2 cursor, const PickCamera& camera,
                                                                const engine::GlobalTransform& camera_transform,
                                                                std::span<const engine::Entity> candidates,
                                                                const engine::World& w) {
    const auto ray = cursor_ray(cursor, camera, camera_transform);
    if (!ray) return std::nullopt;
    auto hits = cast_pick_ray(*ray, candidates, w, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

// An entity hit and a source hit compete by distance alone: with an entity at 8 and a source's hit
// at 5, the nearest-only mode returns the source's. A blob member is reported by its object
// without an entity, and source hits never carry an entity.
std::vector<ObjectHit> cast_object_ray(const Ray& ray, std::span<const engine::Entity> candidates, const engine::World& w,
                                       std::span<const PickSource* const> sources, bool all) {
    std::vector<ObjectHit> out;
    for (auto& h : cast_pick_ray_impl(ray, candidates, w, all, false)) {
        if (h.object) {
            out.push_back({*h.object, std::nullopt, h.hit});
        } else {
            // Also reached by a blob member without info, which is then reported as the blob
            // entity with that entity's own object, if it has one.
            const auto* obj = w.get<WorldObject>(h.entity);
            out.push_back({obj ? std::optional<WorldObject>(*obj) : std::nullopt, h.entity, h.hit});
        }
    }
    std::vector<std::pair<SharedObject, RayHit>> extra;
    for (const PickSource* s : sources)
        if (s) s->cast_objects(ray, all, extra);
    for (auto& [obj, hit] : extra)
        out.push_back({obj ? std::optional<WorldObject>(*obj) : std::nullopt, std::nullopt, hit});
    // Source hits were appended after the entity hits, so trimming before this sort could drop the
    // nearest.
    std::sort(out.begin(), out.end(),
              [](const ObjectHit& a, const ObjectHit& b) { return total_less(a.hit.distance, b.hit.distance); });
    if (!all && out.size() > 1) out.resize(1);
    return out;
}

std::optional<ObjectHit> pick_object_at_cursor(glm::vec2 cursor, const PickCamera& camera,
                                               const engine::GlobalTransform& camera_transform,
                                               std::span<const engine::Entity> candidates, const engine::World& w,
                                               std::span<const PickSource* const> sources) {
    const auto ray = cursor_ray(cursor, camera, camera_transform);
    if (!ray) return std::nullopt;
    auto hits = cast_object_ray(*ray, candidates, w, sources, false);
    if (hits.empty()) return std::nullopt;
    return std::move(hits.front());
}

std::vector<ObjectHit> WorldPick::cast(const Ray& ray, std::span<const engine::Entity> candidates, bool all) const {
    std::vector<const PickSource*> sources;
    // Looked up on each cast, so a source installed or replaced later takes effect at once. The
    // raw pointer is used only during the call, while the resource holds the owner.
    if (const auto* s = world.res<StaticPickSource>(); s && s->source) sources.push_back(s->source.get());
    return cast_object_ray(ray, candidates, world, sources, all);
}

// Differs from pick_object_at_cursor in taking its extra source from the world instead of from the
// caller.
std::optional<ObjectHit> WorldPick::at_cursor(glm::vec2 cursor, const PickCamera& camera,
                                              const engine::GlobalTransform& camera_transform,
                                              std::span<const engine::Entity> candidates) const {
    const auto ray = cursor_ray(cursor, camera, camera_transform);
    if (!ray) return std::nullopt;
    auto hits = cast(*ray, candidates, false);
    if (hits.empty()) return std::nullopt;
    return std::move(hits.front());
}

void InteractPlugin::build(engine::App& app) {
    // Registering is idempotent: the messages may already exist when another plug-in writes them.
    app.add_message<WorldClick>();
    app.add_message<WorldRightClick>();
    app.add_message<WorldRightPress>();
}

}  // namespace quarnel_world::wmo_portal::pick
