// Parts that stay hidden for 30 frames in a row lose their mesh (kept aside) so the engine no
// longer extracts, batches or keeps render data for them; the first visible frame puts it back.
// Only hiding by the visibility passes counts: a part merely out of the camera's view keeps its mesh.
#pragma once

#include <cstdint>

#include "engine/render/mesh.hpp"

namespace engine {
class World;
}

namespace quarnel_world::model_mat {

struct HiddenFrames {
    uint16_t n = 0;
};
struct ParkedMesh {
    engine::Mesh3d mesh;
};

// Model parts without render layers, in query order. This engine keeps no per-entity list of
// visibility classes, so putting the mesh back needs no de-duplication step.
void park_hidden_parts(engine::World& w);

// QUARNEL_NO_MESH_PARK present (any value): no parking for the run.
bool parking_off();

}  // namespace quarnel_world::model_mat
