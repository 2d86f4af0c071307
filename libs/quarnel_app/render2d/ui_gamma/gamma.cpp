#include "quarnel_app/render2d/ui_gamma/gamma.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::ui_gamma {

float clamp_gamma(float g) {
    if (std::isnan(g)) g = 0.0f;
    return std::clamp(g, kMinGamma, kMaxGamma);
}

float parse_gamma(std::string_view text) {
    float v = cvars::parse_float(text).value_or(0.0f);
    // A NaN would pass every later clamp unchanged and reach the shader as a power of NaN: it is
    // as unreadable as any other text.
    if (std::isnan(v)) v = 0.0f;
    return clamp_gamma(v);
}

void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<DisplayGamma> gamma) {
    const auto& change = ev.event();
    if (!change.is("gamma")) return;
    gamma.edit().value = parse_gamma(change.value);
}

void stamp_lane_gamma(engine::Res<DisplayGamma> gamma, engine::Query<engine::Mut<UiGammaLane>> lanes) {
    if (!gamma.is_changed()) return;
    const float g = clamp_gamma(gamma->value);
    for (auto [lane] : lanes) lane.edit().gamma = g;
}

}  // namespace quarnel_app::ui_gamma
