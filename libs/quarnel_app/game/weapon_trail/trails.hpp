// Weapon trails: the coloured ribbon a weapon sweeps through the air while a spell visual kit with
// a trail plays. An announced trail waits in the latch until the unit's animation next starts, is
// then armed on its held weapons, sampled every frame and drawn as alpha-blended quads.
#pragma once

#include <map>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/image.hpp"
#include "quarnel_formats/spell_visual.hpp"

namespace quarnel_app::weapon_trail {

// The latest trail announced for each unit and not yet armed, with the arm reader's position.
struct TrailLatch {
    std::map<engine::Entity, quarnel_formats::spell_visual::TrailProc> waiting;
    engine::MessageCursor arms;
};

// The 1 × 1 opaque white texture every trail is drawn with.
struct TrailWhite {
    engine::Handle<engine::Image> texture;
};

void init_trail_white(engine::World& w);
// Latches this frame's TrailArm messages and arms them on the units whose animation started this
// frame (Update, right after the animation driver).
void fire_weapon_trails(engine::World& w);
// Samples, fades and draws every live trail (PostUpdate, after the rigs' final world transforms).
void draw_weapon_trails(engine::World& w);

}  // namespace quarnel_app::weapon_trail
