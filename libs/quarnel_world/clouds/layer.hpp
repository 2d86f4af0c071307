// The cloud layer in the world: the CPU image regenerated from the kernel and uploaded, the low
// dome it is drawn on (the standard material extended by the cloud texture, on the sky vertex
// stage), and when it shows.
//
// Files:
//   layer.hpp/.cpp   the plug-in, the dome, the image's regeneration and upload, its visibility
//   kernel.hpp/.cpp  the 128 x 128 cloud image from animated value noise
// Chain, as the schedules run it:
//   Startup     setup_cloud_layer (after AssetSet)
//   Update      tick_clouds (LightingConsumeSet, after SubmersionVerdict), apply_cloud_visibility
//               (after SkyboxResolve and SubmersionVerdict)
//   PostUpdate  follow_cloud_dome (BillboardPlace)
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
#include "quarnel_world/clouds/kernel.hpp"

namespace engine {
class World;
}

namespace quarnel_world::clouds {

struct CloudExt {
    engine::Handle<engine::Image> image;
    static std::string fragment();
    std::vector<uint8_t> uniform() const { return {}; }
    struct Key {
        auto operator<=>(const Key&) const = default;
    };
    Key key() const { return {}; }
    static void specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&);
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const;
};
using CloudMaterial = engine::ExtendedMaterial<CloudExt>;

struct CloudDome {};
struct CloudLayer {
    engine::Handle<engine::Image> image;
    engine::Handle<CloudMaterial> material;
};

// Copies the kernel's pixels into the layer's image and marks the material changed. An image
// that lost its CPU pixels or has another size is skipped with a logged error (false).
bool upload(engine::World& w, const CloudKernel& kernel);

void setup_cloud_layer(engine::World& w);
void tick_clouds(engine::World& w);
void follow_cloud_dome(engine::World& w);
void apply_cloud_visibility(engine::World& w);

struct CloudsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::clouds::CloudsPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::clouds
