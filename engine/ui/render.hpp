// Drawing of the node interface. Every frame the visible nodes of the main world that have a
// ComputedNode are extracted in stack order (per node: box shadows, background colour, background
// gradients, image, border, text shadow, text, interface material) and drawn by the `node2d::Ui`
// graph node into the camera that carries IsDefaultUiCamera, after its 2-D main passes and over
// what they drew. Plain, textured and border quads and glyphs go through the interface-node
// pipeline, shadows and gradients through the same node shader built with UI_LOOKS, sliced and
// tiled images through the nine-slice pipeline, MaterialNode<M> through the pipeline of its
// UiMaterialPlugin<M>; all blend straight alpha unless a material says otherwise. A node with a
// UiGlobalTransform has each of its quads drawn through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/image.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "engine/ui/node.hpp"

namespace engine {

// Render world: the shaders of the interface-node and nine-slice pipelines. The program may put
// its own in place (at render start-up, say) as long as they keep the vertex inputs, bindings and
// flags of the engine's (engine/render/shaders/ui_node.glsl, ui_slice.glsl; a node shader also
// serves the looks under UI_LOOKS, which including ui_node_stages.glsl provides); the pipelines are
// made afresh for a changed path, with the same layout, blending and definitions.
struct UiPipelineShaders {
    gpu::ShaderRef node{std::string(render::shaders::ui_node)};
    gpu::ShaderRef slice{std::string(render::shaders::ui_slice)};
};

struct UiRenderPlugin final : Plugin {
    std::string name() const override { return "engine::UiRenderPlugin"; }
    void build(App& app) override;
};

}  // namespace engine

namespace engine::ui_draw {

// What one material node hands to the render world for a frame.
struct MaterialSnapshot {
    std::vector<uint8_t> uniform;                               // GL uniform binding 2 (may be empty)
    std::vector<std::pair<uint32_t, AssetId<Image>>> textures;  // by GL unit, each with its sampler
};

// One interface material type, as UiMaterialPlugin<M> registers it.
struct MaterialKind {
    std::string name;
    gpu::ShaderRef fragment;
    std::function<void(gpu::PipelineDesc&)> specialize;  // may be empty
    // Adds the frame's material nodes of this kind through add_material_item.
    std::function<void(World& main, World& render, uint32_t kind)> extract;
};

uint32_t register_material(World& render_world, MaterialKind kind);
// A material node, skipped when it is hidden or not laid out; `radius` in logical pixels;
// `transform`: where the node is drawn (none: where its ComputedNode says).
void add_material_item(World& render_world, uint32_t kind, const ComputedNode& node, const BorderRadius* radius,
                       MaterialSnapshot snapshot, const UiGlobalTransform* transform = nullptr);

}  // namespace engine::ui_draw
