/*
 * Keeps each parent's Children in step with the ChildOf links through component hooks. Inserting a
 * link appends the child and stores its slot in the link; replacing or removing it empties that
 * slot, and removing Children drops the links that still point to the parent. The hooks must be in
 * place before the first link is made, so the linking commands install them when they run.
 */
#include "engine/scene/hierarchy.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/app/app.hpp"

namespace engine {

// Sole way for the hooks to edit the private slots. It keeps live_ equal to the number of slots
// that are not placeholders.
struct HierarchyAccess {
    // An unset position of ~0u fails the bounds test, and a stale one fails the comparison, so
    // callers may pass any position.
    static bool holds(const Children& k, uint32_t pos, Entity child) {
        return pos < k.slots_.size() && k.slots_[pos] == child;
    }
    static uint32_t push(Children& k, Entity child) {
        k.slots_.push_back(child);
        ++k.live_;
        return uint32_t(k.slots_.size() - 1);
    }
    static void erase(Children& k, uint32_t pos) {
        // Leaving a hole keeps the positions remembered by the other children valid.
        k.slots_[pos] = Entity::PLACEHOLDER;
        --k.live_;
        // Holes at the end go at once, so unlinking in reverse order never compacts.
        while (!k.slots_.empty() && k.slots_.back() == Entity::PLACEHOLDER) k.slots_.pop_back();
    }
    // Closes the holes once they outnumber the children (amortised O(1) per unlink); `moved` is told
    // each child's new position.
    template <class F>
    static void compact_if_sparse(Children& k, F moved) {
        size_t holes = k.slots_.size() - k.live_;
        // With 5 children and 8 holes it compacts; with 8 and 8, or 3 and 7, it does not.
        if (holes <= k.live_ || holes < 8) return;
        uint32_t out = 0;
        for (Entity c : k.slots_) {
            if (c == Entity::PLACEHOLDER) continue;
            // Writing in place is fine because out never runs ahead of the slot being read.
            k.slots_[out] = c;
            moved(c, out);
            ++out;
        }
        k.slots_.resize(out);
    }
};

namespace {

// Marker resource: its presence means this world already has the hooks.
struct HierarchyHooksInstalled {};

// Starts at e's parent, so e itself is not compared; on_link tests that case separately.
bool is_ancestor(const World& w, Entity maybe_ancestor, Entity e) {
    // Bounded walk: a broken chain must not hang us.
    for (size_t steps = 0; steps <= w.entity_count(); ++steps) {
        auto* link = w.get<ChildOf>(e);
        if (!link) return false;
        if (link->parent == maybe_ancestor) return true;
        e = link->parent;
    }
    // Running out of steps counts as a cycle, which makes on_link refuse the link.
    return true;
}

// Writes a child's remembered position without marking ChildOf changed: a compaction moves
// positions, not parents, and propagation must not see it as a reparenting.
void set_position(World& w, Entity child, uint32_t position) {
    auto& links = w.storage<ChildOf>();
    uint32_t slot = links.find(child.index);
    if (slot != ComponentStore::npos) links.at(slot).position = position;
}

void on_link(World& w, Entity child) {
    Entity parent = w.get<ChildOf>(child)->parent;
    if (parent == child || !w.alive(parent) || is_ancestor(w, child, parent)) {
        w.warn(fmt::format("entity {}v{} cannot be a child of {}v{}: the link is dropped", child.index, child.gen,
                           parent.index, parent.gen));
        // The refused link is in no Children list; the unset position makes on_unlink leave the
        // lists alone when the link is removed.
        set_position(w, child, ~0u);
        w.command_queue().push([child, parent](World& ww) {
            // By the time the command runs the child may have another parent, and that newer link
            // must stay.
            if (auto* l = ww.get<ChildOf>(child); l && l->parent == parent) ww.remove<ChildOf>(child);
        });
        return;
    }
    if (!w.has<Children>(parent)) w.insert(parent, Children{});
    auto* kids = w.get_mut<Children>(parent);
    uint32_t pos = w.get<ChildOf>(child)->position;
    // Already listed at this slot, so a second push would duplicate the child.
    if (HierarchyAccess::holds(*kids, pos, child)) return;
    set_position(w, child, HierarchyAccess::push(*kids, child));
}

void on_unlink(World& w, Entity child) {
    const ChildOf* link = w.get<ChildOf>(child);
    Entity parent = link->parent;
    uint32_t pos = link->position;
    auto* kids = w.get<Children>(parent);
    // Nothing to undo if the parent has no list or never listed this child, as after a refused
    // link.
    if (!kids || !HierarchyAccess::holds(*kids, pos, child)) return;
    set_position(w, child, ~0u);
    auto* m = w.get_mut<Children>(parent);
    HierarchyAccess::erase(*m, pos);
    if (m->empty()) {
        // A parent without children carries no Children component. The list is already empty here,
        // so on_children_removed finds nothing to unlink.
        w.remove<Children>(parent);
        return;
    }
    HierarchyAccess::compact_if_sparse(*m, [&](Entity c, uint32_t at) { set_position(w, c, at); });
}

void on_children_removed(World& w, Entity parent) {
    auto list = w.get<Children>(parent)->to_vector();  // the unlink hooks edit it
    // Each link is looked up again, since removing an earlier one may have changed it.
    for (Entity c : list)
        if (auto* link = w.get<ChildOf>(c); link && link->parent == parent) w.remove<ChildOf>(c);
}

}  // namespace

void install_hierarchy_hooks(World& w) {
    if (w.has_resource<HierarchyHooksInstalled>()) return;
    w.insert_resource(HierarchyHooksInstalled{});
    w.set_hooks<ChildOf>({.on_add = {}, .on_insert = on_link, .on_replace = on_unlink, .on_remove = {}});
    w.set_hooks<Children>({.on_add = {}, .on_insert = {}, .on_replace = {}, .on_remove = on_children_removed});
}

// Walks with an explicit stack, so deep trees cannot exhaust the call stack. Children are pushed
// in reverse and so come out in link order: if e has a and b, and a has c, the result is a, c, b
// without e.
std::vector<Entity> descendants(const World& w, Entity e) {
    std::vector<Entity> out;
    std::vector<Entity> stack{e};
    while (!stack.empty()) {
        Entity x = stack.back();
        stack.pop_back();
        if (x != e) out.push_back(x);
        if (auto* kids = w.get<Children>(x)) {
            const auto& slots = kids->slots();
            for (auto it = slots.rbegin(); it != slots.rend(); ++it)
                if (*it != Entity::PLACEHOLDER) stack.push_back(*it);
        }
        // The hooks refuse cycles; the bound only keeps a corrupted hierarchy from looping forever.
        if (out.size() > w.entity_count()) break;
    }
    return out;
}

void despawn_recursive(World& w, Entity e) {
    if (!w.alive(e)) return;
    auto all = descendants(w, e);
    // Going backwards takes children before their parents and later siblings first, so each unlink
    // frees the last slot. For a, c, b the order is b, c, a, then e.
    for (auto it = all.rbegin(); it != all.rend(); ++it) w.despawn(*it);
    w.despawn(e);
}

EntityCommands& set_parent(EntityCommands& ec, Entity parent) {
    ec.queue([parent](World& w, Entity e) {
        install_hierarchy_hooks(w);
        // Commands run later than they are queued, so the entity may be gone by now. The parent is
        // checked in on_link.
        if (!w.alive(e)) {
            w.warn(fmt::format("could not set the parent of entity {}v{}: it does not exist", e.index, e.gen));
            return;
        }
        w.insert(e, ChildOf{parent});
    });
    return ec;
}

EntityCommands& add_child(EntityCommands& ec, Entity child) {
    ec.queue([child](World& w, Entity e) {
        install_hierarchy_hooks(w);
        if (!w.alive(child)) {
            w.warn(fmt::format("could not add child {}v{}: it does not exist", child.index, child.gen));
            return;
        }
        // The link goes on the child; on_link then updates the list of e and refuses a dead e or a
        // cycle.
        w.insert(child, ChildOf{e});
    });
    return ec;
}

EntityCommands& remove_parent(EntityCommands& ec) {
    ec.queue([](World& w, Entity e) { w.remove<ChildOf>(e); });
    return ec;
}

EntityCommands& despawn_recursive(EntityCommands& ec) {
    ec.queue([](World& w, Entity e) {
        if (!w.alive(e)) {
            w.warn(fmt::format("could not despawn entity {}v{}: it does not exist", e.index, e.gen));
            return;
        }
        despawn_recursive(w, e);
    });
    return ec;
}

void HierarchyPlugin::build(App& app) { install_hierarchy_hooks(app.world()); }

}  // namespace engine
