/*
 * Resolves what each entity asks for into whether its ancestors let it show. An add hook supplies
 * the two computed components, and a PostUpdate system walks from the roots down, passing each
 * entity's result to its children on an explicit stack. Change ticks and the list of removed links
 * decide which results are computed anew; the others are read back and passed on.
 */
#include "engine/scene/visibility.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/scene/hierarchy.hpp"

namespace engine {

void propagate_visibility(World& w, Tick since, const std::vector<Entity>& unparented) {
    auto* vs = w.typed_store<Visibility>();
    auto* is = w.typed_store<InheritedVisibility>();
    // Without either storage there is nothing to read or nowhere to write.
    if (!vs || !is) return;
    auto* links = w.store(type_index<ChildOf>());
    auto* kids = w.typed_store<Children>();
    Tick tick = w.change_tick();
    if (since != 0 && unparented.empty() && !vs->any_changed_since(since) && !is->any_added_since(since) &&
        !(links && links->any_changed_since(since)))
        return;
    const std::unordered_set<Entity> moved(unparented.begin(), unparented.end());
    struct Item {
        Entity e;
        bool parent_visible;
        bool dirty;  // an ancestor changed
    };
    std::vector<Item> stack;
    const auto& roots = vs->entities();
    for (size_t i = 0; i < roots.size(); ++i) {
        Entity root = roots[i];
        if (links && links->contains(root.index)) continue;
        // A root has no parent to hide it, so the walk starts with true and an Inherited root is
        // visible.
        stack.push_back({root, true, false});
        while (!stack.empty()) {
            Item it = stack.back();
            stack.pop_back();
            uint32_t vslot = vs->find(it.e.index);
            uint32_t islot = is->find(it.e.index);
            // Children are not pushed either, so everything below such an entity keeps its last
            // result.
            if (vslot == ComponentStore::npos || islot == ComponentStore::npos) continue;
            bool dirty = it.dirty || vs->changed_since(vslot, since) || is->added_since(islot, since) ||
                         (!moved.empty() && moved.contains(it.e));
            if (!dirty && links) {
                uint32_t lslot = links->find(it.e.index);
                dirty = lslot != ComponentStore::npos && links->changed_since(lslot, since);
            }
            // A clean entity hands down its stored result, which a dirty child further down may
            // need.
            bool visible = is->at(islot).v;
            if (dirty) {
                Visibility v = vs->at(vslot);
                // Under a hidden parent, Visible gives true and Inherited false; Hidden gives
                // false under any parent.
                visible = v == Visibility::Visible || (v == Visibility::Inherited && it.parent_visible);
                // Marks a change only when the result flips, so an equal recomputation stays
                // unseen by change queries.
                if (is->at(islot).v != visible) {
                    is->at(islot).v = visible;
                    is->mark_changed(islot, tick);
                }
            }
            if (!kids) continue;
            uint32_t kslot = kids->find(it.e.index);
            if (kslot == ComponentStore::npos) continue;
            const auto& list = kids->at(kslot).slots();
            // `dirty` goes down even when the result stayed the same, so the whole subtree is
            // worked out again.
            for (auto c = list.rbegin(); c != list.rend(); ++c)
                if (*c != Entity::PLACEHOLDER) stack.push_back({*c, visible, dirty});
        }
    }
}

void VisibilityPlugin::build(App& app) {
    auto& hooks = app.world().hooks<Visibility>();
    auto previous = hooks.on_add;
    hooks.on_add = [previous](World& w, Entity e) {
        if (previous) previous(w, e);
        // Starts as false, so a new entity counts as hidden until the next propagation, which
        // picks it up by its added tick.
        if (!w.has<InheritedVisibility>(e)) w.insert(e, InheritedVisibility{});
        if (!w.has<ViewVisibility>(e)) w.insert(e, ViewVisibility{});
    };
    // Passes the system's last run as the starting tick, together with the entities whose ChildOf
    // was removed.
    app.add_systems(PostUpdate, system("propagate_visibility", [](World& w, RemovedComponents<ChildOf> unlinked) {
                                    propagate_visibility(w, w.last_run(), unlinked.read());
                                }).in_set(labels::VisibilityPropagate));
}

}  // namespace engine
