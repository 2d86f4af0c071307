// The distant-terrain material of the coarse horizon hulls: only the shared light buffer, no
// parameters of its own; both stages are the distant-terrain shader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/image.hpp"

namespace quarnel_assets::materials {

struct WdlExt {
    static std::string fragment();
    std::vector<uint8_t> uniform() const { return {}; }
    struct Key {
        auto operator<=>(const Key&) const = default;
    };
    Key key() const { return {}; }
    // Reads position only.
    static void specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&);
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const { return {}; }
};

}  // namespace quarnel_assets::materials
