#include "engine/ecs/storage.hpp"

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

uint32_t ComponentStore::push_entity(Entity e, Tick tick) {
    uint32_t slot = uint32_t(dense_.size());
    dense_.push_back(e);
    ticks_.push_back({tick, tick});
    sparse_slot(e.index) = slot;
    return slot;
}

void ComponentStore::erase(uint32_t index) {
    uint32_t slot = find(index);
    if (slot == npos) return;
    uint32_t last = uint32_t(dense_.size() - 1);
    move_last_into(slot);
    if (slot != last) {
        dense_[slot] = dense_[last];
        ticks_[slot] = ticks_[last];
        sparse_slot(dense_[slot].index) = slot;
    }
    dense_.pop_back();
    ticks_.pop_back();
    sparse_slot(index) = npos;
}

void ComponentStore::clear() {
    for (Entity e : dense_) sparse_slot(e.index) = npos;
    dense_.clear();
    ticks_.clear();
    clear_values();
}

}  // namespace engine
