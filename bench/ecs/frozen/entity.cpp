/*
 * Each index moves between dead, live and reserved. Allocating or reserving takes a freed index or
 * grows the arrays, materializing turns a reserved index live, and freeing bumps the generation so
 * old ids stop matching. The count covers live entities, so a reserved id adds to it when
 * materialized.
 */
#include "bench/ecs/frozen/entity.hpp"

namespace engine::frozen {

uint32_t Entities::take_index(uint8_t state) {
    if (!free_.empty()) {
        uint32_t index = free_.back();
        free_.pop_back();
        live_[index] = state;
        return index;
    }
    gens_.push_back(0);
    live_.push_back(state);
    return uint32_t(gens_.size() - 1);
}

Entity Entities::alloc() {
    ++count_;
    uint32_t index = take_index(kLive);
    return {index, gens_[index]};
}

Entity Entities::reserve() {
    uint32_t index = take_index(kReserved);
    return {index, gens_[index]};
}

bool Entities::materialize(Entity e) {
    // A second call with the same id returns false, because its state is already kLive.
    if (e.index >= gens_.size() || gens_[e.index] != e.gen || live_[e.index] != kReserved) return false;
    live_[e.index] = kLive;
    ++count_;
    return true;
}

bool Entities::free(Entity e) {
    if (!alive(e)) return false;
    live_[e.index] = kDead;
    // An index whose generation would wrap is retired: a recycled id must never equal a stale one.
    if (gens_[e.index] != ~0u) {
        ++gens_[e.index];
        free_.push_back(e.index);
    }
    --count_;
    return true;
}

}  // namespace engine::frozen
