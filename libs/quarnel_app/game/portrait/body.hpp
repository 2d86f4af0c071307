// The body booths: a whole dressed unit in a model pane of the interface (the character sheet, the
// inspect window, the pet panel and the stable), turnable with the mouse. One operation serves all
// of them: it publishes the booth's image, rebuilds the model when the unit's look, dress, model
// revision or pane changed, frames the body camera, and turns the stage to the requested facing,
// asking for the shuffle animations while it turns.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_app/game/portrait/look.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::creature_anim {
struct AnimData;
}
namespace quarnel_app::entities {
struct Creatures;
}

namespace quarnel_app::portrait {

// What a body-booth system last applied to its stage: (facing, scale).
using TurnCache = std::optional<std::pair<float, float>>;

using NetEntities = engine::Query<const net::NetEntity&>;

using booth::kShuffleLeft;
using booth::kShuffleRight;

// The model scale of a display without a character-sheet camera: sqrt(2.7777779 / (aspect² + 1)),
// in 32-bit floats, so a 4:3 window gives exactly 1 and wider windows less.
[[nodiscard]] float body_scale(float gx_aspect);

// One frame of the body booth `name` showing `unit` (none: the booth is cleared) at `facing`
// (radians about the vertical axis). `turn_cache` belongs to the calling system.
void sync_body_booth(engine::ResMut<quarnel_world::rig_palette::RigPalettes>& palettes, std::string_view name,
                     std::optional<engine::Entity> unit, float facing, TurnCache& turn_cache, float gx_aspect,
                     engine::Commands& commands, engine::ResMut<Booths>& booths, engine::ResMut<PortraitImages>& images,
                     engine::ResMut<light::BoothLight>& light, const entities::Creatures* creatures,
                     const NetEntities& net_entities, const DressedLook& dressed_look,
                     engine::ResMut<quarnel_world::model_mat::MaterialStore>& materials, BoothCameraPlaces& cameras,
                     const creature_anim::AnimData* anim_data, const BoothPanes* panes);

}  // namespace quarnel_app::portrait
