// The health plates: the interface's display switches, the units that carry a plate this frame
// (VPlates), the plate under the pointer (PlateHover) and the plate clicks (PlateClicks) handed to
// targeting, and the plate pool's synchronisation.
//
// Files:
//   ../vplates  the shared records (VPlateMode, VPlates, PlateHover, PlateClicks, VPlateSet)
//   drive       the switch writes and the per-frame plate pass, with their rules
//   legacy      the world-entry reset and the carrying over of the older plate settings
//   border      the crisp resampling of the plate border art
// Systems, chained in VPlateSet of Update: apply_plate_verbs (after UiInput) → drive_vplates (after
// TargetUpdate). Readers of VPlates order themselves after VPlateSet.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::vplates {

struct VPlatesPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::vplates::VPlatesPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::vplates
