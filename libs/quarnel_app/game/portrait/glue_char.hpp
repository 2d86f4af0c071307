// The pre-game character and its pet on the stage of the "glue" booth. The character appearance
// assembles the screens' look into GluePreviewBake and GluePetBake; these two systems spawn them:
// the character under the booth's stage, lit by the background's light once the scene is up (by
// the portrait light before), turned by the screens' yaw inside the stage's facing; the pet under
// the scene's pet root, only while the scene is up.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/create_scene.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait::glue_booth {

// What the character booth last built: the bake revision and the scene's light revision; and the
// yaw the stage was last turned to (kept on its own, so a turn before the first build is queued
// once, not every frame).
struct GlueBuilt {
    uint64_t revision = 0;
    uint64_t scene_revision = 0;
    bool operator==(const GlueBuilt&) const = default;
};
struct GlueBoothMemo {
    std::optional<GlueBuilt> built;
    std::optional<float> yaw;
};


// Each frame, after the scene: rebuilds the character on a new bake or a rebuilt or relit scene
// (only while the scene shows the background the screens want), else only turns it.
void sync_glue_booth(engine::Commands commands, engine::Res<GluePreview> preview, engine::Res<GluePreviewBake> bake,
                     engine::ResMut<Booths> booths, engine::Option<engine::ResMut<CreateScene>> scene,
                     engine::ResMut<light::BoothLight> light,
                     engine::ResMut<quarnel_world::model_mat::MaterialStore> materials,
                     engine::Option<engine::Res<entities::Creatures>> creatures,
                     engine::Option<engine::Res<creature_anim::AnimData>> anim_data, BoothCameraPlaces cameras,
                     engine::ResMut<quarnel_world::rig_palette::RigPalettes> palettes,
                     engine::ResMut<quarnel_world::model_mat::InstanceTints> tints, engine::Local<GlueBoothMemo> memo);

// Each frame, last of the pre-game systems: stands the listed character's pet on the scene's pet
// stand once per pet bake, and takes it away when no pet is wanted.
void sync_glue_pet(engine::Commands commands, engine::Res<GluePetBake> bake, engine::Res<Booths> booths,
                   engine::Option<engine::ResMut<CreateScene>> scene,
                   engine::ResMut<quarnel_world::model_mat::MaterialStore> materials,
                   engine::Option<engine::Res<entities::Creatures>> creatures,
                   engine::Option<engine::Res<creature_anim::AnimData>> anim_data,
                   engine::ResMut<quarnel_world::rig_palette::RigPalettes> palettes);

}  // namespace quarnel_app::portrait::glue_booth
