// The resources that spawning an effect model's parts reads, for worlds that attach spell effects
// without the entity plug-in.
#pragma once

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::entities::spell_fx::testing {

inline void insert_fx_resources(engine::World& w) {
    w.insert_resource(engine::Assets<engine::Mesh>{});
    w.insert_resource(quarnel_world::model_mat::MaterialStore{});
    w.insert_resource(FxTintAnims{});
    w.insert_resource(quarnel_world::doodad_anim::UvAnimMaterials{});
    w.insert_resource(quarnel_world::mat_anim_table::MatAnimTable{});
    w.insert_resource(quarnel_world::rig_palette::RigPalettes{});
    w.insert_resource(engine::FrameTime{});
}

}  // namespace quarnel_app::entities::spell_fx::testing
