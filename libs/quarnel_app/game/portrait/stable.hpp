// The stable's stand-in: a stabled pet is not in the world, so the stable booth is given a hidden
// entity made from the pet's creature display alone, whose children carry the look records of the
// display's loaded model. The body booth then shows it like any live unit.
#pragma once

#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/portrait/booths.hpp"

namespace quarnel_app::portrait {

// Each frame: a fresh stand-in root when the selected stabled pet's display changes (none while
// the selection is the live pet), and its children once the display's model is loaded.
void sync_stable_standin(engine::Commands commands, engine::Res<StableBooth> booth,
                         engine::Option<engine::Res<entities::Creatures>> creatures, engine::ResMut<StableStandIn> stand_in);

}  // namespace quarnel_app::portrait
