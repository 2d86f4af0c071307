// The liquid material: rivers, lakes and oceans of terrain tiles, WMO water inside and outside,
// magma and slime. It binds the liquid's animated frame array and three parameter vectors, plus
// the clock the animation runs on (advanced by LiquidClockPlugin); blend, cull and depth-write
// state stay with the base material the liquid code chooses.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/image.hpp"

namespace quarnel_assets::materials {

enum class LiquidPath : uint8_t { Terrain = 0, WmoExterior = 1, WmoInterior = 2 };

inline constexpr uint32_t kLiquidFramesUnit = 4;

struct LiquidExt {
    engine::Handle<engine::Image> frames;
    glm::vec4 kind{0.0f};  // fullbright magma/slime, ocean colours, interior fog allowed, sheen shininess
    glm::vec4 path{0.0f};  // x: the renderer (LiquidPath)
    glm::vec4 anim{0.0f, 1.0f, 0.0f, 1.0f};  // y frame count, z scroll on, w clock enable
    float clock = 0.0f;    // seconds, set each frame by LiquidClockPlugin

    static std::string fragment();
    std::vector<uint8_t> uniform() const;  // kind, path, anim, then (clock, 0, 0, 0): 64 bytes
    struct Key {
        auto operator<=>(const Key&) const = default;
    };
    Key key() const { return {}; }
    // Position, normal, uv and uv_1 are required; the colour is optional (white when absent).
    static void specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&);
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const { return {{kLiquidFramesUnit, frames}}; }
};

// Sets every liquid material's clock from the frame time in Update (without change messages: the
// materials' uniforms are read again every frame anyway).
struct LiquidClockPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_assets::materials::LiquidClockPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_assets::materials
