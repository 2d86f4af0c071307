// The interior classification: once a frame every lit root is resolved (when new, moved, or the
// placed buildings changed) to its law by the building verdict under it, its probe is baked on an
// interior floor and kept following the root's shade and colour ramps, its parts get the law, and
// the re-authoring queue is drained.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include <glm/glm.hpp>

#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/lighting/sh.hpp"

namespace engine {
class World;
}

namespace quarnel_world::lighting::interior {

struct ClassifyCounts {
    uint64_t anchors = 0, resolved = 0, fade_blocked = 0, parts_written = 0;
    float resolve_us = 0;
};

// One run (the system body); exposed for tests.
ClassifyCounts classify_entity_interior(engine::World& world);

}  // namespace quarnel_world::lighting::interior
