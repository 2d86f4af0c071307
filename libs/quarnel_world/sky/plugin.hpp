// The sky dome in the world: its material (the standard material extended by the SkyColors block
// and drawn by the sky shaders), the one dome entity, the colours it takes from the frame's
// lighting, when it shows, and its place around the camera.
//
// Files:
//   plugin.hpp/.cpp  the plug-in, the sky material, the dome entity and its systems
//   dome.hpp/.cpp    the dome's sphere and its gradient through the sky colours with the dawn warp
//   layers.hpp       what every sky layer shares when it follows the world camera
// Chain, as the schedules run it:
//   Startup     setup_sky (after AssetSet)
//   Update      update_sky_colors (LightingConsumeSet), then apply_sky_visibility (after
//               SkyboxResolve and SubmersionVerdict)
//   PostUpdate  quarnel_world::sky::follow_camera (BillboardPlace)
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "quarnel_world/sky/dome.hpp"

namespace engine {
class World;
}

namespace quarnel_world::sky {

struct Sky {};

struct SkyExt {
    SkyColors colors;
    static std::string fragment();
    std::vector<uint8_t> uniform() const;
    struct Key {
        auto operator<=>(const Key&) const = default;
    };
    Key key() const { return {}; }
    static void specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&);
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const { return {}; }
};
using SkyMaterial = engine::ExtendedMaterial<SkyExt>;

// The sky vertex stage every sky layer draws with, and the vertex-colour switch it reads.
void use_sky_vertex(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout);

void setup_sky(engine::World& w);
void update_sky_colors(engine::World& w);
void apply_sky_visibility(engine::World& w);
void follow_camera(engine::World& w);

struct SkyPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::sky::SkyPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::sky
