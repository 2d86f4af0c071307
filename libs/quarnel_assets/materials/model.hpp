// The model material: every M2 model, WMO group and ground-clutter mesh of the world is drawn with
// it. The standard material keeps supplying base colour, texture, vertex colours, alpha mode,
// sidedness and cutoff; this part adds six parameter vectors and specialises the pipeline per
// key (extra vertex attributes, the served game's blend modes, depth state, definitions).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/image.hpp"

namespace engine::gpu {
class Buffer;
}

namespace quarnel_assets::materials {

// Batch marker bits, carried as a float in `clutter_fade.z`.
namespace marker {
inline constexpr uint32_t no_depth_write = 1u << 0, no_depth_test = 1u << 1, additive = 1u << 2, opaque = 1u << 3,
                          fog_shift = 4, fog_mask = 7u << 4, mod = 1u << 7, mod2x = 1u << 8, depth_prime = 1u << 9,
                          twin_cutout = 1u << 10, far_copy = 1u << 11, env_map = 1u << 12, skybox = 1u << 13;
}
enum class FogPolicy : uint32_t { Scene = 0, Black = 1, White = 2, Grey = 3, None = 4 };

struct ModelKey {
    bool fade_twin = false, clutter = false, additive = false, no_depth_write = false, no_depth_test = false, mod = false,
         mod2x = false, depth_prime = false, far_copy = false, skybox = false;
    auto operator<=>(const ModelKey&) const = default;
};

struct GameModelExt {
    glm::vec4 clutter_fade{0.0f};  // ramp start, ramp end, marker bits, clutter flag
    glm::vec4 model_flags{0.0f};   // WMO surface, fade twin, interior, unlit fullbright
    glm::vec4 sun_scale{1.0f, 0.0f, 0.0f, 0.0f};  // shade selector, WMO batch order, uv offset
    glm::vec4 tint{1.0f, 1.0f, 1.0f, 0.0f};       // rgb, interior batch class
    glm::vec4 sidn{0.0f};          // night glow rgb, WINDOW
    glm::vec4 anim_slots{0.0f};    // material-animation rows: uv scroll, tint delta, affine, tile clip
    // The level-of-detail fade of a model drawn on behalf of an owner: with mode 2 the last rung is
    // the owner's reach bucket (4, 12 or 32). Kept with the material on the CPU side; not part of
    // the uniform block.
    uint32_t fade_mode = 0;
    float last_rung = 0.0f;
    // The light buffer the material reads in place of the world's shared one (an off-world scene's
    // own light); null for the shared buffer. CPU side too.
    std::shared_ptr<const engine::gpu::Buffer> light;

    // Negative and not-a-number marker values read as no bits.
    uint32_t markers() const;
    void set_markers(uint32_t bits) { clutter_fade.z = float(bits); }

    static std::string fragment();
    std::vector<uint8_t> uniform() const;  // the six vectors, 96 bytes
    using Key = ModelKey;
    Key key() const;
    static void specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key& key);
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const { return {}; }
    std::shared_ptr<const engine::gpu::Buffer> storage() const { return light; }
};

}  // namespace quarnel_assets::materials
