/*
 * Wires the liquid feature into the app and applies the forced water verdict. The build step adds
 * the material plug-ins if they are absent, then the resources, then the systems that use them.
 * The forcing system runs after the eye's verdict is detected but inside the same set, so whatever
 * is ordered after that set sees the forced value.
 */
#include "quarnel_world/liquid/liquid.hpp"

#include <charconv>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/render/extended_material.hpp"
#include "quarnel_assets/materials/liquid.hpp"
#include "quarnel_world/liquid/drift.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::liquid {

std::optional<uint32_t> parse_forced_frames(std::string_view s) {
    // std::from_chars takes no leading plus, so one is dropped here; the digit test below then
    // rejects "++5" and "-1".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

uint32_t forced_submersion_frames() {
    auto text = quarnel_world::switches::force_sub.var();
    if (!text) return 0;
    return parse_forced_frames(*text).value_or(0);
}

bool force_step(ForceCounter& counter, uint32_t forced, Underwater& underwater) {
    const uint32_t before = counter.frames;
    // Saturates, since a wrap to 0 would start forcing again. With forced = 3, calls one to three
    // return true and the fourth finds before == 3 and logs.
    if (counter.frames != UINT32_MAX) ++counter.frames;
    if (forced >= counter.frames) {
        underwater.value = Submersion::Water;
        return true;
    }
    if (before == forced) engine::log::info("QUARNEL_FORCE_SUB: frame {} \u2014 eye verdict released to Dry", counter.frames);
    return false;
}

namespace {

void force_submersion(engine::ResMut<Underwater> underwater, engine::Local<ForceCounter> counter) {
    Underwater v = underwater.get();
    if (force_step(*counter, forced_submersion_frames(), v)) underwater.edit() = v;
}

}  // namespace

void LiquidPlugin::build(engine::App& app) {
    using Ext = quarnel_assets::materials::LiquidExt;
    if (!app.is_plugin_added<engine::ExtendedMaterialPlugin<Ext>>()) app.add_plugin(engine::ExtendedMaterialPlugin<Ext>{});
    if (!app.is_plugin_added<quarnel_assets::materials::LiquidClockPlugin>())
        app.add_plugin(quarnel_assets::materials::LiquidClockPlugin{});
    app.init_resource<Underwater>();
    app.init_resource<SubmergedEye>();
    app.init_resource<WaterIndex>();
    add_maintain_water_index(app);
    add_setup_liquid(app);
    add_detect_submersion(app);
    add_hide_liquid_surfaces(app);
    drift::register_drift(app);
    // At 0 the system isn't scheduled, so an ordinary run neither forces nor logs a release.
    if (forced_submersion_frames() != 0)
        app.add_systems(engine::Update, engine::system<&force_submersion>()
                                            .after<&detect_submersion>()
                                            .in_set(SubmersionVerdict));
}

}  // namespace quarnel_world::liquid
