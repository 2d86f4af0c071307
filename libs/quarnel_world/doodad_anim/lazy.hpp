// Lazy rigs: an animated prop takes palette rows only while it is awake. Its parts show their rest
// mesh until the rig is promoted; when slots run short, the rigs of props that have slept longest
// are demoted again.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/graph.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/render/mesh.hpp"

namespace quarnel_world::doodad_anim {

struct LazyRig {
    std::vector<engine::Entity> twins;  // parts with a skinned twin
    engine::Handle<engine::SkinnedMeshInverseBindposes> inverse_bindposes;
    uint32_t bones = 0;
};

struct SkinnedTwin {
    engine::Handle<engine::Mesh> skinned, rest;
};

// Takes palette rows for an awake host without a RigSkin, seeds them from its pose at once and
// switches its parts to the skinned mesh; the skin is inserted at the next command flush (its rows
// given back if the host is gone by then). False when the palette refused.
bool promote_lazy_rig(engine::World& w, engine::Commands& cmds, engine::Entity host);

// While fewer than 256 slots remain: demotes up to 64 hosts asleep for 2 s or more, those asleep
// longest first (parts back on the rest mesh, slot bits cleared, RigSkin removed at the flush).
void reap_parked_rigs(engine::World& w, engine::Commands& cmds, double now);

}  // namespace quarnel_world::doodad_anim
