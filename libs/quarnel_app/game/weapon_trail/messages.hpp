// The message that arms a weapon trail on a unit: written whenever a played spell visual kit has
// a weapon-trail procedure.
#pragma once

#include "engine/ecs/entity.hpp"
#include "quarnel_formats/spell_visual.hpp"

namespace quarnel_app::weapon_trail {

struct TrailArm {
    engine::Entity unit;
    quarnel_formats::spell_visual::TrailProc trail;  // colour word and duration in milliseconds
};

}  // namespace quarnel_app::weapon_trail
