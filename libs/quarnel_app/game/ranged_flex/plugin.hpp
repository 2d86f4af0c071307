// Ranged weapon props have no plug-in of their own: their two systems run in the creature-animation
// chain, right after drive_nock_latch and before fire_breath (and before ModelVisSet), so that a
// release flexes the prop before the missiles take the "$BWR" that launches their shots.
//
// Files:
//   flex   the release table, the draw's speed, the prop's clip lookup and the two systems
#pragma once

#include "quarnel_app/game/ranged_flex/flex.hpp"
