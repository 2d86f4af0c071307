#include "engine/scene/hierarchy.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/app/app.hpp"

namespace engine {

namespace {

struct HierarchyHooksInstalled {};

bool is_ancestor(const World& w, Entity maybe_ancestor, Entity e) {
    // Bounded walk: a broken chain must not hang us.
    for (size_t steps = 0; steps <= w.entity_count(); ++steps) {
        auto* link = w.get<ChildOf>(e);
        if (!link) return false;
        if (link->parent == maybe_ancestor) return true;
        e = link->parent;
    }
    return true;
}

void on_link(World& w, Entity child) {
    Entity parent = w.get<ChildOf>(child)->parent;
    if (parent == child || !w.alive(parent) || is_ancestor(w, child, parent)) {
        w.warn(fmt::format("entity {}v{} cannot be a child of {}v{}: the link is dropped", child.index, child.gen,
                           parent.index, parent.gen));
        w.command_queue().push([child, parent](World& ww) {
            if (auto* l = ww.get<ChildOf>(child); l && l->parent == parent) ww.remove<ChildOf>(child);
        });
        return;
    }
    if (auto* kids = w.get_mut<Children>(parent)) {
        if (std::find(kids->list.begin(), kids->list.end(), child) == kids->list.end()) kids->list.push_back(child);
    } else {
        w.insert(parent, Children{{child}});
    }
}

void on_unlink(World& w, Entity child) {
    Entity parent = w.get<ChildOf>(child)->parent;
    auto* kids = w.get<Children>(parent);
    if (!kids || std::find(kids->list.begin(), kids->list.end(), child) == kids->list.end()) return;
    auto* m = w.get_mut<Children>(parent);
    std::erase(m->list, child);
    if (m->list.empty()) w.remove<Children>(parent);
}

void on_children_removed(World& w, Entity parent) {
    auto list = w.get<Children>(parent)->list;  // the unlink hooks edit it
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

std::vector<Entity> descendants(const World& w, Entity e) {
    std::vector<Entity> out;
    std::vector<Entity> stack{e};
    while (!stack.empty()) {
        Entity x = stack.back();
        stack.pop_back();
        if (x != e) out.push_back(x);
        if (auto* kids = w.get<Children>(x))
            for (auto it = kids->list.rbegin(); it != kids->list.rend(); ++it) stack.push_back(*it);
        // The hooks refuse cycles; the bound only keeps a corrupted hierarchy from looping forever.
        if (out.size() > w.entity_count()) break;
    }
    return out;
}

void despawn_recursive(World& w, Entity e) {
    if (!w.alive(e)) return;
    auto all = descendants(w, e);
    for (auto it = all.rbegin(); it != all.rend(); ++it) w.despawn(*it);
    w.despawn(e);
}

EntityCommands& set_parent(EntityCommands& ec, Entity parent) {
    ec.queue([parent](World& w, Entity e) {
        install_hierarchy_hooks(w);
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
