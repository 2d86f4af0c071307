// The render plug-in: the GPU device on the primary window (made in finish()), the render sub-app
// with its sets in the frame's order, extraction of images, cameras and screenshot requests, the
// views and their textures, phases, the per-view graphs, screenshot readback and presentation.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/graph.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/view.hpp"

namespace engine {

// Asks for one capture of a target; the capture reaches the entity's observers of
// ScreenshotCaptured in a later frame, after which the entity is despawned.
struct Screenshot {
    RenderTarget target;
    static Screenshot primary_window() { return {}; }
};
struct ScreenshotCaptured {
    Image image;
};

}  // namespace engine

namespace engine::render {

inline const SetLabel PrepareAssets = declare_set("PrepareAssets");
inline const SetLabel ManageViews = declare_set("ManageViews");
inline const SetLabel Queue = declare_set("Queue");
inline const SetLabel PhaseSort = declare_set("PhaseSort");
inline const SetLabel PrepareResources = declare_set("PrepareResources");
inline const SetLabel PrepareBindGroups = declare_set("PrepareBindGroups");
inline const SetLabel RenderGraphSet = declare_set("Graph");
inline const SetLabel Cleanup = declare_set("Cleanup");

// Render world.
struct RenderDevice {
    gpu::Device device;
};
// Main world, from finish() on: what the device offers (MSAA counts, block compression, limits).
struct RenderCaps {
    gpu::Caps caps;
    gpu::AdapterInfo info;
};

// Main world: how many bytes of images and meshes may go to the GPU per frame (none: no limit).
// One upload always goes ahead in a frame, so that even a budget of 0 never starves the queue.
struct RenderAssetBytesPerFrame {
    std::optional<uint64_t> bytes;
};

// Render world: this frame's share of the budget.
struct UploadBudget {
    std::optional<uint64_t> per_frame;
    uint64_t used = 0;
    uint32_t uploads = 0;
    // Whether an upload of `size` bytes may go now; counts it when it may.
    bool take(uint64_t size) {
        if (per_frame && uploads > 0 && used + size > *per_frame) return false;
        used += size;
        ++uploads;
        return true;
    }
};

struct RenderAssets {
    std::map<AssetId<Image>, GpuImage> images;
    std::map<AssetId<Mesh>, GpuMesh> meshes;
    const GpuImage* image(AssetId<Image> id) const {
        auto it = images.find(id);
        return it == images.end() ? nullptr : &it->second;
    }
    const GpuMesh* mesh(AssetId<Mesh> id) const {
        auto it = meshes.find(id);
        return it == meshes.end() ? nullptr : &it->second;
    }
};

struct ExtractedViews {
    std::vector<ExtractedView> views;  // ascending camera order
};
struct ViewTargets {
    std::map<Entity, ViewTarget> targets;
};
// The window's picture: an sRGB texture shown through its UNORM view, so that the bytes the
// shaders store reach the screen unchanged.
struct WindowOutput {
    gpu::Texture texture;
    gpu::TextureView srgb, unorm;
    glm::uvec2 size{0};
};

struct RenderPlugin final : Plugin {
    // Copy the window output to the screen every frame.
    bool present = true;
    // Collect the driver's error messages (slower).
    bool debug = false;
    std::string name() const override { return "engine::RenderPlugin"; }
    void build(App& app) override;
    void finish(App& app) override;
};

// Draws the items of one phase of a view into an open pass (skipping those whose pipeline is not
// ready).
void draw_phase(gpu::RenderPass& pass, World& render_world, const ExtractedView& view, Phase phase);

}  // namespace engine::render
