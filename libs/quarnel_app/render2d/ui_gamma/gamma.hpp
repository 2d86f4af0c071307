// The display gamma of the interface: the console variable "gamma" turned into `DisplayGamma`, and
// from there stamped onto the cameras' `UiGammaLane`, which the decode pass reads.
#pragma once

#include <string_view>

#include "engine/ecs/fwd.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::ui_gamma {

inline constexpr float kMinGamma = 0.25f;
inline constexpr float kMaxGamma = 4.0f;

// Main world: the display gamma, 1.0 until the setting arrives. Written only by `on_cvar`.
struct DisplayGamma {
    float value = 1.0f;
    bool operator==(const DisplayGamma&) const = default;
};

// On a camera: the gamma its decode uses. The player-UI camera is spawned with 1.0.
struct UiGammaLane {
    float gamma = 1.0f;
    bool operator==(const UiGammaLane&) const = default;
};

// Clamped into 0.25 … 4.0; NaN counts as 0 and so becomes 0.25.
float clamp_gamma(float g);
// The setting's text as a display gamma: read as a float the way every setting is read
// (`cvars::parse_float`: too large is infinite, too small is 0), 0 when unreadable (NaN included),
// then clamped.
float parse_gamma(std::string_view text);

// Observer of `CvarChanged`: stores the parsed "gamma" (any ASCII case), marking `DisplayGamma`
// changed even when the number is the same.
void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<DisplayGamma> gamma);
// Per-frame update: after a change of `DisplayGamma`, every lane takes it.
void stamp_lane_gamma(engine::Res<DisplayGamma> gamma, engine::Query<engine::Mut<UiGammaLane>> lanes);

}  // namespace quarnel_app::ui_gamma
