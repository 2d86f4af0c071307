/*
 * Turns environment switches into debug settings and counts in how many frames each view input
 * changed. The constructors read the switches whenever an object is built, so a default-built
 * DebugState already carries the overrides. The counting system runs in the Last schedule and adds
 * to the shared atomics, which nothing here resets.
 */
#include "quarnel_world/dev_state.hpp"

#include <charconv>
#include <optional>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::dev_state {

std::array<std::atomic<uint32_t>, STILL_INPUT_COUNT> STILL_INPUTS_CHANGED{};

std::optional<uint32_t> clock_minute(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    // from_chars takes no leading plus, so one is dropped by hand. A minus still fails, because
    // the target is unsigned.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be digits: "12:30" stops at the colon and gives none, as does a number
    // too large for 32 bits.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    // Wraps into one day: 1500 becomes 60.
    return v % 1440;
}

LightingDebug::LightingDebug() {
    // Text that does not parse leaves the defaults, minute 720 with the live clock on.
    if (auto text = quarnel_world::switches::clock.var())
        if (auto m = clock_minute(*text)) {
            minute = *m;
            live_clock = false;
        }
}

ModelDebug::ModelDebug() : portal_cull(!quarnel_world::switches::noportalcull.set()) {}

DebugState::DebugState() : panel(quarnel_world::switches::panel.present()) {}

bool deterministic_run() { return quarnel_assets::switches::capture.set(); }

namespace {

// Relaxed order is enough for a plain count; no other data is published through it.
void bump(StillInput i) { STILL_INPUTS_CHANGED[i].fetch_add(1, std::memory_order_relaxed); }

}  // namespace

namespace {
// Adds at most one per input and frame, however many entities changed. An absent resource counts
// as unchanged.
void count_still_inputs(
    engine::Query<engine::Entity, engine::Changed<engine::GlobalTransform>, engine::With<view::WorldCamera>> camera,
    engine::Option<engine::Res<DebugState>> debug, engine::Option<engine::Res<view::ViewDistance>> distance,
    engine::Option<engine::Res<wmo_portal::ExteriorWindows>> windows,
    engine::Option<engine::Res<wmo_portal::CameraInteriorClaim>> claim,
    engine::Query<engine::Entity, engine::Changed<wmo_portal::WmoPortalInstance>> portals,
    engine::Query<engine::Entity, engine::Changed<engine::InheritedVisibility>> inherited) {
    if (!camera.is_empty()) bump(CameraPose);
    if (debug && (*debug).is_changed()) bump(Debug);
    if (distance && (*distance).is_changed()) bump(Distance);
    if (windows && (*windows).is_changed()) bump(ExteriorWindows);
    if (claim && (*claim).is_changed()) bump(CameraInteriorClaim);
    if (!portals.is_empty()) bump(PortalInstances);
    if (!inherited.is_empty()) bump(InheritedVisibility);
}
}  // namespace

void add_count_still_inputs(engine::App& app) {
    app.add_systems(engine::Last, engine::system<&count_still_inputs>());
}

}  // namespace quarnel_world::dev_state
