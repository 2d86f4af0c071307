// The world's stores the booth chain builds with. In the game the world's plug-ins make them; a test
// app that runs the portrait plug-in alone adds them here.
#pragma once

#include "engine/assets/asset_app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait::testing {

inline void add_booth_world_stores(engine::World& w) {
    engine::init_asset<quarnel_world::model_mat::ModelMaterial>(w);
    w.init_resource<quarnel_world::rig_palette::RigPalettes>();
    w.init_resource<quarnel_world::model_mat::InstanceTints>();
}

}  // namespace quarnel_app::portrait::testing
