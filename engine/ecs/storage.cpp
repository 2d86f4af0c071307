/*
 * Implements the out-of-line half of a sparse set: sparse pages lead from an entity index to a
 * dense slot, and ids, values and ticks share that slot number. Ticks are either one shared pair
 * or two per-slot arrays, so the code that reads or moves them handles both forms.
 */
#include "engine/ecs/storage.hpp"

#include <algorithm>
#include <cstring>

#include "engine/ecs/world.hpp"

namespace engine {

ComponentStore::~ComponentStore() = default;

// Slots must start as npos because find() reads them unchecked once the page exists; `next` stays
// uninitialised until push_entity writes it.
ComponentStore::SparsePage& ComponentStore::new_page(uint32_t page) {
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) {
        pages_[page] = std::make_unique_for_overwrite<SparsePage>();
        std::fill_n(pages_[page]->slot, kPageMask + 1, npos);
    }
    return *pages_[page];
}

void ComponentStore::swap_slots(uint32_t a, uint32_t b) {
    if (a == b) return;
    ++*edits_;
    swap_values(a, b);
    uint32_t ia = ids_[a], ib = ids_[b];
    ids_[a] = ib;
    ids_[b] = ia;
    if (tracked_) {
        std::swap(added_[a], added_[b]);
        std::swap(changed_[a], changed_[b]);
    }
    // The ids were exchanged above, so ib now lives at a; both pages exist because both entities
    // are stored here.
    known_slot(ib) = a;
    known_slot(ia) = b;
}

// push_entity calls this before appending its id, so the arrays cover just the earlier values.
void ComponentStore::start_tracking() const {
    added_.assign(ids_.size(), flat_added_);
    changed_.assign(ids_.size(), flat_changed_);
    tracked_ = true;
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
    // Even offset 0 reads as the base tick, so with base 1000 and since 990 every value counts;
    // subtracting would wrap.
    if (since < *base_) return size() != 0;
    if (!tracked_) return size() != 0 && flat_changed_ > uint32_t(since - *base_);
    return any_above(changed_, uint32_t(since - *base_));
}

bool ComponentStore::any_added_since(Tick since) const {
    if (since < *base_) return size() != 0;
    if (!tracked_) return size() != 0 && flat_added_ > uint32_t(since - *base_);
    return any_above(added_, uint32_t(since - *base_));
}

void ComponentStore::rebase(Tick delta) {
    // With delta 100, offset 250 becomes 150 and 40 becomes 0 instead of wrapping to a huge,
    // seemingly recent tick.
    auto shift = [delta](uint32_t& t) { t = t > delta ? uint32_t(t - delta) : 0; };
    shift(flat_added_);
    shift(flat_changed_);
    for (auto& t : added_) shift(t);
    for (auto& t : changed_) shift(t);
}

size_t ComponentStore::heap_bytes() const {
    size_t n = ids_.capacity() * sizeof(uint32_t) + (added_.capacity() + changed_.capacity()) * sizeof(uint32_t) +
               pages_.capacity() * sizeof(pages_[0]);
    for (const auto& p : pages_)
        if (p) n += sizeof(SparsePage);
    return n;
}

}  // namespace engine
