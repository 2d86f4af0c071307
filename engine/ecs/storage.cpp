#include "engine/ecs/storage.hpp"

#include <algorithm>

namespace engine {

ComponentStore::~ComponentStore() = default;

uint32_t& ComponentStore::sparse_slot(uint32_t index) {
    uint32_t page = index >> kPageBits;
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) {
        pages_[page] = std::make_unique<uint32_t[]>(kPageMask + 1);
        std::fill_n(pages_[page].get(), kPageMask + 1, npos);
    }
    return pages_[page][index & kPageMask];
}

uint32_t ComponentStore::push_entity(Entity e, uint32_t tick_offset, uint16_t next) {
    uint32_t slot = uint32_t(dense_.size());
    dense_.push_back(e);
    ticks_.push_back({tick_offset, tick_offset});
    next_.push_back(next);
    sparse_slot(e.index) = slot;
    return slot;
}

void ComponentStore::erase_slot(uint32_t slot) {
    uint32_t index = dense_[slot].index;
    uint32_t last = uint32_t(dense_.size() - 1);
    move_last_into(slot);
    if (slot != last) {
        dense_[slot] = dense_[last];
        ticks_[slot] = ticks_[last];
        next_[slot] = next_[last];
        sparse_slot(dense_[slot].index) = slot;
    }
    dense_.pop_back();
    ticks_.pop_back();
    next_.pop_back();
    sparse_slot(index) = npos;
}

void ComponentStore::swap_slots(uint32_t a, uint32_t b) {
    if (a == b) return;
    swap_values(a, b);
    std::swap(dense_[a], dense_[b]);
    std::swap(ticks_[a], ticks_[b]);
    std::swap(next_[a], next_[b]);
    sparse_slot(dense_[a].index) = a;
    sparse_slot(dense_[b].index) = b;
}

bool ComponentStore::any_changed_since(Tick since) const {
    if (since < *base_) return !ticks_.empty();
    uint32_t s = uint32_t(since - *base_);
    for (const auto& t : ticks_)
        if (t.changed > s) return true;
    return false;
}

bool ComponentStore::any_added_since(Tick since) const {
    if (since < *base_) return !ticks_.empty();
    uint32_t s = uint32_t(since - *base_);
    for (const auto& t : ticks_)
        if (t.added > s) return true;
    return false;
}

void ComponentStore::rebase(Tick delta) {
    auto shift = [delta](uint32_t& t) { t = t > delta ? uint32_t(t - delta) : 0; };
    for (auto& t : ticks_) {
        shift(t.added);
        shift(t.changed);
    }
}

size_t ComponentStore::heap_bytes() const {
    size_t n = dense_.capacity() * sizeof(Entity) + ticks_.capacity() * sizeof(ComponentTicks) +
               next_.capacity() * sizeof(uint16_t) + pages_.capacity() * sizeof(pages_[0]);
    for (const auto& p : pages_)
        if (p) n += (kPageMask + 1) * sizeof(uint32_t);
    return n;
}

}  // namespace engine
