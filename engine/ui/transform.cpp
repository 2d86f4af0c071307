/*
 * Composes node transforms down the hierarchy into UiGlobalTransform. propagate_ui_transforms
 * finds the topmost transformed nodes, and Walk descends from each, collecting the wanted value
 * per entity. Only after that is the world changed: stale results are removed and differing ones
 * written. Layout must have run before, because centre and scale are read from ComputedNode.
 */
#include "engine/ui/transform.hpp"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"

namespace engine::ui_transform_detail {

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Physical pixels per logical pixel: an inverse of 0.5 gives 2. An inverse of 0 gives infinity,
// which falls back to 1.
float node_scale(const ComputedNode& node) {
    const float s = 1.0f / node.inverse_scale_factor;
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

// `outer` after `inner`.
UiGlobalTransform compose(const UiGlobalTransform& outer, const UiGlobalTransform& inner) {
    return {outer.linear * inner.linear, outer.linear * inner.translation + outer.translation};
}

// Whether a node other than `e` above it in the tree carries a UiTransform: its subtree is reached
// from there.
bool under_transform(const World& w, Entity e) {
    // The climb ends at the first parent without a Node, just as Walk::descend skips children
    // without one, so both agree on what a subtree is.
    for (const ChildOf* link = w.get<ChildOf>(e); link && w.has<Node>(link->parent); link = w.get<ChildOf>(link->parent))
        if (w.has<UiTransform>(link->parent)) return true;
    return false;
}

struct Walk {
    const World& w;
    // Doubles as the visited set that ends a link loop.
    std::unordered_map<Entity, UiGlobalTransform> want;

    void descend(Entity e, const UiGlobalTransform& above) {
        UiGlobalTransform g = above;
        const UiTransform* t = w.get<UiTransform>(e);
        const ComputedNode* node = w.get<ComputedNode>(e);
        // A node without a ComputedNode adds nothing of its own but still hands the ancestors'
        // transform to its children.
        if (t && node) g = compose(above, local_ui_transform(*t, *node));
        if (!want.emplace(e, g).second) return;  // met already: a link loop
        if (const Children* kids = w.get<Children>(e))
            for (Entity k : *kids)
                if (w.has<Node>(k)) descend(k, g);
    }
};

}  // namespace engine::ui_transform_detail

namespace engine {

UiGlobalTransform local_ui_transform(const UiTransform& t, const ComputedNode& node) {
    using namespace ui_transform_detail;
    const float angle = finite_or(t.rotation, 0.0f);
    const glm::vec2 scale(finite_or(t.scale.x, 1.0f), finite_or(t.scale.y, 1.0f));
    const glm::vec2 moved = glm::vec2(finite_or(t.translation.x, 0.0f), finite_or(t.translation.y, 0.0f)) * node_scale(node);
    const float c = std::cos(angle), s = std::sin(angle);
    // Columns: with y pointing down, a positive angle turns x toward y, clockwise on screen.
    const glm::mat2 linear = glm::mat2(glm::vec2(c, s), glm::vec2(-s, c)) * glm::mat2(glm::vec2(scale.x, 0), glm::vec2(0, scale.y));
    const glm::vec2 centre = node.center();
    // Keeps the centre fixed apart from the move: centre (100, 50) with scale 2 gives translation
    // (-100, -50), which maps the centre back to (100, 50).
    return {linear, centre + moved - linear * centre};
}

void propagate_ui_transforms(World& w) {
    using namespace ui_transform_detail;
    const auto* own = w.typed_store<UiTransform>();
    const auto* global = w.typed_store<UiGlobalTransform>();
    // Both stores are tested, since results left behind by the last removed UiTransform still have
    // to be cleared.
    if ((!own || own->size() == 0) && (!global || global->size() == 0)) return;

    Walk walk{w, {}};
    std::vector<Entity> tops;
    for (auto [e, t] : w.query<Entity, const UiTransform&, With<Node>>()) {
        (void)t;
        if (!under_transform(w, e)) tops.push_back(e);
    }
    for (Entity e : tops) walk.descend(e, UiGlobalTransform{});

    // Gathered first so that no component is removed while the query iterates.
    std::vector<Entity> stale;
    for (auto [e, g] : w.query<Entity, const UiGlobalTransform&>()) {
        (void)g;
        if (!walk.want.contains(e)) stale.push_back(e);
    }
    for (Entity e : stale) w.remove<UiGlobalTransform>(e);
    for (const auto& [e, g] : walk.want) {
        const UiGlobalTransform* old = w.get<UiGlobalTransform>(e);
        if (!old) w.insert(e, g);
        else if (*old != g) *w.get_mut<UiGlobalTransform>(e) = g;
    }
}

}  // namespace engine
