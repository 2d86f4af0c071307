// The standard lit material for 3-D meshes and the colour material for 2-D meshes, the scene's
// light, and the plug-in that extracts, prepares, queues and draws them.
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

enum class AlphaMode : uint8_t { Opaque, Mask, Blend, Premultiplied, Add, Multiply };

struct StandardMaterial {
    glm::vec4 base_color{1.0f};
    std::optional<Handle<Image>> base_color_texture;
    AlphaMode alpha = AlphaMode::Opaque;
    float cutoff = 0.5f;
    bool double_sided = false;
    bool cull_back = true;
    bool unlit = false;
    bool fog = true;
    float depth_bias = 0;
};

// 2-D meshes: a colour and an optional texture, never lit.
struct ColorMaterial {
    glm::vec4 color{1.0f};
    std::optional<Handle<Image>> texture;
    AlphaMode alpha = AlphaMode::Blend;
};

template <class M>
struct MeshMaterial3d {
    Handle<M> h;
};
template <class M>
struct MeshMaterial2d {
    Handle<M> h;
};

// One directional light over an ambient term, for the standard material.
struct SceneLighting {
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // towards the light, world space
    glm::vec3 color{1.0f};
    glm::vec3 ambient{0.0f};
};

struct MeshRenderPlugin final : Plugin {
    std::string name() const override { return "engine::MeshRenderPlugin"; }
    void build(App& app) override;
};

}  // namespace engine
