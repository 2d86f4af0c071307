// Parent links: ChildOf on the child is the truth; Children on the parent is kept by ChildOf's hooks,
// in the order the links were made. Despawning a parent alone turns its children into roots;
// despawn_recursive takes the whole subtree. Linking and unlinking cost O(1): each link remembers
// its position in the parent's Children, and an unlink leaves a hole that a later compaction fills.
#pragma once

#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/commands.hpp"

namespace engine {

struct ChildOf {
    Entity parent;
    // Position in the parent's Children, kept by the hooks (any value given here is ignored).
    uint32_t position = ~0u;
    bool operator==(const ChildOf& o) const { return parent == o.parent; }
};

class Children {
public:
    // Iterates the children in link order, skipping the holes unlinks left.
    class iterator {
    public:
        using value_type = Entity;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const Entity* p, const Entity* end) : p_(p), end_(end) { skip(); }
        Entity operator*() const { return *p_; }
        iterator& operator++() {
            ++p_;
            skip();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const iterator& o) const { return p_ == o.p_; }

    private:
        void skip() {
            while (p_ != end_ && *p_ == Entity::PLACEHOLDER) ++p_;
        }
        const Entity* p_ = nullptr;
        const Entity* end_ = nullptr;
    };

    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
    std::vector<Entity> to_vector() const {
        std::vector<Entity> out;
        out.reserve(live_);
        for (Entity c : *this) out.push_back(c);
        return out;
    }
    // The positions with their holes (Entity::PLACEHOLDER), for walks that want the raw array.
    const std::vector<Entity>& slots() const { return slots_; }

private:
    friend struct HierarchyAccess;
    std::vector<Entity> slots_;
    uint32_t live_ = 0;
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
