// Component storage: one sparse set per component type. The untyped part (entity lookup, ticks,
// hooks, the per-entity store chain) lives in ComponentStore and storage.cpp; Storage<C> only adds
// the vector of values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/ecs/frozen/entity.hpp"
#include "bench/ecs/frozen/fwd.hpp"

namespace engine::frozen {

// Change ticks of component values are 32-bit offsets from the world's tick base (the world moves
// the base forward long before an offset could overflow; see World::rebase_ticks), kept in two
// arrays beside the values (added, changed). An offset of 0 means "at or before the base".

// What a system run compares against, turned into the offsets the stores keep: a value changed after
// the system last ran iff its offset > `last`; writes store `now`.
struct TickWindow {
    int64_t last = -1;
    uint32_t now = 0;
    bool after(uint32_t offset) const { return int64_t(offset) > last; }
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
    // Ends an entity's chain of stores.
    static constexpr uint16_t kNoStore = 0xFFFF;

    ComponentStore(TypeIndex id, std::string_view name, LifecycleEvents ev)
        : id_(id), name_(name), events_(ev) {}
    virtual ~ComponentStore();
    ComponentStore(const ComponentStore&) = delete;
    ComponentStore& operator=(const ComponentStore&) = delete;

    TypeIndex id() const { return id_; }
    std::string_view name() const { return name_; }
    const LifecycleEvents& events() const { return events_; }
    ComponentHooks& hooks() { return hooks_; }
    // Position of this store in the world's list of component stores (what entity chains hold).
    uint16_t ordinal() const { return ordinal_; }

    // Dense slot of the entity with this index, or npos.
    uint32_t find(uint32_t index) const {
        uint32_t page = index >> kPageBits;
        if (page >= pages_.size() || !pages_[page]) return npos;
        return pages_[page][index & kPageMask];
    }
    bool contains(uint32_t index) const { return find(index) != npos; }
    // Whether the entity with this index sits at `slot` (a cheap probe before find()).
    bool in_step(uint32_t slot, uint32_t index) const { return slot < dense_.size() && dense_[slot].index == index; }
    size_t size() const { return dense_.size(); }
    const std::vector<Entity>& entities() const { return dense_; }
    uint32_t* changed_at(uint32_t slot) { return &changed_[slot]; }
    const uint32_t* added_at(uint32_t slot) const { return &added_[slot]; }
    uint32_t changed_offset(uint32_t slot) const { return changed_[slot]; }
    uint32_t added_offset(uint32_t slot) const { return added_[slot]; }

    // Absolute ticks against the offsets kept here (the world's tick base is shared by its stores).
    Tick tick_base() const { return *base_; }
    bool changed_since(uint32_t slot, Tick since) const { return *base_ + changed_[slot] > since; }
    bool added_since(uint32_t slot, Tick since) const { return *base_ + added_[slot] > since; }
    void mark_changed(uint32_t slot, Tick tick) { changed_[slot] = uint32_t(tick - *base_); }
    // Whether any value was changed (or added) after `since`: one pass over the tick array, which
    // lets a propagation step skip a still scene.
    bool any_changed_since(Tick since) const;
    bool any_added_since(Tick since) const;

    virtual void* value(uint32_t slot) = 0;
    // Destroys the entity's value (the last slot moves into its place). The world unlinks the store
    // from the entity's chain before.
    void erase(uint32_t index) {
        if (uint32_t slot = find(index); slot != npos) erase_slot(slot);
    }
    void erase_slot(uint32_t slot);
    // Exchanges two slots (values, ids, ticks, chain links), keeping the lookup right.
    void swap_slots(uint32_t a, uint32_t b);

    // The entity's next store in its chain, read at the entity's slot here.
    uint16_t next_store(uint32_t slot) const { return next_[slot]; }
    void set_next_store(uint32_t slot, uint16_t next) { next_[slot] = next; }

    // Moves every offset `delta` back (clamped at 0) after the world moved its base forward.
    void rebase(Tick delta);
    // Heap bytes held by the store (values included): what a memory benchmark reports.
    virtual size_t heap_bytes() const;

protected:
    // Registers a new slot for the entity at the end of the dense arrays; returns it.
    uint32_t push_entity(Entity e, uint32_t tick_offset, uint16_t next);
    virtual void move_last_into(uint32_t slot) = 0;  // values[slot] = move(values.back()); pop
    virtual void swap_values(uint32_t a, uint32_t b) = 0;

private:
    friend class World;
    static constexpr uint32_t kPageBits = 12, kPageMask = (1u << kPageBits) - 1;
    uint32_t& sparse_slot(uint32_t index);

    TypeIndex id_;
    std::string_view name_;
    LifecycleEvents events_;
    ComponentHooks hooks_;
    uint16_t ordinal_ = kNoStore;
    const Tick* base_ = nullptr;
    std::vector<Entity> dense_;
    std::vector<uint32_t> added_, changed_;
    std::vector<uint16_t> next_;
    std::vector<std::unique_ptr<uint32_t[]>> pages_;
};

template <class C>
class Storage final : public ComponentStore {
public:
    using ComponentStore::ComponentStore;
    void* value(uint32_t slot) override { return &values_[slot]; }
    C& at(uint32_t slot) { return values_[slot]; }
    const C& at(uint32_t slot) const { return values_[slot]; }
    C* data() { return values_.data(); }
    size_t heap_bytes() const override { return ComponentStore::heap_bytes() + values_.capacity() * sizeof(C); }

private:
    friend class World;
    // Appends a value for an entity that has none yet (the world links the entity's chain).
    void push(Entity e, C&& v, uint32_t tick_offset, uint16_t next) {
        values_.push_back(std::move(v));
        push_entity(e, tick_offset, next);
    }
    void swap_values(uint32_t a, uint32_t b) override {
        using std::swap;
        swap(values_[a], values_[b]);
    }
    void move_last_into(uint32_t slot) override {
        if (slot + 1 != values_.size()) values_[slot] = std::move(values_.back());
        values_.pop_back();
    }
    std::vector<C> values_;
};

}  // namespace engine::frozen
