// The weapon-trail plug-in: ribbons swept by held weapons while a kit with a trail plays.
//
// Files:
//   messages  TrailArm, written by the spell visual routing
//   ring      the sample ring's arming, sampling and fading
//   trails    the latch, the white texture and the systems
//   plugin    this plug-in
// Systems: Startup init_trail_white; PostUpdate draw_weapon_trails (BillboardPlace, after the rigs'
// final worlds and begin_effect_frame). fire_weapon_trails runs in the creature-animation chain,
// right after the animation driver.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::weapon_trail {

struct WeaponTrailPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::weapon_trail::WeaponTrailPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::weapon_trail
