// The dressing room's booth: the "dressup" booth shows the bake of DressUpBake, framed on the body
// with the pane's aspect, and turns it to the facing DressUpPreview asks for, posting the shuffle
// animations while it turns. A new bake revision or a new pane aspect rebuilds the body; a new facing
// only turns the stage.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/dressup.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"


namespace quarnel_app::portrait::dressup {


using booth::kShuffleLeft;
using booth::kShuffleRight;

// What the sync keeps between frames.
struct DressUpMemo {
    std::optional<bool> test;                          // the portrait test switch, once read
    std::optional<std::pair<uint64_t, float>> handled;  // (bake revision, facing) last handled
    bool built = false;                                 // a body built here stands on the stage
};

// The world facts the sync reads besides the two resources; the model materials and palettes may
// be absent (then nothing is built).
struct DressUpWorld {
    engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>> materials;
    engine::Option<engine::Res<entities::Creatures>> creatures;
    engine::Option<engine::Res<creature_anim::AnimData>> anim_data;
    engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>> palettes;
    using bundle = engine::Bundle<engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>>,
                                  engine::Option<engine::Res<entities::Creatures>>,
                                  engine::Option<engine::Res<creature_anim::AnimData>>,
                                  engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>>>;
};

// Each frame, in the booth chain after the pre-game pet and before the turn driver.
void sync_dressup_booth(engine::Commands commands, engine::Res<DressUpPreview> preview, engine::Res<DressUpBake> bake,
                        engine::ResMut<Booths> booths, engine::Res<BoothPanes> panes, engine::ResMut<light::BoothLight> light,
                        DressUpWorld world, BoothCameraPlaces cameras, engine::Local<DressUpMemo> memo);

}  // namespace quarnel_app::portrait::dressup
