/*
 * Turns a reserved id live and counted; any other returns false.
 */
#include "engine/ecs/entity.hpp"

namespace engine {

bool Entities::materialize(Entity e) {
    if (!reserved(e)) return false;
    words_[e.index] = e.gen | kLive;
    ++count_;
    return true;
}

}  // namespace engine
