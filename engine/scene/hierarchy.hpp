// Parent links: ChildOf on the child is the truth; Children on the parent is kept by ChildOf's hooks,
// in the order the links were made. Despawning a parent alone turns its children into roots;
// despawn_recursive takes the whole subtree.
#pragma once

#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/commands.hpp"

namespace engine {

struct ChildOf {
    Entity parent;
    bool operator==(const ChildOf&) const = default;
};

struct Children {
    std::vector<Entity> list;
    size_t size() const { return list.size(); }
    auto begin() const { return list.begin(); }
    auto end() const { return list.end(); }
};

// Installs the hooks that keep Children (once per world; the helpers below call it too).
void install_hierarchy_hooks(World& w);

// The entity and all its descendants.
void despawn_recursive(World& w, Entity e);
// The descendants, depth first, parents before their children.
std::vector<Entity> descendants(const World& w, Entity e);

// Command forms.
EntityCommands& set_parent(EntityCommands& ec, Entity parent);
EntityCommands& add_child(EntityCommands& ec, Entity child);
EntityCommands& remove_parent(EntityCommands& ec);
EntityCommands& despawn_recursive(EntityCommands& ec);

struct HierarchyPlugin final : Plugin {
    std::string name() const override { return "engine::HierarchyPlugin"; }
    void build(App& app) override;
};

}  // namespace engine
