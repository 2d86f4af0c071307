// The liquid feature's plug-in and the forced-submersion switch: QUARNEL_FORCE_SUB=N forces the eye's
// verdict to water for the first N frames (to look at the underwater picture without water).
//
// Files:
//   liquid.hpp/.cpp      the plug-in and the forced-submersion switch
//   query.hpp/.cpp       the liquid model: surfaces' grids, claims, point queries, the eye's verdict
//   spatial.hpp/.cpp     the water index of surfaces by cell
//   surface.hpp/.cpp     the drawn liquids: frame arrays, materials, surfaces hidden by the culling
//   water_view.hpp/.cpp  the surfaces as sorting and cutting things see them
//   drift.hpp/.cpp       underwater drift motes around the camera
// Chain, as the schedules run it:
//   Startup     setup_liquid (after AssetSet)
//   PreUpdate   maintain_water_index
//   Update      detect_submersion (SubmersionVerdict, after WmoPvsSet) → force_submersion (only
//               with QUARNEL_FORCE_SUB); setup_drift → simulate_drift (after SubmersionVerdict and
//               CameraPoseSet)
//   PostUpdate  hide_liquid_surfaces (after ExteriorCullSet, before VisibilityPropagate);
//               push_drift (BillboardPlace, after begin_effect_frame)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_world/liquid/query.hpp"

namespace quarnel_world::liquid {

// QUARNEL_FORCE_SUB as a decimal unsigned 32-bit number ("+" allowed); 0 when unset or not one.
uint32_t forced_submersion_frames();
std::optional<uint32_t> parse_forced_frames(std::string_view text);

// One frame of the forced verdict: counts the frame; true while the verdict is forced. The frame
// after the last forced one logs the release once.
struct ForceCounter {
    uint32_t frames = 0;
};
bool force_step(ForceCounter& counter, uint32_t forced, Underwater& underwater);

// Read access to the eye's verdict for its consumers (both resources optional).
struct EyeLiquid {
    const Underwater* underwater = nullptr;
    const SubmergedEye* eye = nullptr;
    Submersion submersion() const { return underwater ? underwater->value : Submersion::Dry; }
    float depth() const { return eye ? eye->depth : 0.0f; }
    float eye_z() const { return eye ? eye->eye_z : 0.0f; }
};

struct LiquidPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::liquid::LiquidPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::liquid

template <>
struct engine::Param<quarnel_world::liquid::EyeLiquid> : engine::ParamDefaults {
    static std::optional<std::string> validate(State&, World&) { return std::nullopt; }
    static quarnel_world::liquid::EyeLiquid fetch(State&, World& w, const param_detail::Ctx&) {
        return {w.res<quarnel_world::liquid::Underwater>(), w.res<quarnel_world::liquid::SubmergedEye>()};
    }
};
