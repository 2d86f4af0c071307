// Depth pre-fill twins: while a part that has a pre-fill material is partly transparent, a child
// entity draws the same mesh with that depth-only material, so the part's blended colour pass is
// depth-tested against its own surface and its back layers do not show through.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ecs/entity.hpp"

namespace engine {
class World;
}

namespace quarnel_world::model_mat {

struct ZfillTwin {
    engine::Entity twin;
};
struct ZfillTwinOf {
    engine::Entity source;
};

// Fading: a non-zero payload (bits 0-29) whose alpha field is neither 0 nor 63.
bool fading(uint32_t tag);
// "<verb> part=<entity> tag=0x0000003e", as the "zfl" trace writes it.
std::string zfill_trace_line(const char* verb, engine::Entity source, uint32_t tag);

// Once a frame in PostUpdate: arms a twin for every fading part with a pre-fill material, releases
// it when the part stops fading, and copies the source's tag and mesh onto its twin.
void sync_zfill_twins(engine::World& w);

}  // namespace quarnel_world::model_mat
