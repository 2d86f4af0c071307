// The sun, its glare, the two moons, the white moon's glare and the star domes in the world: their
// materials (the celestial and star extensions of the standard material, both on the sky vertex
// stage), their start-up, their placement every frame from the lighting and the flare gates, and
// when they show.
//
// Files:
//   plugin.hpp/.cpp  the plug-in, the materials, start-up, the follow systems and the visibility
//   follow.hpp/.cpp  placing the sun, the moons and the star domes from the time-of-day lighting
//   flare.hpp/.cpp   the flare gate: how strongly the sun's or the white moon's glare shows
//   mesh.hpp/.cpp    the sprite quad, generated round sprites, the procedural star field
// Chain, as the schedules run it:
//   Startup     setup_sun (after AssetSet)
//   Update      apply_celestial_visibility (after SkyboxResolve and SubmersionVerdict)
//   PostUpdate  follow_sun → follow_moons → follow_stars (BillboardPlace)
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "quarnel_world/sun/flare.hpp"

namespace engine {
class World;
}

namespace quarnel_world::sun {

struct SunSprite {
    uint8_t kind = 0;  // 0 disc, 1 glare
};
struct MoonSprite {
    uint8_t kind = 0;  // 0 white moon, 1 its glare, 2 the second moon
};
struct StarDome {
    float factor = 1.0f;
};

// fade: x ramp slope, y brightness, z 0 disc / 1 glare, w alpha above the band; span: x bottom,
// y top of the quad in sine of elevation.
struct CelestialExt {
    glm::vec4 fade{0.0f};
    glm::vec4 span{0.0f};
    static std::string fragment();
    std::vector<uint8_t> uniform() const;
    struct Key {
        bool glare = false;
        auto operator<=>(const Key&) const = default;
    };
    Key key() const { return {fade.z >= 0.5f}; }
    // A glare adds its colour whatever its alpha (it writes alpha 0).
    static void specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&);
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const { return {}; }
};
using CelestialMaterial = engine::ExtendedMaterial<CelestialExt>;

struct StarExt {
    static std::string fragment();
    std::vector<uint8_t> uniform() const { return {}; }
    struct Key {
        auto operator<=>(const Key&) const = default;
    };
    Key key() const { return {}; }
    static void specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&);
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const { return {}; }
};
using StarMaterial = engine::ExtendedMaterial<StarExt>;

// The gate state of one body, kept from frame to frame.
struct SunFlare {
    follow::FlareGate gate;
};
struct MoonFlare {
    follow::FlareGate gate;
};

// The sRGB colour a material's linear base colour must hold so that the shaders' re-encoding
// gives `srgb` back; alpha passes unchanged.
glm::vec4 linear_of_srgb(glm::vec4 srgb);

// The ground height under a point: loaded terrain, else the distant terrain, else none.
follow::HeightAt ground_height(engine::World& w);

void setup_sun(engine::World& w);
void follow_sun(engine::World& w);
void follow_moons(engine::World& w);
void follow_stars(engine::World& w);
void apply_celestial_visibility(engine::World& w);

struct SunPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::sun::SunPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::sun
