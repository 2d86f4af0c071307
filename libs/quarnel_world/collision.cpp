#include "quarnel_world/collision.hpp"

#include <map>

#include <btBulletCollisionCommon.h>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_world::collision {

struct CollisionWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    struct Body {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
    };
    std::map<uint32_t, Body> bodies;
    uint32_t next_key = 1;

    ~Impl() {
        for (auto& [k, b] : bodies) world.removeCollisionObject(b.object.get());
    }
};

CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;
CollisionWorld::CollisionWorld(CollisionWorld&&) noexcept = default;
CollisionWorld& CollisionWorld::operator=(CollisionWorld&&) noexcept = default;

uint32_t CollisionWorld::add_box(glm::vec3 c, glm::vec3 h) {
    Impl::Body b;
    b.shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    b.object = std::make_unique<btCollisionObject>();
    b.object->setCollisionShape(b.shape.get());
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(c.x, c.y, c.z));
    b.object->setWorldTransform(t);
    impl_->world.addCollisionObject(b.object.get());
    const uint32_t key = impl_->next_key++;
    impl_->bodies.emplace(key, std::move(b));
    impl_->world.updateAabbs();
    return key;
}

bool CollisionWorld::remove(uint32_t key) {
    auto it = impl_->bodies.find(key);
    if (it == impl_->bodies.end()) return false;
    impl_->world.removeCollisionObject(it->second.object.get());
    impl_->bodies.erase(it);
    return true;
}

std::size_t CollisionWorld::size() const { return impl_->bodies.size(); }

std::optional<float> CollisionWorld::ray_cast(glm::vec3 from, glm::vec3 to) const {
    const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    btCollisionWorld::ClosestRayResultCallback hit(a, b);
    impl_->world.rayTest(a, b, hit);
    if (!hit.hasHit()) return std::nullopt;
    return float(hit.m_closestHitFraction);
}

void CollisionPlugin::build(engine::App& app) {
    app.world().init_resource<CollisionWorld>();
    app.world().init_resource<SubstepCount>();
    app.world().init_resource<Gravity>();
    app.world().init_resource<TransformSync>();
}

namespace {
void track_collider_removals(engine::RemovedComponents<Collider> removed, engine::ResMut<ColliderEpoch> epoch) {
    const auto n = removed.read().size();
    if (n) epoch.edit().value += n;
}
}  // namespace

void add_track_collider_removals(engine::App& app) {
    app.add_systems(engine::First, engine::system("track_collider_removals", &track_collider_removals));
}

}  // namespace quarnel_world::collision
