/*
 * Keeps the untyped half of a sparse set: parallel dense arrays indexed by slot, plus pages,
 * allocated on first use, that map an entity index to its slot. Adding appends and erasing moves
 * the last slot into the hole, so slots are not stable across erasures. The derived class moves
 * its values in the same steps, which keeps one slot number right for every array.
 */
#include "bench/ecs/frozen/storage.hpp"

#include <algorithm>

namespace engine::frozen {

ComponentStore::~ComponentStore() = default;

// Index 5000 lands in page 1, entry 904 (5000 - 4096).
uint32_t& ComponentStore::sparse_slot(uint32_t index) {
    uint32_t page = index >> kPageBits;
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) {
        pages_[page] = std::make_unique<uint32_t[]>(kPageMask + 1);
        // make_unique zeroes the page, and 0 is a real slot, so absent entities need npos written
        // explicitly.
        std::fill_n(pages_[page].get(), kPageMask + 1, npos);
    }
    return pages_[page][index & kPageMask];
}

uint32_t ComponentStore::push_entity(Entity e, uint32_t tick_offset, uint16_t next) {
    // Storage::push has already appended the value, so this slot matches its position.
    uint32_t slot = uint32_t(dense_.size());
    dense_.push_back(e);
    added_.push_back(tick_offset);
    changed_.push_back(tick_offset);
    next_.push_back(next);
    sparse_slot(e.index) = slot;
    return slot;
}

void ComponentStore::erase_slot(uint32_t slot) {
    // Read first, because the last entity overwrites this slot before the lookup is cleared.
    uint32_t index = dense_[slot].index;
    uint32_t last = uint32_t(dense_.size() - 1);
    move_last_into(slot);
    if (slot != last) {
        dense_[slot] = dense_[last];
        added_[slot] = added_[last];
        changed_[slot] = changed_[last];
        next_[slot] = next_[last];
        sparse_slot(dense_[slot].index) = slot;
    }
    dense_.pop_back();
    added_.pop_back();
    changed_.pop_back();
    next_.pop_back();
    sparse_slot(index) = npos;
}

void ComponentStore::swap_slots(uint32_t a, uint32_t b) {
    if (a == b) return;
    swap_values(a, b);
    std::swap(dense_[a], dense_[b]);
    std::swap(added_[a], added_[b]);
    std::swap(changed_[a], changed_[b]);
    std::swap(next_[a], next_[b]);
    // The ids have already traded places, so each lookup entry takes its entity's new slot.
    sparse_slot(dense_[a].index) = a;
    sparse_slot(dense_[b].index) = b;
}

namespace {
// g++ 12 does not vectorise this loop at -O2 unless asked; clang does and has no such attribute.
#if defined(__GNUC__) && !defined(__clang__)
#define ENGINE_VECTORISE [[gnu::optimize("tree-vectorize")]]
#else
#define ENGINE_VECTORISE
#endif

// Whether any offset is above `s`: blocks without an early exit inside, so the compiler vectorises
// the compare, and an exit between blocks.
ENGINE_VECTORISE bool any_above(const std::vector<uint32_t>& offsets, uint32_t s) {
    const uint32_t* p = offsets.data();
    const size_t n = offsets.size();
    constexpr size_t kBlock = 1024;
    for (size_t i = 0; i < n; i += kBlock) {
        const size_t end = std::min(n, i + kBlock);
        uint32_t top = 0;
        for (size_t j = i; j < end; ++j) top = std::max(top, p[j]);
        if (top > s) return true;
    }
    return false;
}
}  // namespace

bool ComponentStore::any_changed_since(Tick since) const {
    // Offset 0 hides how old a tick is, so before the base every value counts as changed; the
    // subtraction below would also wrap.
    if (since < *base_) return !changed_.empty();
    return any_above(changed_, uint32_t(since - *base_));
}

bool ComponentStore::any_added_since(Tick since) const {
    if (since < *base_) return !added_.empty();
    return any_above(added_, uint32_t(since - *base_));
}

void ComponentStore::rebase(Tick delta) {
    // With delta 100, offset 130 becomes 30 and 70 becomes 0; unclamped, 70 would wrap and look
    // newly changed.
    auto shift = [delta](uint32_t& t) { t = t > delta ? uint32_t(t - delta) : 0; };
    for (auto& t : added_) shift(t);
    for (auto& t : changed_) shift(t);
}

size_t ComponentStore::heap_bytes() const {
    size_t n = dense_.capacity() * sizeof(Entity) + (added_.capacity() + changed_.capacity()) * sizeof(uint32_t) +
               next_.capacity() * sizeof(uint16_t) + pages_.capacity() * sizeof(pages_[0]);
    for (const auto& p : pages_)
        if (p) n += (kPageMask + 1) * sizeof(uint32_t);
    return n;
}

}  // namespace engine::frozen
