// Component storage: one sparse set per component type. The untyped part (entity lookup, ticks,
// hooks) lives in ComponentStore and storage.cpp; Storage<C> only adds the vector of values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {

struct ComponentTicks {
    Tick added = 0, changed = 0;
};

// Hooks run inside the world operation that adds, replaces or removes a component; on_replace and
// on_remove run while the old value is still in place. A hook may edit the world freely but must not
// replace the hooks of its own component while it runs.
struct ComponentHooks {
    std::function<void(World&, Entity)> on_add, on_insert, on_replace, on_remove;
};

// Event type indices of the lifecycle triggers OnAdd<C> … OnRemove<C> for this component.
struct LifecycleEvents {
    TypeIndex add = 0, insert = 0, replace = 0, remove = 0;
};

class ComponentStore {
public:
    static constexpr uint32_t npos = ~0u;

    ComponentStore(TypeIndex id, std::string_view name, LifecycleEvents ev)
        : id_(id), name_(name), events_(ev) {}
    virtual ~ComponentStore();
    ComponentStore(const ComponentStore&) = delete;
    ComponentStore& operator=(const ComponentStore&) = delete;

    TypeIndex id() const { return id_; }
    std::string_view name() const { return name_; }
    const LifecycleEvents& events() const { return events_; }
    ComponentHooks& hooks() { return hooks_; }

    // Dense slot of the entity with this index, or npos.
    uint32_t find(uint32_t index) const {
        uint32_t page = index >> kPageBits;
        if (page >= pages_.size() || !pages_[page]) return npos;
        return pages_[page][index & kPageMask];
    }
    bool contains(uint32_t index) const { return find(index) != npos; }
    size_t size() const { return dense_.size(); }
    const std::vector<Entity>& entities() const { return dense_; }
    ComponentTicks& ticks(uint32_t slot) { return ticks_[slot]; }
    const ComponentTicks& ticks(uint32_t slot) const { return ticks_[slot]; }
    // Whether any value was changed (or added) after `since`: one pass over the tick array, which
    // lets a propagation step skip a still scene.
    bool any_changed_since(Tick since) const {
        for (const auto& t : ticks_)
            if (t.changed > since) return true;
        return false;
    }
    bool any_added_since(Tick since) const {
        for (const auto& t : ticks_)
            if (t.added > since) return true;
        return false;
    }

    virtual void* value(uint32_t slot) = 0;
    // Destroys the entity's value (the last slot moves into its place).
    void erase(uint32_t index);
    void clear();

protected:
    // Registers a new slot for the entity at the end of the dense arrays; returns it.
    uint32_t push_entity(Entity e, Tick tick);
    virtual void move_last_into(uint32_t slot) = 0;  // values[slot] = move(values.back()); pop
    virtual void clear_values() = 0;

private:
    static constexpr uint32_t kPageBits = 12, kPageMask = (1u << kPageBits) - 1;
    uint32_t& sparse_slot(uint32_t index);

    TypeIndex id_;
    std::string_view name_;
    LifecycleEvents events_;
    ComponentHooks hooks_;
    std::vector<Entity> dense_;
    std::vector<ComponentTicks> ticks_;
    std::vector<std::unique_ptr<uint32_t[]>> pages_;
};

template <class C>
class Storage final : public ComponentStore {
public:
    using ComponentStore::ComponentStore;
    void* value(uint32_t slot) override { return &values_[slot]; }
    C& at(uint32_t slot) { return values_[slot]; }
    // Appends a value for an entity that has none yet.
    void push(Entity e, C&& v, Tick tick) {
        values_.push_back(std::move(v));
        push_entity(e, tick);
    }
    C* data() { return values_.data(); }

private:
    void move_last_into(uint32_t slot) override {
        if (slot + 1 != values_.size()) values_[slot] = std::move(values_.back());
        values_.pop_back();
    }
    void clear_values() override { values_.clear(); }
    std::vector<C> values_;
};

}  // namespace engine
