// The additive highlight of the pre-game screens: an interface material of the node interface that
// adds one sub-rectangle of its texture onto whatever lies below, weighted by the texel's alpha,
// and leaves the destination's alpha alone, as the served game drew its button and list highlights.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"

namespace engine::gpu {
struct PipelineDesc;
}

namespace quarnel_app::glue::add_material {

struct AddUiMaterial {
    // The part of the texture to show: u min, v min, u max, v max (0…1).
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    engine::Handle<engine::Image> texture;

    static std::string fragment();
    std::vector<uint8_t> uniform() const;
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const;
    // Colour: source × source alpha + destination; alpha: the destination's. A pipeline without a
    // first colour target is left as it is.
    static void specialize(engine::gpu::PipelineDesc& desc);
};

}  // namespace quarnel_app::glue::add_material
