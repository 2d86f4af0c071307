// The standard lit material for 3-D meshes and the colour material for 2-D meshes, the scene's
// light, and the plug-in that extracts, prepares, queues and draws them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"

namespace engine::gpu {
class Buffer;
}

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
    // Added to a blended item's view depth in the sorted transparent phase (negative draws
    // earlier); never a raster polygon offset.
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

// A standard material extended by a feature's own part E. E provides:
//   static std::string fragment();        its fragment shader (GLSL 4.50 path; "" keeps the standard
//                                         one); it receives the standard vertex outputs v_normal,
//                                         v_uv, v_color at locations 0–2 and defines EXTENDED
//   std::vector<uint8_t> uniform() const; its uniform block, at binding 100 of the material group
//                                         (GL uniform binding 5)
//   using Key = …; Key key() const;       its specialisation key (ordered)
//   static void specialize(gpu::PipelineDesc&, const gpu::VertexLayout&, const Key&);
//                                         edits of definitions, vertex layout, depth, blend, bindings
//   std::vector<std::pair<uint32_t, Handle<Image>>> textures() const;
//                                         textures by GL unit (the item waits until all are on the GPU)
// and may provide
//   std::shared_ptr<const gpu::Buffer> storage() const;
//                                         a storage buffer of the material's own (null: the shared one)
// The material's own storage buffer, else the render world's MaterialSharedStorage when set, is
// bound at binding 90 (GL storage binding 6).
// Items of one material and mesh are drawn instanced: a vertex shader of an extension's own reads
// its mesh entry at gl_BaseInstanceARB + gl_InstanceID, as the standard one does.
template <class E>
struct ExtendedMaterial {
    StandardMaterial base;
    E ext;
};

}  // namespace engine

namespace engine::render {

// The storage buffer shared by every extended material (the world's light buffer).
struct MaterialSharedStorage {
    const gpu::Buffer* buffer = nullptr;
};

namespace detail {
// What one extended material contributes to a frame.
struct ExtensionSnapshot {
    StandardMaterial base;
    std::vector<uint8_t> uniform;
    std::vector<std::pair<uint32_t, AssetId<Image>>> textures;
    uint64_t key = 0;
    std::shared_ptr<const gpu::Buffer> storage;  // bound in place of the shared storage when set
};
struct ExtensionKind {
    std::string fragment;
    std::string vertex;  // "" keeps the standard vertex stage
    std::function<void(gpu::PipelineDesc&, const gpu::VertexLayout&, uint64_t key)> specialize;
    // Adds this kind's items of the frame (from the main world) through add_extended_item.
    std::function<void(World& main, World& render, uint32_t kind)> extract;
};
uint32_t register_extension(World& render_world, ExtensionKind kind);
// `snapshot` is asked for once per material and frame.
void add_extended_item(World& render_world, uint32_t kind, Entity e, AssetId<Mesh> mesh, uint64_t material, const glm::mat4& world,
                       uint64_t layers, uint32_t tag, const std::function<ExtensionSnapshot()>& snapshot, bool two_d = false);
}  // namespace detail

}  // namespace engine::render
