// The screen fade: one full-window black cover over everything else of the interface, and the
// resource through which a module darkens the picture and clears it again.
//
// Files:
//   fade.hpp    Phase, ScreenFade (what a writer sets) and the cover's marker
//   cover.hpp   the fade's step, spawn_cover and drive_cover
// Chain, as the schedules run it:
//   Startup     spawn_cover
//   PostUpdate  drive_cover (after every writer of the update, before visibility propagation)
#pragma once

#include "engine/app/plugin.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"

namespace quarnel_app::screen_fade {

struct ScreenFadePlugin final : engine::Plugin {
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::screen_fade
