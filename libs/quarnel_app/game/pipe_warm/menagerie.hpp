// The warm-up's catalogue of rigs: small hidden entities that each combine a mesh layout, a
// material variant and a view, so that showing one for a frame queues the pipelines that
// combination will need in play. Built once when the pass starts; the pass reveals it a slice per
// frame and despawns it when done.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::pipe_warm {

// The views the rigs are shown through.
struct MenagerieViews {
    engine::Entity world_camera;
    std::optional<WarmView> first_booth;  // the first portrait booth camera that exists
    std::optional<WarmView> warm_booth;
    std::optional<WarmView> warm_tile;
};

// Spawns every rig (each a WarmRig, hidden, except the interface quad rig) and returns how many.
// Stores that do not exist contribute nothing; the model material store and the mesh store are
// created when missing.
uint64_t spawn_menagerie(engine::World& w, const MenagerieViews& views, quarnel_world::model_mat::ModelMaterials& cache,
                         quarnel_world::model_mat::LightBinding light);

}  // namespace quarnel_app::pipe_warm
