/*
 * Builds and decomposes transforms and keeps each GlobalTransform in step with the local Transform
 * and the parent links. An add hook gives an entity its first GlobalTransform from its own
 * Transform alone; a PostUpdate system then walks from the roots down and multiplies the parent's
 * finished matrix by the child's local one. The walk follows Children and uses change ticks to
 * choose what to recompute, so it relies on Children agreeing with ChildOf. compute_global instead
 * climbs the links from one entity and reads local transforms only, so it does not depend on the
 * walk having run.
 */
#include "engine/scene/transform.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/scene/hierarchy.hpp"

namespace engine {

Transform Transform::looking_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
    glm::vec3 back = eye - target;
    // Eye and target closer than about 1e-6 give no direction to normalise, so the rotation stays
    // identity.
    if (glm::dot(back, back) < 1e-12f) return Transform{eye};
    back = glm::normalize(back);
    glm::vec3 right = glm::cross(up, back);
    // The helper axis must not be parallel to `back` either, hence the 0.9 test. Looking straight
    // up gives back = (0, -1, 0), so the x axis is used and right becomes (0, 0, -1).
    if (glm::dot(right, right) < 1e-12f) {
        // `up` is parallel to the view direction: any perpendicular axis will do.
        right = glm::cross(std::abs(back.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), back);
    }
    right = glm::normalize(right);
    glm::vec3 new_up = glm::cross(back, right);
    // The columns are where the local x, y and z axes end up. Forward is -Z, so the third column
    // points away from the target.
    glm::mat3 basis(right, new_up, back);
    return Transform{eye, glm::normalize(glm::quat_cast(basis))};
}

glm::mat4 Transform::matrix() const {
    glm::mat4 r = glm::mat4_cast(rotation);
    // Scaling the rotation's columns makes scale act first, along the local axes, then rotation,
    // then translation.
    r[0] *= scale.x;
    r[1] *= scale.y;
    r[2] *= scale.z;
    r[3] = glm::vec4(translation, 1.0f);
    return r;
}

// Scales multiply per axis, which matches the matrix product when the parent's scale is uniform.
// An uneven scale over a rotated child shears, and a Transform cannot hold shear.
Transform Transform::mul(const Transform& child) const {
    return Transform{translation + rotation * (scale * child.translation), rotation * child.rotation,
                     scale * child.scale};
}

Transform GlobalTransform::compute_transform() const {
    glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    glm::vec3 s(glm::length(c0), glm::length(c1), glm::length(c2));
    // Lengths lose the sign, so a mirror shows only in the determinant. A scale of (1, -1, 1)
    // comes back as (-1, 1, 1) with a half turn about z, which is the same matrix.
    if (glm::determinant(glm::mat3(m)) < 0) s.x = -s.x;
    // An axis scaled to zero has no direction left; a unit axis stands in and avoids dividing by
    // zero.
    glm::mat3 rot(s.x != 0 ? c0 / s.x : glm::vec3(1, 0, 0), s.y != 0 ? c1 / s.y : glm::vec3(0, 1, 0),
                  s.z != 0 ? c2 / s.z : glm::vec3(0, 0, 1));
    return Transform{glm::vec3(m[3]), glm::normalize(glm::quat_cast(rot)), s};
}

GlobalTransform compute_global(const World& w, Entity e) {
    std::vector<Entity> chain;
    // The size bound ends the climb even if the links formed a loop; a dead parent ends it too.
    for (Entity x = e; w.alive(x) && chain.size() <= w.entity_count();) {
        chain.push_back(x);
        auto* link = w.get<ChildOf>(x);
        if (!link) break;
        x = link->parent;
    }
    GlobalTransform g;
    // The chain was gathered from the entity upwards, and matrices must multiply from the root
    // down.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto* t = w.get<Transform>(*it)) g = g.mul(*t);
    return g;
}

namespace {

void write_if_neq(Storage<GlobalTransform>& gs, uint32_t slot, const GlobalTransform& g, Tick tick) {
    if (gs.at(slot) == g) return;
    gs.at(slot) = g;
    gs.mark_changed(slot, tick);
}

}  // namespace

void propagate_transforms(World& w, Tick since, const std::vector<Entity>& unparented) {
    auto* ts = w.typed_store<Transform>();
    auto* gs = w.typed_store<GlobalTransform>();
    if (!ts || !gs) return;
    auto* links = w.store(type_index<ChildOf>());
    auto* kids = w.typed_store<Children>();
    Tick tick = w.change_tick();
    // A still scene costs one pass over the tick arrays instead of a walk of every tree.
    if (since != 0 && unparented.empty() && !ts->any_changed_since(since) && !gs->any_added_since(since) &&
        !(links && links->any_changed_since(since)))
        return;
    // An entity that lost its ChildOf has no link tick left to compare, so removals arrive as this
    // list.
    const std::unordered_set<Entity> moved(unparented.begin(), unparented.end());
    auto unparented_now = [&](Entity e) { return !moved.empty() && moved.contains(e); };
    struct Item {
        Entity e;
        bool dirty;            // an ancestor moved: recompute whatever this one's own ticks say
        uint32_t parent_slot;  // the parent's GlobalTransform slot (npos for a root)
    };
    std::vector<Item> stack;
    const auto& roots = ts->entities();
    for (size_t i = 0; i < roots.size(); ++i) {
        Entity root = roots[i];
        // Linked entities are reached through their parent; started here they would be computed as
        // roots.
        if (links && links->contains(root.index)) continue;
        stack.push_back({root, false, ComponentStore::npos});
        // Iterative walk: a deep hierarchy must not overflow the stack.
        while (!stack.empty()) {
            // A copy, since pop_back and the pushes below would invalidate a reference into the
            // stack.
            Item it = stack.back();
            stack.pop_back();
            uint32_t tslot = ts->find(it.e.index);
            uint32_t gslot = gs->find(it.e.index);
            if (tslot == ComponentStore::npos || gslot == ComponentStore::npos) continue;  // propagation stops here
            // A GlobalTransform just added holds the local matrix only, so it counts as dirty
            // until its parent is multiplied in.
            bool dirty = it.dirty || ts->changed_since(tslot, since) || gs->added_since(gslot, since) ||
                         unparented_now(it.e);
            if (!dirty && links) {
                uint32_t lslot = links->find(it.e.index);
                dirty = lslot != ComponentStore::npos && links->changed_since(lslot, since);
            }
            if (dirty) {
                const Transform& local = ts->at(tslot);
                // The parent's slot is already up to date: children are pushed only after their
                // parent was handled.
                GlobalTransform g = it.parent_slot == ComponentStore::npos ? GlobalTransform::from(local)
                                                                          : gs->at(it.parent_slot).mul(local);
                write_if_neq(*gs, gslot, g, tick);
            }
            if (!kids) continue;
            uint32_t kslot = kids->find(it.e.index);
            if (kslot == ComponentStore::npos) continue;
            // Clean entities push their children as well, because the change may lie deeper.
            // Placeholders are skipped, and the reverse order makes the first child come off the
            // stack first.
            const auto& list = kids->at(kslot).slots();
            for (auto c = list.rbegin(); c != list.rend(); ++c)
                if (*c != Entity::PLACEHOLDER) stack.push_back({*c, dirty, gslot});
        }
    }
}

void TransformPlugin::build(App& app) {
    auto& hooks = app.world().hooks<Transform>();
    // Keeps a hook set earlier and calls it first, since the assignment below replaces it.
    auto previous = hooks.on_add;
    hooks.on_add = [previous](World& w, Entity e) {
        if (previous) previous(w, e);
        if (!w.has<GlobalTransform>(e)) w.insert(e, GlobalTransform::from(*w.get<Transform>(e)));
    };
    app.add_systems(PostUpdate, system("propagate_transforms", [](World& w, RemovedComponents<ChildOf> unlinked) {
                                    propagate_transforms(w, w.last_run(), unlinked.read());
                                }).in_set(labels::TransformPropagate));
}

}  // namespace engine
