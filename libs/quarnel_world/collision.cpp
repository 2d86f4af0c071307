/*
 * Holds collision bodies in Bullet's broad phase and answers rays, shape casts and slides against
 * them, without simulating anything. build_mesh_collider checks triangle data and wraps it in an
 * immutable shape; CollisionWorld registers shapes as bodies under keys and remembers which entity
 * owns them. Most queries take the same path: candidates picks bodies by bounds, mask and switch,
 * the query is moved into each mesh's local space, and its triangles are tested one at a time
 * against the best hit so far. move_and_slide repeats such casts and bends the velocity along the
 * planes it meets. The functions at the end choose filters for callers and keep the world in step
 * with removed and switched-off Collider components.
 */
#include "quarnel_world/collision.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_world::collision {

namespace {
btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Bullet takes the quaternion as x, y, z, w, while glm's constructor takes w first.
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
// A face takes part in a one-sided query when its normal opposes the direction by more than this,
// so motion parallel to a face does not meet it.
constexpr float kFacing = -0.00001f;
// Slack for behind_the_band, about 0.028 units: how far a triangle must lie behind the mover's
// leading point before an overlap with it is ignored.
constexpr float kBand = 1.0f / 36.0f;
}  // namespace

// The first value is the body's own layer, the second the layers it accepts. The candidates search
// tests the first alone against the query's mask.
CollisionLayers walk_layers() { return {uint32_t(CollisionLayer::Walk), 0xFFFFFFFFu}; }
CollisionLayers camera_layers() { return {uint32_t(CollisionLayer::Camera), 0xFFFFFFFFu}; }
CollisionLayers liquid_layers() { return {uint32_t(CollisionLayer::Liquid), 0xFFFFFFFFu}; }

// ---- mesh colliders -------------------------------------------------------------------------

struct MeshCollider::Impl {
    std::vector<glm::vec3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;  // every index below vertices.size()
    // Triangles left out because an index pointed past the vertex list.
    std::size_t dropped = 0;
    // Bullet keeps pointers into the two lists above; they never change after construction.
    std::unique_ptr<btTriangleIndexVertexArray> array;
    // Declared after the array and lists it reads, so that it is destroyed before them.
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

std::size_t MeshCollider::triangle_count() const { return impl_ ? impl_->triangles.size() : 0; }
std::size_t MeshCollider::dropped_triangles() const { return impl_ ? impl_->dropped : 0; }

// Takes over the vertices and keeps the triangles whose three indices are in range. If none remain
// there is no collider, so a MeshCollider returned from here has at least one triangle.
std::optional<MeshCollider> build_mesh_collider(MeshData data) {
    auto impl = std::make_shared<MeshCollider::Impl>();
    impl->vertices = std::move(data.vertices);
    const auto n = impl->vertices.size();
    impl->triangles.reserve(data.triangles.size());
    for (const auto& t : data.triangles) {
        if (t[0] < n && t[1] < n && t[2] < n)
            impl->triangles.push_back(t);
        else
            ++impl->dropped;
    }
    if (impl->triangles.empty()) return std::nullopt;
    // Describes the two lists to Bullet by address and stride, for example 12 bytes for three
    // 32-bit indices. The lists must be final by now: growing them later could move their storage
    // from under the shape.
    btIndexedMesh m;
    m.m_numTriangles = int(impl->triangles.size());
    m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(impl->triangles.data());
    m.m_triangleIndexStride = int(sizeof(std::array<uint32_t, 3>));
    m.m_numVertices = int(impl->vertices.size());
    m.m_vertexBase = reinterpret_cast<const unsigned char*>(impl->vertices.data());
    m.m_vertexStride = int(sizeof(glm::vec3));
    m.m_indexType = PHY_INTEGER;
    m.m_vertexType = PHY_FLOAT;
    impl->array = std::make_unique<btTriangleIndexVertexArray>();
    impl->array->addIndexedMesh(m, PHY_INTEGER);
    // The flags ask for quantised bounds and for the tree to be built here, so the costly part
    // happens on the thread that calls this function.
    impl->shape = std::make_unique<btBvhTriangleMeshShape>(impl->array.get(), true, true);
    return MeshCollider(std::move(impl));
}

// ---- moving shapes ----------------------------------------------------------------------------

glm::vec3 Shape::support(glm::quat rot, glm::vec3 pos, glm::vec3 dir) const {
    // Turns the direction into the shape's own axes; the conjugate is the inverse only for a unit
    // quaternion, so rot must be normalised.
    const glm::vec3 d = glm::conjugate(rot) * dir;
    const float len = glm::length(d);
    // A zero direction leaves u zero instead of dividing by zero; a sphere then answers with its
    // centre.
    const glm::vec3 u = len > 0.0f ? d / len : glm::vec3(0.0f);
    glm::vec3 local(0.0f);
    switch (kind) {
    case Kind::Sphere: local = u * radius; break;
    // The capsule stands along its local y: pick the end sphere the direction leans to, then go
    // one radius out. With radius 0.5 and half height 1, straight down gives y = -1.5.
    case Kind::Capsule: local = u * radius + glm::vec3(0.0f, u.y >= 0.0f ? half_height : -half_height, 0.0f); break;
    case Kind::Box:
        // The furthest point of a box is a corner, chosen by the sign of each component; a zero
        // component takes the positive side.
        local = {d.x >= 0 ? half_extents.x : -half_extents.x, d.y >= 0 ? half_extents.y : -half_extents.y,
                 d.z >= 0 ? half_extents.z : -half_extents.z};
        break;
    }
    return pos + rot * local;
}

// Half extents of the box around the unrotated shape. The casts below keep the mover unrotated in
// world space, so no turning has to be allowed for.
glm::vec3 Shape::half_box() const {
    switch (kind) {
    case Kind::Sphere: return glm::vec3(radius);
    case Kind::Capsule: return {radius, radius + half_height, radius};
    case Kind::Box: return half_extents;
    }
    return glm::vec3(0.0f);
}

namespace {
std::unique_ptr<btConvexShape> make_bt_shape(const Shape& s) {
    switch (s.kind) {
    case Shape::Kind::Sphere: return std::make_unique<btSphereShape>(s.radius);
    // Bullet's capsule height is the distance between the two sphere centres, hence twice
    // half_height without the radius.
    case Shape::Kind::Capsule: return std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.half_height);
    case Shape::Kind::Box: {
        auto b = std::make_unique<btBoxShape>(bt(s.half_extents));
        // Bullet shrinks a box's core by its margin, so the margin is held to the smallest half
        // extent: half extents of 0.02, 1 and 1 give 0.02 instead of 0.04.
        b->setMargin(std::min({0.04f, s.half_extents.x, s.half_extents.y, s.half_extents.z}));
        return b;
    }
    }
    return nullptr;
}
}  // namespace

// ---- the world --------------------------------------------------------------------------------

struct CollisionWorld::Impl {
    // The world answers queries only (rays, sweeps, boxes through the broad phase); it never
    // resolves contacts, so the broad phase keeps no overlapping pairs. Without this, static
    // bodies that overlap (a town's doodads, a stack of tiles) would each add a pair, quadratic in
    // the bodies in one place.
    struct NoPairs : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override { return false; }
    };
    // The order of these members matters: the dispatcher refers to the configuration, the world to
    // all three parts it is given, and the broad phase's pair cache to no_pairs. Members are
    // destroyed in reverse, so what is referred to outlives what refers to it.
    NoPairs no_pairs;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    Impl() { broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&no_pairs); }
    // One registered shape with its pose. Either own_shape or mesh keeps the shape alive for the
    // Bullet object, which holds a bare pointer to it and, being declared later, is destroyed
    // first.
    struct Body {
        engine::Entity entity = engine::Entity::PLACEHOLDER;
        CollisionLayers layers;
        std::unique_ptr<btCollisionShape> own_shape;  // boxes
        MeshCollider mesh;                            // triangle meshes
        std::unique_ptr<btCollisionObject> object;
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        // Null for a box, which is how the queries tell triangle meshes from convex shapes.
        const MeshCollider::Impl* tri() const { return mesh.impl().get(); }
    };
    // A map keeps its elements in place, so the Body pointers that candidates returns stay good
    // until that body is erased.
    std::map<uint32_t, Body> bodies;
    // Keys per entity, so that removing an entity's colliders does not walk the whole world.
    std::unordered_map<engine::Entity, std::vector<uint32_t>> by_entity;
    // Entities whose colliders are switched off (ColliderDisabled).
    std::unordered_set<engine::Entity> disabled;
    bool switched = false;  // an entity was switched off or on since take_switched last ran
    // Starts at 1 because add_mesh returns 0 for no body.
    uint32_t next_key = 1;

    // The bodies are destroyed before the Bullet world, being declared after it, so their objects
    // are taken out first; otherwise the world's own destructor would reach freed objects.
    ~Impl() {
        for (auto& [k, b] : bodies) world.removeCollisionObject(b.object.get());
    }

    // Shape and transform are set before the object is added, since Bullet works out its
    // broad-phase bounds from them. The key is also stored as the object's user index, the way
    // back from a Bullet hit to its Body. The shape pointer stays valid when b is moved, because
    // only the owning handle moves.
    uint32_t insert(Body b, btCollisionShape* shape) {
        b.object = std::make_unique<btCollisionObject>();
        b.object->setCollisionShape(shape);
        btTransform t(bt(b.rotation), bt(b.position));
        b.object->setWorldTransform(t);
        const uint32_t key = next_key++;
        b.object->setUserIndex(int(key));
        world.addCollisionObject(b.object.get(), int(b.layers.membership), int(b.layers.filters));
        world.updateSingleAabb(b.object.get());
        // Bodies without an entity are not listed by owner, so they can be removed by key but not
        // through remove_entity.
        if (b.entity != engine::Entity::PLACEHOLDER) by_entity[b.entity].push_back(key);
        bodies.emplace(key, std::move(b));
        return key;
    }

    // Bodies whose bounds overlap the world box and that pass the filter, in broad-phase order.
    std::vector<const Body*> candidates(glm::vec3 min, glm::vec3 max, const QueryFilter& f) const {
        struct Cb : btBroadphaseAabbCallback {
            std::vector<const btCollisionObject*> out;
            bool process(const btBroadphaseProxy* p) override {
                out.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
                return true;
            }
        } cb;
        // Bullet's test is not a const member, though nothing is changed by it here; the cast
        // keeps the queries const.
        const_cast<btDbvtBroadphase&>(broadphase).aabbTest(bt(min), bt(max), cb);
        std::vector<const Body*> r;
        for (const auto* o : cb.out) {
            auto it = bodies.find(uint32_t(o->getUserIndex()));
            if (it == bodies.end()) continue;
            const Body& b = it->second;
            if (!(b.layers.membership & f.mask)) continue;
            if (f.excluded && f.excluded->contains(b.entity)) continue;
            if (disabled.contains(b.entity)) continue;
            r.push_back(&b);
        }
        return r;
    }
};

// These are defined here because Impl is complete only in this file. A world that was moved from
// holds no Impl, so it may be destroyed or assigned to but not queried.
CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;
CollisionWorld::CollisionWorld(CollisionWorld&&) noexcept = default;
CollisionWorld& CollisionWorld::operator=(CollisionWorld&&) noexcept = default;

uint32_t CollisionWorld::add_box(glm::vec3 c, glm::vec3 h) { return add_box(engine::Entity::PLACEHOLDER, c, h); }

uint32_t CollisionWorld::add_box(engine::Entity e, glm::vec3 c, glm::vec3 h, CollisionLayers layers) {
    Impl::Body b;
    b.entity = e;
    b.layers = layers;
    b.position = c;
    b.own_shape = std::make_unique<btBoxShape>(bt(h));
    // With no margin the box keeps sharp corners, and its half extents are exactly those passed
    // in.
    b.own_shape->setMargin(0.0f);
    auto* shape = b.own_shape.get();
    return impl_->insert(std::move(b), shape);
}

// An empty handle adds nothing and gives key 0. The same mesh may be added many times, as the
// bodies share its built shape.
uint32_t CollisionWorld::add_mesh(engine::Entity e, MeshCollider mesh, CollisionLayers layers, glm::vec3 position,
                                  glm::quat rotation) {
    if (!mesh.impl()) return 0;
    Impl::Body b;
    b.entity = e;
    b.layers = layers;
    b.position = position;
    // The queries use the conjugate of this rotation as its inverse, which holds for unit
    // quaternions alone.
    b.rotation = glm::normalize(rotation);
    // The shape is shared and immutable; Bullet only reads it through the object.
    auto* shape = const_cast<btBvhTriangleMeshShape*>(mesh.impl()->shape.get());
    b.mesh = std::move(mesh);
    return impl_->insert(std::move(b), shape);
}

// Takes the key out of the owner's list, dropping an emptied list, then detaches the object from
// Bullet before erasing the body destroys it. An unknown key, 0 included, changes nothing and
// returns false.
bool CollisionWorld::remove(uint32_t key) {
    auto it = impl_->bodies.find(key);
    if (it == impl_->bodies.end()) return false;
    if (auto k = impl_->by_entity.find(it->second.entity); k != impl_->by_entity.end()) {
        std::erase(k->second, key);
        if (k->second.empty()) impl_->by_entity.erase(k);
    }
    impl_->world.removeCollisionObject(it->second.object.get());
    impl_->bodies.erase(it);
    return true;
}

std::size_t CollisionWorld::remove_entity(engine::Entity e) {
    auto k = impl_->by_entity.find(e);
    if (k == impl_->by_entity.end()) return 0;
    // The key list is moved out before its map entry is erased, since the loop still needs it.
    const auto keys = std::move(k->second);
    impl_->by_entity.erase(k);
    std::size_t n = 0;
    for (auto key : keys) {
        auto it = impl_->bodies.find(key);
        if (it == impl_->bodies.end()) continue;
        impl_->world.removeCollisionObject(it->second.object.get());
        impl_->bodies.erase(it);
        ++n;
    }
    return n;
}

// Switched-off bodies count too, as they stay registered.
std::size_t CollisionWorld::size() const { return impl_->bodies.size(); }

// Uses Bullet's own ray test and returns a fraction of the way from `from` to `to`, not a
// distance: a hit 4 units along a 10 unit ray gives 0.4. Unlike the queries below it takes no
// filter and does not skip faces by the side they show.
std::optional<float> CollisionWorld::ray_cast(glm::vec3 from, glm::vec3 to) const {
    const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    // Switched-off colliders are passed through here too.
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        const Impl* impl;
        Closest(const btVector3& a, const btVector3& b, const Impl* i) : ClosestRayResultCallback(a, b), impl(i) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            // The usual case of nothing switched off avoids a map lookup for each body the ray
            // reaches.
            if (impl->disabled.empty()) return true;
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto it = impl->bodies.find(uint32_t(o->getUserIndex()));
            return it == impl->bodies.end() || !impl->disabled.contains(it->second.entity);
        }
    } hit(a, b, impl_.get());
    impl_->world.rayTest(a, b, hit);
    if (!hit.hasHit()) return std::nullopt;
    return float(hit.m_closestHitFraction);
}

// ---- one-sided queries ------------------------------------------------------------------------

namespace one_sided {
namespace {

using Body = CollisionWorld::Impl::Body;

// Unit face normal, or none for a triangle whose normal cannot be normalised.
std::optional<glm::vec3> face_normal(const std::array<glm::vec3, 3>& t) {
    // The winding sets the normal's side: it points to where the corners appear counterclockwise.
    // A triangle without area has a zero cross product, which makes inv infinite, and an
    // overflowing one makes it 0; both give none, and the callers then skip the triangle.
    const glm::vec3 c = glm::cross(t[1] - t[0], t[2] - t[0]);
    const float inv = 1.0f / std::sqrt(glm::dot(c, c));
    if (!std::isfinite(inv) || !(inv > 0.0f)) return std::nullopt;
    return c * inv;
}

// Visits the triangles of the mesh whose tree leaves overlap the local box; indices are checked
// again here so that no query ever reads outside the lists.
template <class F>
void for_triangles(const MeshCollider::Impl& m, glm::vec3 lmin, glm::vec3 lmax, F&& f) {
    // Bullet passes a triangle number, and the corners are read from the mesh's own lists instead
    // of the ones it hands over. Overlapping a tree leaf does not mean touching the box itself, so
    // the callers still test each triangle exactly.
    struct Cb : btTriangleCallback {
        const MeshCollider::Impl* m;
        F* f;
        void processTriangle(btVector3*, int, int index) override {
            if (index < 0 || std::size_t(index) >= m->triangles.size()) return;
            const auto& t = m->triangles[std::size_t(index)];
            const auto n = m->vertices.size();
            if (t[0] >= n || t[1] >= n || t[2] >= n) return;
            (*f)(std::array<glm::vec3, 3>{m->vertices[t[0]], m->vertices[t[1]], m->vertices[t[2]]});
        }
    } cb;
    cb.m = &m;
    cb.f = &f;
    m.shape->processAllTriangles(&cb, bt(lmin), bt(lmax));
}

// Finds the hit by barycentric coordinates u and v and accepts either side of the triangle,
// leaving facing to the caller. The result is measured in lengths of d. For corners (0,0,0),
// (1,0,0), (0,1,0), a ray from (0.25,0.25,1) along (0,0,-1) has u = v = 0.25 and distance 1.
std::optional<float> ray_triangle(glm::vec3 o, glm::vec3 d, const std::array<glm::vec3, 3>& t) {
    const glm::vec3 e1 = t[1] - t[0], e2 = t[2] - t[0];
    const glm::vec3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    // A determinant near zero means the ray runs in the triangle's plane or the triangle is
    // degenerate; dividing by it would be meaningless.
    if (std::abs(det) < 1e-12f) return std::nullopt;
    const float inv = 1.0f / det;
    const glm::vec3 s = o - t[0];
    const float u = glm::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return std::nullopt;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return std::nullopt;
    const float dist = glm::dot(e2, q) * inv;
    if (dist < 0.0f) return std::nullopt;
    return dist;
}

// Solid box ray (slab test) in the box's local frame; a start inside hits at 0.
std::optional<float> ray_box(glm::vec3 o, glm::vec3 d, glm::vec3 h) {
    // The interval t0 to t1 is narrowed by each axis and the ray misses once it is empty. From x =
    // -3 along +x, a box of half extent 1 gives 2 to 4, so the hit is at 2.
    float t0 = 0.0f, t1 = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces cannot be divided by its direction; it misses when
        // it starts outside them and is not limited by them otherwise.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return std::nullopt;
            continue;
        }
        float a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return std::nullopt;
    }
    return t0;
}

// Bullet's working state for the pair tests, reused across the triangles of one query. The solvers
// change as they run, so each query makes its own.
struct Narrow {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
};

struct Closest {
    // Negative while the shapes overlap, its size then being the depth.
    float distance;
    glm::vec3 normal;  // on b, pointing towards a
    glm::vec3 point;   // the closest point on b
};

// Gives nothing when the shapes are further apart than max_distance or when Bullet yields no
// usable normal, so a caller can rely on a unit normal.
std::optional<Closest> closest(Narrow& nw, const btConvexShape* a, const btTransform& ta, const btConvexShape* b,
                               const btTransform& tb, float max_distance) {
    btGjkPairDetector gjk(a, b, &nw.simplex, &nw.epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    in.m_maximumDistanceSquared = max_distance * max_distance;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    if (!out.m_hasResult || out.m_distance > max_distance) return std::nullopt;
    glm::vec3 n = gl(out.m_normalOnBInWorld);
    const float len = glm::length(n);
    if (!(len > 0.0f)) return std::nullopt;
    return Closest{float(out.m_distance), n / len, gl(out.m_pointInWorld)};
}

struct Cast {
    // Distance along the direction, already multiplied out from Bullet's fraction.
    float t;
    glm::vec3 normal;  // on b, facing the mover
    bool overlapped;
    glm::vec3 point;  // where the mover touches b
};

// Casts `a` from ta along unit dir up to `limit` against b standing still. An overlap at the start
// that the motion leaves is no contact; one it does not leave is a contact at 0.
std::optional<Cast> sweep(Narrow& nw, const btConvexShape* a, const btTransform& ta, glm::vec3 dir,
                          const btConvexShape* b, const btTransform& tb, float limit) {
    // Overlap is settled before the cast, with a limit so large that it cuts nothing off. The
    // normal points from b towards a, so a motion with a clear negative part along it goes deeper
    // and is stopped at 0.
    if (auto c = closest(nw, a, ta, b, tb, 1e30f); c && c->distance < 0.0f) {
        // A motion along the touching surface does not go deeper either; the band absorbs the
        // rounding of the contact normal.
        if (glm::dot(c->normal, dir) > -1e-4f) return std::nullopt;
        return Cast{0.0f, c->normal, true, c->point};
    }
    btGjkConvexCast cast(a, b, &nw.simplex);
    btConvexCast::CastResult r;
    r.m_fraction = 1.0f + 1e-6f;
    btTransform to = ta;
    to.setOrigin(ta.getOrigin() + bt(dir * limit));
    // The obstacle's start and end transforms are the same, so only the mover travels.
    if (!cast.calcTimeOfImpact(ta, to, tb, tb, r)) return std::nullopt;
    if (!(r.m_fraction <= 1.0f)) return std::nullopt;
    glm::vec3 n = gl(r.m_normal);
    float len = glm::length(n);
    // If the cast reports a hit without a usable normal, the mover is put at the point of impact
    // and the closest-point test supplies one there.
    if (!(len > 0.0f)) {
        btTransform at = ta;
        at.setOrigin(ta.getOrigin() + bt(dir * (float(r.m_fraction) * limit)));
        auto c = closest(nw, a, at, b, tb, 1e30f);
        if (!c) return std::nullopt;
        n = c->normal;
        len = 1.0f;
    }
    n /= len;
    // Turned to oppose the motion, which the grazing test below and the skin calculation in
    // cast_move_impl rely on.
    if (glm::dot(n, dir) > 0.0f) n = -n;
    // A grazing touch (a body sliding over the floor it rests on) stops nothing. The cast reports a
    // resting contact at 0 with a normal rounded a hair off the surface's, and taking it would stop
    // a mover on the top of a box for good: every slide step would meet it again at 0. A motion this
    // close to the surface's plane sinks at most a ten-thousandth of its travel into it.
    if (glm::dot(n, dir) > -1e-4f) return std::nullopt;
    return Cast{float(r.m_fraction) * limit, n, false, gl(r.m_hitPoint)};
}

// A triangle for the pair tests without Bullet's default margin, which would give it thickness and
// make contacts come early.
struct TriShape {
    btTriangleShape s;
    explicit TriShape(const std::array<glm::vec3, 3>& t) : s(bt(t[0]), bt(t[1]), bt(t[2])) { s.setMargin(0.0f); }
};

void box_of(glm::vec3 a, glm::vec3 b, glm::vec3& mn, glm::vec3& mx) {
    mn = glm::min(a, b);
    mx = glm::max(a, b);
}

struct MoveOpts {
    bool one_sided = true;
};

// Finds the first contact along the motion. `best` is also the limit passed to each sweep, so it
// shrinks with every nearer hit and later shapes are tested no further than that; on a tie the
// earlier one stays.
std::optional<MoveHit> cast_move_impl(const CollisionWorld& w, const Shape& shape, glm::vec3 origin,
                                      glm::vec3 motion, float skin, QueryFilter filter, MoveOpts opts) {
    float L = glm::length(motion);
    glm::vec3 d(1, 0, 0);
    // A motion that is zero, not finite, or so small that its square vanishes is treated as length
    // 0 along +x, so no division by zero occurs and just the skin's width is swept.
    if (L * L > 0.0f && std::isfinite(L))
        d = motion / L;
    else
        L = 0.0f, motion = glm::vec3(0.0f);
    const glm::vec3 h = shape.half_box();
    glm::vec3 mn = glm::min(origin, origin + motion) - h - glm::vec3(skin);
    glm::vec3 mx = glm::max(origin, origin + motion) + h + glm::vec3(skin);
    // Looks one skin beyond the end of the motion, so that a wall just past it also keeps its gap.
    float best = L + skin;
    std::optional<MoveHit> hit;
    auto mover = make_bt_shape(shape);
    Narrow nw;
    for (const Body* b : w.impl().candidates(mn, mx, filter)) {
        if (const auto* m = b->tri()) {
            // The mover is brought into the mesh's axes instead of turning each triangle into the
            // world. Being unrotated in the world, it has rotation qi there. Rotation keeps
            // lengths, so distances need no conversion back.
            const glm::quat qi = glm::conjugate(b->rotation);
            const glm::vec3 lpos = qi * (origin - b->position), ldir = qi * d;
            const btTransform ta(bt(qi), bt(lpos));
            const btTransform id = btTransform::getIdentity();
            auto [lmn, lmx] = aabb_to_local(mn, mx, b->position, qi);
            for_triangles(*m, lmn, lmx, [&](const std::array<glm::vec3, 3>& t) {
                const auto n = face_normal(t);
                if (!n) return;
                // Faces turned away from the motion are passed through, which lets a mover leave a
                // mesh it is inside of.
                if (opts.one_sided && glm::dot(*n, ldir) > kFacing) return;
                TriShape tri(t);
                auto c = sweep(nw, mover.get(), ta, ldir, &tri.s, id, best);
                if (!c) return;
                // An overlap with a triangle already left behind the leading point does not stop
                // the mover.
                if (c->overlapped && opts.one_sided && behind_the_band(t, qi, lpos, shape, ldir)) return;
                if (c->t < best) {
                    best = c->t;
                    // Normal and point go back to world axes; the distance is filled in once the
                    // nearest hit is known.
                    hit = MoveHit{b->entity, 0.0f, b->rotation * c->normal, b->position + b->rotation * c->point};
                }
            });
        } else if (auto* cs = dynamic_cast<const btConvexShape*>(b->object->getCollisionShape())) {
            const btTransform ta(btQuaternion::getIdentity(), bt(origin));
            auto c = sweep(nw, mover.get(), ta, d, cs, b->object->getWorldTransform(), best);
            if (c && c->t < best) {
                best = c->t;
                hit = MoveHit{b->entity, 0.0f, c->normal, c->point};
            }
        }
    }
    if (!hit) return std::nullopt;
    // Backs off along the motion so that a gap of one skin remains measured along the normal. With
    // a contact at 2 and skin 0.01, a head-on hit gives 1.99, while one at 60 degrees from the
    // normal (cosine 0.5) gives 1.98. The floor of 0.005 limits the retreat to 200 skins at
    // shallow angles, and the result does not go below 0.
    hit->distance = std::max(0.0f, best - skin / std::max(-glm::dot(d, hit->normal), 0.005f));
    return hit;
}

// Returns the nearest hit closer than max_distance. Distances are in lengths of dir, so dir must
// be a unit vector for them to be world units.
std::optional<RayHit> cast_ray_impl(const CollisionWorld& w, glm::vec3 origin, glm::vec3 dir, float max_distance,
                                    QueryFilter filter, bool one_sided) {
    glm::vec3 mn, mx;
    box_of(origin, origin + dir * max_distance, mn, mx);
    float best = max_distance;
    std::optional<RayHit> hit;
    for (const Body* b : w.impl().candidates(mn, mx, filter)) {
        const glm::quat qi = glm::conjugate(b->rotation);
        const glm::vec3 lo = qi * (origin - b->position), ld = qi * dir;
        if (const auto* m = b->tri()) {
            auto [lmn, lmx] = aabb_to_local(mn, mx, b->position, qi);
            for_triangles(*m, lmn, lmx, [&](const std::array<glm::vec3, 3>& t) {
                const auto n = face_normal(t);
                if (!n) return;
                if (one_sided && glm::dot(*n, ld) > kFacing) return;
                if (auto d = ray_triangle(lo, ld, t); d && *d < best) {
                    best = *d;
                    hit = RayHit{b->entity, *d};
                }
            });
        } else if (auto* box = dynamic_cast<const btBoxShape*>(b->object->getCollisionShape())) {
            if (auto d = ray_box(lo, ld, gl(box->getHalfExtentsWithMargin())); d && *d < best) {
                best = *d;
                hit = RayHit{b->entity, *d};
            }
        }
    }
    return hit;
}

}  // namespace

// Turns all eight corners and encloses them, the bits of i choosing min or max per axis: i = 5
// takes max x, min y, max z. qi must be the inverse of the body's rotation. The result may be
// larger than the box, as a unit square turned 45 degrees needs sides of 1.41, but it misses
// nothing.
std::pair<glm::vec3, glm::vec3> aabb_to_local(glm::vec3 mn, glm::vec3 mx, glm::vec3 p, glm::quat qi) {
    glm::vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
        const glm::vec3 l = qi * (c - p);
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
    }
    return {lo, hi};
}

// True when all three corners lie more than kBand behind the shape's furthest point along dir.
// With that point at 1.00, corners at 0.95 are behind, while one at 0.98 makes the answer false.
// Triangle, pose and dir must share one space, and dir must be of unit length.
bool behind_the_band(const std::array<glm::vec3, 3>& tri, glm::quat rot, glm::vec3 pos, const Shape& shape,
                     glm::vec3 dir) {
    const glm::vec3 s = shape.support(rot, pos, dir);
    for (const auto& v : tri)
        if (!(glm::dot(v - s, dir) < -kBand)) return false;
    return true;
}

std::optional<RayHit> cast_ray(const CollisionWorld& w, glm::vec3 origin, glm::vec3 dir, float max_distance,
                               QueryFilter filter) {
    return cast_ray_impl(w, origin, dir, max_distance, filter, true);
}

// The default options make this cast one-sided, like cast_ray.
std::optional<MoveHit> cast_move(const CollisionWorld& w, const Shape& shape, glm::vec3 origin, glm::vec3 motion,
                                 float skin, QueryFilter filter) {
    return cast_move_impl(w, shape, origin, motion, skin, filter, {});
}

// Lists mesh faces near the box whichever way they look; boxes have no triangles and are left out.
// Faces are gathered in full and sorted before the cut, so max_count keeps the nearest ones and
// not the first visited.
std::vector<FaceProbe> faces_near(const CollisionWorld& w, glm::vec3 center, glm::vec3 he, QueryFilter filter,
                                  std::size_t max_count) {
    std::vector<FaceProbe> out;
    if (max_count == 0) return out;
    const glm::vec3 mn = center - he, mx = center + he;
    for (const Body* b : w.impl().candidates(mn, mx, filter)) {
        const auto* m = b->tri();
        if (!m) continue;
        auto [lmn, lmx] = aabb_to_local(mn, mx, b->position, glm::conjugate(b->rotation));
        for_triangles(*m, lmn, lmx, [&](const std::array<glm::vec3, 3>& t) {
            const auto n = face_normal(t);
            if (!n) return;
            FaceProbe p{b->entity, b->rotation * *n, {}};
            for (int i = 0; i < 3; ++i) p.vertices[i] = b->rotation * t[i] + b->position;
            out.push_back(p);
        });
    }
    // Nearness is that of the triangle's centroid, so a large face passing close by can rank
    // behind a small one.
    auto key = [&](const FaceProbe& p) {
        const glm::vec3 c = (p.vertices[0] + p.vertices[1] + p.vertices[2]) / 3.0f - center;
        return glm::dot(c, c);
    };
    std::stable_sort(out.begin(), out.end(), [&](const FaceProbe& a, const FaceProbe& b) {
        // strong_order ranks NaN as well, which keeps the comparison valid for the sort; equal
        // keys stay in visiting order.
        return std::strong_order(key(a), key(b)) < 0;
    });
    if (out.size() > max_count) out.resize(max_count);
    return out;
}

// Finds the velocity closest to v that enters none of the planes: v itself, then v flattened onto
// one plane, then v along the line where two planes meet, else zero. With v = (1,-1,0), a floor
// (0,1,0) gives (1,0,0); adding a wall (-1,0,0) leaves the z line, along which v has no part, so
// the result is zero.
glm::vec3 project_velocity(glm::vec3 v, const std::vector<glm::vec3>& planes) {
    // Without this slack, rounding could make a projected velocity fail against the very plane it
    // was projected onto.
    constexpr float eps = 1e-5f;
    auto ok = [&](glm::vec3 c) {
        for (const auto& n : planes)
            if (glm::dot(c, n) < -eps) return false;
        return true;
    };
    if (ok(v)) return v;
    std::optional<glm::vec3> best;
    auto consider = [&](glm::vec3 c) {
        if (ok(c) && (!best || glm::dot(v - c, v - c) < glm::dot(v - *best, v - *best))) best = c;
    };
    for (const auto& n : planes) consider(v - glm::dot(v, n) * n);
    for (std::size_t i = 0; i < planes.size(); ++i)
        for (std::size_t j = i + 1; j < planes.size(); ++j) {
            glm::vec3 c = glm::cross(planes[i], planes[j]);
            const float l = glm::length(c);
            // Nearly parallel planes have no usable common line.
            if (l < 1e-6f) continue;
            c /= l;
            consider(glm::dot(v, c) * c);
        }
    return best ? *best : glm::vec3(0.0f);
}

// Moves the shape for time t, and on each contact advances to it, bends the velocity and spends
// the rest of the time in the new direction. The velocity is changed in place, so the caller sees
// the bent one. When the iterations run out, the remaining travel is dropped.
SlideResult move_and_slide(const CollisionWorld& w, const Shape& shape, glm::vec3 position, glm::vec3& velocity,
                           float t, const SlideConfig& cfg, QueryFilter filter, const PlaneCallback& callback) {
    const float skin = cfg.skin;  // physics length unit is 1
    auto mover = make_bt_shape(shape);
    Narrow nw;
    for (uint32_t it = 0; it < cfg.iterations; ++it) {
        const glm::vec3 sweep_v = velocity * t;
        const float L = glm::length(sweep_v);
        // Stops when the travel left is zero, not finite or shorter than a ten-thousandth of a
        // unit.
        if (!(L * L > 0.0f) || !std::isfinite(L) || L < 0.0001f) break;
        auto hit = cast_move(w, shape, position, sweep_v, skin, filter);
        if (!hit) {
            position += sweep_v;
            break;
        }
        position += (sweep_v / L) * hit->distance;
        // Begins afresh from the configured planes in each iteration; planes met at an earlier
        // position do not carry over.
        std::vector<glm::vec3> planes = cfg.initial_planes;
        // The callback may change the velocity, so it runs before the direction is taken and the
        // velocity projected below.
        if (callback) callback(hit->normal, velocity);
        planes.push_back(hit->normal);
        // Adds a touching surface. One whose normal is close to a plane already held is merged
        // into it, keeping the normal the velocity runs into harder, and does not call the
        // callback. False means the list is full.
        auto add = [&](glm::vec3 n) {
            for (auto& p : planes)
                if (glm::dot(n, p) >= cfg.similarity) {
                    if (glm::dot(p, velocity) > glm::dot(n, velocity)) p = n;
                    return true;
                }
            if (planes.size() >= cfg.max_planes) return false;
            if (callback) callback(n, velocity);
            planes.push_back(n);
            return true;
        };
        // Collects the other surfaces within two skins of the new position, so a corner is solved
        // against both its walls at once instead of bouncing between them over several iterations.
        // A zero velocity has no direction to normalise and needs no planes.
        if (velocity != glm::vec3(0.0f)) {
            const glm::vec3 u = glm::normalize(velocity);
            const glm::vec3 h = shape.half_box() + glm::vec3(2.0f * skin);
            const glm::vec3 mn = position - h, mx = position + h;
            bool open = true;
            for (const Body* b : w.impl().candidates(mn, mx, filter)) {
                if (!open) break;
                if (const auto* m = b->tri()) {
                    const glm::quat qi = glm::conjugate(b->rotation);
                    const glm::vec3 lpos = qi * (position - b->position), lu = qi * u;
                    const btTransform ta(bt(qi), bt(lpos));
                    auto [lmn, lmx] = aabb_to_local(mn, mx, b->position, qi);
                    for_triangles(*m, lmn, lmx, [&](const std::array<glm::vec3, 3>& tr) {
                        // Bullet's triangle walk cannot be ended from here, so once the list is
                        // full the remaining visits return at once.
                        if (!open) return;
                        const auto n = face_normal(tr);
                        if (!n || glm::dot(*n, lu) > kFacing) return;
                        TriShape tri(tr);
                        auto c = closest(nw, mover.get(), ta, &tri.s, btTransform::getIdentity(), 2.0f * skin);
                        // The contact must lie on the face's front; a touch from behind would push
                        // the mover the wrong way.
                        if (!c || glm::dot(*n, c->normal) <= 0.0f) return;
                        if (c->distance < 0.0f && behind_the_band(tr, qi, lpos, shape, lu)) return;
                        if (!add(b->rotation * c->normal)) open = false;
                    });
                } else if (auto* cs = dynamic_cast<const btConvexShape*>(b->object->getCollisionShape())) {
                    const btTransform ta(btQuaternion::getIdentity(), bt(position));
                    auto c = closest(nw, mover.get(), ta, cs, b->object->getWorldTransform(), 2.0f * skin);
                    if (c && !add(c->normal)) open = false;
                }
            }
        }
        velocity = project_velocity(velocity, planes);
        // Keeps the time not yet used: with t = 0.1, a sweep of length 2 and a contact at 0.5, a
        // quarter is spent and 0.075 remains.
        t -= t * (hit->distance / L);
    }
    return {position, velocity};
}

namespace {
// Least upward part of a unit normal that counts as ground, which corresponds to a slope of about
// 50 degrees.
constexpr float kWalkable = 0.642787993f;
// Walls and slopes too steep to stand on; normals that point downward beyond the small tolerance,
// as under a ceiling, are not included.
bool steep(glm::vec3 n) { return n.y >= -0.0001f && n.y < kWalkable; }
// Clears the velocity into the plane by changing x and z alone, so the vertical speed is kept. For
// n = (0.8,0.6,0) and v = (-1,-1,0), k = -1.4 / 0.64 and v becomes (0.75,-1,0), which runs along
// the plane. A vertical normal has no horizontal part to work with and changes nothing.
void remove_horizontal_push(glm::vec3 n, glm::vec3& v) {
    const float hh = n.x * n.x + n.z * n.z;
    if (!(hh > 0.0f)) return;
    const float k = glm::dot(n, v) / hh;
    v.x -= n.x * k;
    v.z -= n.z * k;
}
}  // namespace

// Fits as a callback for move_and_slide: a body falling against a steep face keeps its fall speed
// and is moved outward. Other planes are left to project_velocity.
void airborne_plane(glm::vec3 n, glm::vec3& v) {
    if (steep(n) && glm::dot(n, v) < 0.0f) remove_horizontal_push(n, v);
}

void GroundedPlane::operator()(glm::vec3 n, glm::vec3& v) {
    if (n.y >= kWalkable && glm::dot(n, v) < 0.0f) {
        // Solves for the vertical speed that puts the velocity in the ground's plane and keeps the
        // horizontal speed, so a slope does not slow the walk. For n = (-0.6,0.8,0) and v =
        // (2,0,0) it gives y = 1.5.
        v.y = -(n.x * v.x + n.z * v.z) / n.y;
        return;
    }
    // A steep face is climbed while a step height is set and still above position_y. `a` is the
    // horizontal speed along the normal, negative when moving into the face; -2 gives an upward
    // speed of about 3.7. The horizontal speed stays, and `climbed` tells the caller, who must
    // clear it, as nothing here does.
    if (steep(n) && step_height && *step_height > position_y) {
        const float hl = std::sqrt(n.x * n.x + n.z * n.z);
        if (hl > 0.0f) {
            const float a = (n.x * v.x + n.z * v.z) / hl;
            if (a < 0.0f) {
                v.y = -1.84939897f * a;
                climbed = true;
                return;
            }
        }
    }
    if (steep(n) && glm::dot(n, v) < 0.0f) remove_horizontal_push(n, v);
}

}  // namespace one_sided

// ---- rays with normals ---------------------------------------------------------------------------

std::optional<NormalHit> cast_ray_normal(const CollisionWorld& w, glm::vec3 origin, glm::vec3 dir, float max_distance,
                                         QueryFilter filter, const std::function<bool(engine::Entity)>& accept) {
    // A length that is not positive and finite, NaN included, meets nothing; the search box below
    // needs finite corners.
    if (!(max_distance > 0.0f) || !std::isfinite(max_distance)) return std::nullopt;
    glm::vec3 mn, mx;
    one_sided::box_of(origin, origin + dir * max_distance, mn, mx);
    float best = max_distance;
    std::optional<NormalHit> hit;
    for (const auto* b : w.impl().candidates(mn, mx, filter)) {
        // Refused entities are skipped before any geometry is tested, so they do not hide what
        // lies behind them.
        if (accept && !accept(b->entity)) continue;
        const glm::quat qi = glm::conjugate(b->rotation);
        const glm::vec3 lo = qi * (origin - b->position), ld = qi * dir;
        if (const auto* m = b->tri()) {
            auto [lmn, lmx] = one_sided::aabb_to_local(mn, mx, b->position, qi);
            one_sided::for_triangles(*m, lmn, lmx, [&](const std::array<glm::vec3, 3>& t) {
                const auto n = one_sided::face_normal(t);
                if (!n) return;
                // Faces count from both sides, and the normal reported is the face's own, so it
                // may point along the ray when a mesh is hit from behind.
                if (auto d = one_sided::ray_triangle(lo, ld, t); d && *d < best) {
                    best = *d;
                    hit = NormalHit{b->entity, *d, b->rotation * *n};
                }
            });
        } else if (auto* box = dynamic_cast<const btBoxShape*>(b->object->getCollisionShape())) {
            const glm::vec3 h = gl(box->getHalfExtentsWithMargin());
            if (auto d = one_sided::ray_box(lo, ld, h); d && *d < best) {
                best = *d;
                // The face the ray enters through: the axis whose slab it reaches last.
                const glm::vec3 p = lo + ld * *d;
                // On the entry face the ratio of position to half extent is about 1. With h =
                // (1,2,1) and p = (-1,0.5,0) the ratios are 1, 0.25 and 0, so the normal is -x. A
                // ray starting inside hits at 0 and gets the face its start is proportionally
                // nearest to; an axis without thickness counts as 1.
                int axis = 0;
                float most = -1.0f;
                for (int i = 0; i < 3; ++i) {
                    const float r = h[i] > 0.0f ? std::abs(p[i]) / h[i] : 1.0f;
                    if (r > most) most = r, axis = i;
                }
                glm::vec3 n(0.0f);
                n[axis] = p[axis] < 0.0f ? -1.0f : 1.0f;
                hit = NormalHit{b->entity, *d, b->rotation * n};
            }
        }
    }
    return hit;
}

// ---- the system parameter's operations ----------------------------------------------------------

std::optional<MoveHit> WorldCollision::cast_mover(const Shape& s, glm::vec3 o, glm::vec3 m, float skin) const {
    // The mover calls take their filter from mover_filter(), while the body calls use kMoverMask
    // and exclude no entity.
    return one_sided::cast_move(world_, s, o, m, skin, mover_filter());
}
std::optional<MoveHit> WorldCollision::cast_body(const Shape& s, glm::vec3 o, glm::vec3 m, float skin) const {
    return one_sided::cast_move(world_, s, o, m, skin, {kMoverMask, nullptr});
}
std::optional<RayHit> WorldCollision::ray_body(glm::vec3 o, glm::vec3 d, float max_distance) const {
    return one_sided::cast_ray(world_, o, d, max_distance, {kMoverMask, nullptr});
}
std::vector<FaceProbe> WorldCollision::faces_near_body(glm::vec3 c, glm::vec3 he, std::size_t n) const {
    return one_sided::faces_near(world_, c, he, {kMoverMask, nullptr}, n);
}
one_sided::SlideResult WorldCollision::slide_mover(const Shape& s, glm::vec3 p, glm::vec3& v, float dt,
                                                   const one_sided::SlideConfig& c,
                                                   const one_sided::PlaneCallback& cb) const {
    return one_sided::move_and_slide(world_, s, p, v, dt, c, mover_filter(), cb);
}
one_sided::SlideResult WorldCollision::slide_body(const Shape& s, glm::vec3 p, glm::vec3& v, float dt,
                                                  const one_sided::SlideConfig& c,
                                                  const one_sided::PlaneCallback& cb) const {
    return one_sided::move_and_slide(world_, s, p, v, dt, c, {kMoverMask, nullptr}, cb);
}

std::optional<float> WorldCollision::cast_camera(glm::vec3 origin, glm::vec3 motion, bool stop_at_liquid) const {
    // Solids are met with a small sphere and from both sides, so the camera is also stopped by the
    // back of a face. Liquid is met with a thin ray of the same length, and the nearer of the two
    // wins; with no hit at all the result is empty.
    std::optional<float> d1;
    const float L = glm::length(motion);
    if (auto h = one_sided::cast_move_impl(world_, Shape::sphere(0.3f), origin, motion, 0.0f, {kCameraMask, nullptr},
                                           {.one_sided = false}))
        d1 = h->distance;
    std::optional<float> d2;
    // The length is checked because the ray divides by it; the sphere cast handles a zero motion
    // itself.
    if (stop_at_liquid && L > 0.0f && std::isfinite(L))
        if (auto r = one_sided::cast_ray_impl(world_, origin, motion / L, L, {kLiquidMask, nullptr}, false))
            d2 = r->distance;
    if (d1 && d2) return *d2 < *d1 ? *d2 : *d1;
    return d1 ? d1 : d2;
}

// Creates the resources and installs the ColliderDisabled hooks. The system that handles removed
// colliders is added separately, through add_track_collider_removals.
void CollisionPlugin::build(engine::App& app) {
    app.world().init_resource<CollisionWorld>();
    app.world().init_resource<SubstepCount>();
    app.world().init_resource<Gravity>();
    app.world().init_resource<TransformSync>();
    track_disabled_colliders(app.world());
}

namespace {
void track_collider_removals(engine::RemovedComponents<Collider> removed, engine::ResMut<ColliderEpoch> epoch,
                             engine::Option<engine::ResMut<CollisionWorld>> world) {
    const auto gone = removed.read();
    // A collider switched off or on changes what casts meet, as one that goes or comes does, so it
    // raises the epoch too: cached ground and water answers ask again. It counts with the removals,
    // once in the frame however many went or switched.
    const bool switched = world && (*world).bypass_change_detection().take_switched();
    // In a frame with no change the epoch is left untouched, so what is cached against it stays
    // valid.
    if (gone.empty() && !switched) return;
    if (world)
        for (const auto& e : gone) (*world).edit().remove_entity(e);
    epoch.edit().value += 1;
}
}  // namespace

// Runs in First, so the epoch has risen before the frame's Update systems compare it.
void add_track_collider_removals(engine::App& app) {
    app.add_systems(engine::First, engine::system<&track_collider_removals>());
}

// ---- switched-off colliders ----

void CollisionWorld::set_disabled(engine::Entity e, bool off) {
    // Counts as a change only if the state really flips; repeating a call does not raise the
    // epoch. The bodies stay in Bullet and are skipped by the queries, so switching back needs no
    // rebuild.
    const bool changed = off ? impl_->disabled.insert(e).second : impl_->disabled.erase(e) > 0;
    if (changed) impl_->switched = true;
}

// Reading clears the flag, so one caller alone may consume it. Switching off and on again in
// between still reports true.
bool CollisionWorld::take_switched() { return std::exchange(impl_->switched, false); }

bool CollisionWorld::disabled(engine::Entity e) const { return impl_->disabled.contains(e); }

void track_disabled_colliders(engine::World& world) {
    // The epoch rises for the switch with the frame's removals (track_collider_removals).
    const auto set = [](engine::World& w, engine::Entity e, bool off) {
        // Fetched untracked, so a switch does not mark the whole CollisionWorld as changed.
        // Without that resource the hook does nothing.
        auto* cw = w.res_mut_untracked<CollisionWorld>();
        if (!cw || cw->disabled(e) == off) return;
        cw->set_disabled(e, off);
    };
    engine::ComponentHooks hooks;
    // Adding the component switches the entity's colliders off and removing it switches them on.
    // The state is kept per entity, so it also covers colliders attached later.
    hooks.on_add = [set](engine::World& w, engine::Entity e) { set(w, e, true); };
    hooks.on_remove = [set](engine::World& w, engine::Entity e) { set(w, e, false); };
    world.set_hooks<ColliderDisabled>(std::move(hooks));
}

}  // namespace quarnel_world::collision
