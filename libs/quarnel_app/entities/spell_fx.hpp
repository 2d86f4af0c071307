// Spell effects on entities: the colour curves that per-instance effect materials play.
#pragma once

#include <map>

#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::entities::spell_fx {

// One running tint: the part's colour curve, from the moment its material was made.
struct FxTint {
    quarnel_world::model_mat::ColourTrack curve;
    float start = 0;  // frame-clock elapsed seconds
};

// By the id of the per-instance material the tint is written to.
struct FxTintAnims {
    std::map<quarnel_world::model_mat::MaterialId, FxTint> running;
};

}  // namespace quarnel_app::entities::spell_fx
