#include "quarnel_app/render2d/ui_gamma/gamma.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::ui_gamma {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

float clamp_gamma(float g) {
    if (std::isnan(g)) g = 0.0f;
    return std::clamp(g, kMinGamma, kMaxGamma);
}

float parse_gamma(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    // A leading plus is a sign like the minus; from_chars takes only the latter.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A NaN would pass every later clamp unchanged and reach the shader as a power of NaN: it is
    // as unreadable as any other text.
    if (ec != std::errc() || end != text.data() + text.size() || std::isnan(v)) v = 0.0f;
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
