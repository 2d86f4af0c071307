#include "engine/ecs/entity.hpp"

namespace engine {

Entity Entities::alloc() {
    ++count_;
    if (!free_.empty()) {
        uint32_t index = free_.back();
        free_.pop_back();
        live_[index] = 1;
        return {index, gens_[index]};
    }
    gens_.push_back(0);
    live_.push_back(1);
    return {uint32_t(gens_.size() - 1), 0};
}

bool Entities::free(Entity e) {
    if (!alive(e)) return false;
    live_[e.index] = 0;
    ++gens_[e.index];
    free_.push_back(e.index);
    --count_;
    return true;
}

}  // namespace engine
