// The footprint plug-in: prints where units step, faded out over six seconds.
//
// Files:
//   prints       the print queues with their caps, the footstep filter, the fade and the projection
//   footprints   the systems
//   plugin       this plug-in
// Systems, in order: Startup load_footsteps (when the sound side has not loaded the catalog) and
// load_ink (after AssetSet); Update clear_footprints_on_map_change then spawn_footprints
// (WorldStage::Present); PostUpdate push_footprints (after begin_effect_frame).
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::footprints {

struct FootprintsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::footprints::FootprintsPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::footprints
