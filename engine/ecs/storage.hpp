// Component storage: one sparse set per component type. The untyped part (entity lookup, ticks,
// hooks, the per-entity store chain) lives in ComponentStore and storage.cpp; Storage<C> only adds
// the vector of values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"

namespace engine {

// Change ticks of component values are 32-bit offsets from the world's tick base (the world moves
// the base forward long before an offset could overflow; see World::rebase_ticks), kept in two
// arrays beside the values (added, changed). An offset of 0 means "at or before the base".
//
// While every value of a store carries the same two ticks (a world filled in one go, before any
// system ran), the store keeps just that pair instead of the arrays; the first value written at
// another tick, or a reader that needs a tick word per value (Mut, Changed, Added), spreads the pair
// into the arrays (see ComponentStore::track). Either way every value reads its exact ticks.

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

// A store's values in pages of a fixed number of slots (the first page grows up to that size), so a
// large store holds at most one partly used page instead of a vector's growth slack, and growing
// never moves a value outside the first page. Every store pages its slots alike, so a loop over
// several stores crosses page boundaries at the same slots.
inline constexpr uint32_t kValuePageBits = 12, kValuePage = 1u << kValuePageBits, kValuePageMask = kValuePage - 1;

template <class C>
class ValuePages {
public:
    ValuePages() = default;
    ValuePages(const ValuePages&) = delete;
    ValuePages& operator=(const ValuePages&) = delete;
    ~ValuePages() {
        for (size_t i = size_; i > 0; --i) (*this)[i - 1].~C();
        for (size_t p = 0; p < pages_.size(); ++p) deallocate(pages_[p], p == 0 ? first_capacity() : kValuePage);
    }
    C& operator[](size_t i) { return pages_[i >> kValuePageBits][i & kValuePageMask]; }
    const C& operator[](size_t i) const { return pages_[i >> kValuePageBits][i & kValuePageMask]; }
    size_t size() const { return size_; }
    C& back() { return (*this)[size_ - 1]; }
    // The values of page p (slots p * kValuePage on), or null when the page was never made.
    C* page(size_t p) const { return p < pages_.size() ? pages_[p] : nullptr; }
    void push_back(C&& v) {
        if (size_ == cap_) [[unlikely]]
            grow();
        ::new (static_cast<void*>(&(*this)[size_])) C(std::move(v));
        ++size_;
    }
    void pop_back() {
        --size_;
        (*this)[size_].~C();
        if ((size_ & kValuePageMask) == 0 && pages_.size() > (size_ >> kValuePageBits) + 1) [[unlikely]]
            release_spare();
    }
    // Room for n values in all. The first page doubles up to its full size; later pages come whole.
    void reserve(size_t n) {
        if (n <= cap_) return;
        if (cap_ < kValuePage) {
            const size_t cap = std::min<size_t>(kValuePage, std::max<size_t>({n, cap_ * 2, 4}));
            pages_.reserve(1);
            C* fresh = allocate(cap);
            if (!pages_.empty()) {
                C* old = pages_[0];
                if constexpr (std::is_trivially_copyable_v<C>) {
                    if (size_) std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(old), size_ * sizeof(C));
                } else {
                    for (size_t i = 0; i < size_; ++i) {
                        ::new (static_cast<void*>(fresh + i)) C(std::move(old[i]));
                        old[i].~C();
                    }
                }
                deallocate(old, cap_);
                pages_[0] = fresh;
            } else {
                pages_.push_back(fresh);
            }
            cap_ = cap;
        }
        if (n > cap_) {
            pages_.reserve((n + kValuePageMask) >> kValuePageBits);
            while (cap_ < n) {
                pages_.push_back(allocate(kValuePage));
                cap_ += kValuePage;
            }
        }
    }
    size_t heap_bytes() const { return cap_ * sizeof(C) + pages_.capacity() * sizeof(C*); }

private:
    [[gnu::noinline]] void grow() { reserve(size_ + 1); }
    // Frees the whole pages past the one after the last value: a store that shrinks gives its memory
    // back as it goes (what a mass despawn then writes reuses it), and the spare page keeps a store
    // whose size swings across a page boundary from freeing and making a page each time. The first
    // page and every page with a value stay, so a page pointer taken for slots in use stays valid.
    [[gnu::noinline]] void release_spare() {
        const size_t keep = (size_ >> kValuePageBits) + 1;  // called with size_ on a page boundary
        while (pages_.size() > keep) {
            deallocate(pages_.back(), kValuePage);
            pages_.pop_back();
            cap_ -= kValuePage;
        }
    }
    size_t first_capacity() const { return std::min<size_t>(cap_, kValuePage); }
    static constexpr bool kOverAligned = alignof(C) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    static C* allocate(size_t n) {
        if constexpr (kOverAligned)
            return static_cast<C*>(::operator new(n * sizeof(C), std::align_val_t(alignof(C))));
        else
            return static_cast<C*>(::operator new(n * sizeof(C)));
    }
    static void deallocate(C* p, size_t n) {
        if constexpr (kOverAligned)
            ::operator delete(static_cast<void*>(p), n * sizeof(C), std::align_val_t(alignof(C)));
        else
            ::operator delete(static_cast<void*>(p), n * sizeof(C));
    }
    std::vector<C*> pages_;
    size_t size_ = 0, cap_ = 0;
};

class ComponentStore;
// Two stores kept packed in step (see World::pack): the first n slots of both hold the entities that
// have both, in the same order.
struct PackedPair {
    ComponentStore *a, *b;
    uint32_t n = 0;
};

class ComponentStore {
public:
    static constexpr uint32_t npos = ~0u;
    // Ends an entity's chain of stores.
    static constexpr uint16_t kNoStore = 0xFFFF;

    // The store's entities in slot order, as ids (read through the world's generations).
    class EntityList {
    public:
        EntityList(const std::vector<uint32_t>* ids, const Entities* ents) : ids_(ids), ents_(ents) {}
        size_t size() const { return ids_->size(); }
        bool empty() const { return size() == 0; }
        Entity operator[](size_t i) const { return ents_->at((*ids_)[i]); }
        class iterator {
        public:
            using value_type = Entity;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(const EntityList* l, size_t i) : l_(l), i_(i) {}
            Entity operator*() const { return (*l_)[i_]; }
            iterator& operator++() {
                ++i_;
                return *this;
            }
            iterator operator++(int) {
                iterator t = *this;
                ++i_;
                return t;
            }
            bool operator==(const iterator& o) const { return i_ == o.i_; }

        private:
            const EntityList* l_ = nullptr;
            size_t i_ = 0;
        };
        iterator begin() const { return {this, 0}; }
        iterator end() const { return {this, size()}; }

    private:
        const std::vector<uint32_t>* ids_;
        const Entities* ents_;
    };

    ComponentStore(TypeIndex id, std::string_view name, LifecycleEvents ev)
        : id_(id), name_(name), events_(ev) {}
    virtual ~ComponentStore();
    ComponentStore(const ComponentStore&) = delete;
    ComponentStore& operator=(const ComponentStore&) = delete;

    TypeIndex id() const { return id_; }
    std::string_view name() const { return name_; }
    const LifecycleEvents& events() const { return events_; }
    // Handing out the hooks for writing marks them as possibly set, so stores nobody gave hooks skip
    // the test for them.
    ComponentHooks& hooks() {
        hooks_set_ = true;
        if (lifecycle_seen_) *lifecycle_seen_ = true;
        return hooks_;
    }
    const ComponentHooks& hooks() const { return hooks_; }
    // Position of this store in the world's list of component stores (what entity chains hold).
    uint16_t ordinal() const { return ordinal_; }

    // Dense slot of the entity with this index, or npos.
    [[gnu::always_inline]] uint32_t find(uint32_t index) const {
        uint32_t page = index >> kPageBits;
        if (page >= pages_.size() || !pages_[page]) return npos;
        return pages_[page]->slot[index & kPageMask];
    }
    bool contains(uint32_t index) const { return find(index) != npos; }
    // Whether the entity with this index sits at `slot` (a cheap probe before find()).
    bool in_step(uint32_t slot, uint32_t index) const { return slot < ids_.size() && ids_[slot] == index; }
    size_t size() const { return ids_.size(); }
    EntityList entities() const { return {&ids_, ents_}; }
    uint32_t index_at(uint32_t slot) const { return ids_[slot]; }
    Entity entity_at(uint32_t slot) const { return ents_->at(ids_[slot]); }
    const std::vector<uint32_t>& indices() const { return ids_; }
    // Moves on whenever a slot of any store of the world is added, removed or exchanged: a loop that
    // reads it once per item sees a structural edit made from inside the loop.
    const uint64_t* slot_edits() const { return edits_; }
    // The pair this store is kept packed in (see World::pack), or null.
    const PackedPair* packed() const { return group_; }

    // Whether the store keeps a tick word per value; track() spreads the shared pair into the arrays
    // (see the top of this file).
    bool tracked() const { return tracked_; }
    void track() const {
        if (!tracked_) start_tracking();
    }
    uint32_t* changed_at(uint32_t slot) {
        track();
        return &changed_[slot];
    }
    const uint32_t* added_at(uint32_t slot) const {
        track();
        return &added_[slot];
    }
    // The same on a store known to be tracked (a query's Mut, Changed and Added terms track theirs).
    uint32_t* tracked_changed_at(uint32_t slot) { return &changed_[slot]; }
    const uint32_t* tracked_added_at(uint32_t slot) const { return &added_[slot]; }
    uint32_t tracked_changed(uint32_t slot) const { return changed_[slot]; }
    uint32_t tracked_added(uint32_t slot) const { return added_[slot]; }
    uint32_t changed_offset(uint32_t slot) const { return tracked_ ? changed_[slot] : flat_changed_; }
    uint32_t added_offset(uint32_t slot) const { return tracked_ ? added_[slot] : flat_added_; }

    // Absolute ticks against the offsets kept here (the world's tick base is shared by its stores).
    Tick tick_base() const { return *base_; }
    bool changed_since(uint32_t slot, Tick since) const { return *base_ + changed_offset(slot) > since; }
    bool added_since(uint32_t slot, Tick since) const { return *base_ + added_offset(slot) > since; }
    void mark_changed(uint32_t slot, Tick tick) {
        const uint32_t t = uint32_t(tick - *base_);
        if (tracked_) {
            changed_[slot] = t;
        } else if (t != flat_changed_) {
            if (size() == 1) {
                flat_changed_ = t;
            } else {
                start_tracking();
                changed_[slot] = t;
            }
        }
    }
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
    virtual void erase_slot(uint32_t slot) = 0;
    // Exchanges two slots (values, ids, ticks), keeping the lookup right.
    void swap_slots(uint32_t a, uint32_t b);

    // The next store in the chain of the entity with this index (which must be in this store).
    uint16_t next_store(uint32_t index) const { return pages_[index >> kPageBits]->next[index & kPageMask]; }
    void set_next_store(uint32_t index, uint16_t next) { pages_[index >> kPageBits]->next[index & kPageMask] = next; }

    // Moves every offset `delta` back (clamped at 0) after the world moved its base forward.
    void rebase(Tick delta);
    // Heap bytes held by the store (values included): what a memory benchmark reports.
    virtual size_t heap_bytes() const;

protected:
    // Registers a new slot for the entity at the end of the dense arrays; returns it.
    [[gnu::always_inline]] uint32_t push_entity(uint32_t index, uint32_t tick_offset, uint16_t next) {
        ++*edits_;
        const uint32_t slot = uint32_t(ids_.size());
        if (!tracked_) {
            if (slot == 0)
                flat_added_ = flat_changed_ = tick_offset;
            else if (flat_added_ != tick_offset || flat_changed_ != tick_offset) [[unlikely]]
                start_tracking();  // spreads the shared pair over the values before this one
        }
        if (tracked_) {
            added_.push_back(tick_offset);
            changed_.push_back(tick_offset);
        }
        ids_.push_back(index);
        SparsePage& page = sparse_page(index);
        page.slot[index & kPageMask] = slot;
        page.next[index & kPageMask] = next;
        return slot;
    }
    // The untyped half of erase_slot: the last slot's id and ticks move into `slot`, and the lookup
    // follows. The values have moved already.
    [[gnu::always_inline]] void erase_entry(uint32_t slot) {
        ++*edits_;
        const uint32_t index = ids_[slot];
        const uint32_t last = uint32_t(ids_.size() - 1);
        if (slot != last) {
            const uint32_t moved = ids_[last];
            ids_[slot] = moved;
            if (tracked_) {
                added_[slot] = added_[last];
                changed_[slot] = changed_[last];
            }
            known_slot(moved) = slot;
        }
        ids_.pop_back();
        if (tracked_) {
            added_.pop_back();
            changed_.pop_back();
        }
        known_slot(index) = npos;
    }
    virtual void swap_values(uint32_t a, uint32_t b) = 0;

private:
    friend class World;
    static constexpr uint32_t kPageBits = 12, kPageMask = (1u << kPageBits) - 1;
    // Per entity index: its slot here, and the next store of its chain.
    struct SparsePage {
        uint32_t slot[kPageMask + 1];
        uint16_t next[kPageMask + 1];
    };
    [[gnu::always_inline]] SparsePage& sparse_page(uint32_t index) {
        const uint32_t page = index >> kPageBits;
        if (page < pages_.size() && pages_[page]) [[likely]]
            return *pages_[page];
        return new_page(page);
    }
    SparsePage& new_page(uint32_t page);
    uint32_t& known_slot(uint32_t index) { return pages_[index >> kPageBits]->slot[index & kPageMask]; }
    void start_tracking() const;

    TypeIndex id_;
    std::string_view name_;
    LifecycleEvents events_;
    ComponentHooks hooks_;
    bool hooks_set_ = false;
    bool* lifecycle_seen_ = nullptr;  // the world's note that some store may have hooks or observers
    uint8_t observed_ = 0;  // bit per lifecycle event (add, insert, replace, remove) with an observer
    uint16_t ordinal_ = kNoStore;
    const Tick* base_ = nullptr;
    const World* world_ = nullptr;  // for the tick at which tracking starts
    const Entities* ents_ = nullptr;
    uint64_t* edits_ = &unowned_edits_;  // the world's count of slot changes (see World::slot_edits)
    uint64_t unowned_edits_ = 0;
    Messages<Entity>* removed_ = nullptr;  // the world's removal log of this component, once made
    PackedPair* group_ = nullptr;          // the pair this store is kept packed in
    std::vector<uint32_t> ids_;
    mutable bool tracked_ = false;
    uint32_t flat_added_ = 0, flat_changed_ = 0;  // every value's ticks while not tracked
    mutable std::vector<uint32_t> added_, changed_;
    std::vector<std::unique_ptr<SparsePage>> pages_;
};

template <class C>
class Storage final : public ComponentStore {
    // A marker (an empty type that copying and destroying leave alone) keeps no values: every slot
    // reads the one instance.
    static constexpr bool kMarker = std::is_empty_v<C> && std::is_trivially_copyable_v<C> &&
                                    std::is_trivially_destructible_v<C> && std::is_default_constructible_v<C>;

public:
    // Whether the values sit in pages a query can walk (see ValuePages).
    static constexpr bool kPaged = !kMarker;
    using ComponentStore::ComponentStore;
    void* value(uint32_t slot) override { return &at(slot); }
    C& at(uint32_t slot) {
        if constexpr (kMarker)
            return marker_;
        else
            return values_[slot];
    }
    const C& at(uint32_t slot) const {
        if constexpr (kMarker)
            return marker_;
        else
            return values_[slot];
    }
    // The values of one page of slots (see ValuePages), or null (a marker, or no such page yet).
    C* page_values(size_t page) {
        if constexpr (kMarker)
            return nullptr;
        else
            return values_.page(page);
    }
    size_t heap_bytes() const override {
        if constexpr (kMarker)
            return ComponentStore::heap_bytes();
        else
            return ComponentStore::heap_bytes() + values_.heap_bytes();
    }

private:
    friend class World;
    // Room for `n` more values: whole pages, no slack beyond the last one.
    void reserve_more(size_t n) {
        if constexpr (!kMarker) values_.reserve(values_.size() + n);
    }
    // Appends a value for an entity that has none yet (the world links the entity's chain).
    uint32_t push(uint32_t index, C&& v, uint32_t tick_offset, uint16_t next) {
        if constexpr (!kMarker) values_.push_back(std::move(v));
        return push_entity(index, tick_offset, next);
    }
    void swap_values(uint32_t a, uint32_t b) override {
        if constexpr (!kMarker) {
            using std::swap;
            swap(values_[a], values_[b]);
        }
    }

public:
    void erase_slot(uint32_t slot) override {
        if constexpr (!kMarker) {
            if (slot + 1 != values_.size()) values_[slot] = std::move(values_.back());
            values_.pop_back();
        }
        erase_entry(slot);
    }

private:
    struct Nothing {};
    [[no_unique_address]] std::conditional_t<kMarker, Nothing, ValuePages<C>> values_;
    [[no_unique_address]] std::conditional_t<kMarker, C, Nothing> marker_{};
};

}  // namespace engine
