/*
 * Supplies the liquid material's shader path, its 64-byte uniform block and its pipeline changes,
 * and keeps its animation clock running. An Update system writes one shared time value into every
 * stored liquid material, and uniform() later copies that value into the block.
 */
#include "quarnel_assets/materials/liquid.hpp"

#include <cmath>
#include <cstring>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/render/material.hpp"
#include "quarnel_assets/materials/common.hpp"
#include "quarnel_assets/materials/shaders.hpp"

namespace quarnel_assets::materials {

std::string LiquidExt::fragment() { return std::string(liquid_shader); }

std::vector<uint8_t> LiquidExt::uniform() const {
    // Zero-filled because the last copy writes only 4 bytes at offset 48; bytes 52 to 63 stay zero
    // and complete the fourth vector.
    std::vector<uint8_t> b(64, 0);
    std::memcpy(b.data(), &kind, 16);
    std::memcpy(b.data() + 16, &path, 16);
    std::memcpy(b.data() + 32, &anim, 16);
    std::memcpy(b.data() + 48, &clock, 4);
    return b;
}

void LiquidExt::specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&) {
    d.label = "liquid";
    d.vs.path = d.fs.path = std::string(liquid_shader);
    require_attributes(d, layout, "liquid", {location::position, location::normal, location::uv, location::uv_1});
}

void LiquidClockPlugin::build(engine::App& app) {
    app.add_systems(engine::Update, engine::system(name() + "::advance", [](engine::World& w) {
        const auto* time = w.res<engine::FrameTime>();
        auto* mats = w.res_mut_untracked<engine::Assets<engine::ExtendedMaterial<LiquidExt>>>();
        // Without a frame time or a store of liquid materials the system does nothing, and
        // existing clocks keep their last value.
        if (!time || !mats) return;
        // Kept within a day so the float clock keeps sub-frame precision in long sessions.
        const float t = float(std::fmod(time->elapsed_secs_f64(), 86400.0));
        for (auto id : mats->ids())
            if (auto* m = mats->get_mut_untracked(id)) m->ext.clock = t;
    }));
}

}  // namespace quarnel_assets::materials
